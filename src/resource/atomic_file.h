#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace zelk::resource {

// Why a whole-file write did not replace the file.
enum class WriteFailure {
    None,
    CannotCreate,  // no file can be made there: missing or unusable folder, write-protected file
    ShortWrite,    // the bytes did not all reach the disk: full disk, size limit, I/O error
};

struct WriteResult {
    WriteFailure failure = WriteFailure::None;
    int error = 0;  // errno of the failing call
    explicit operator bool() const { return failure == WriteFailure::None; }
};

// Replaces the file at `path` by `bytes` so that a crash, a kill or a full disk at any
// moment leaves either the old file or the new one, never a mix or nothing:
//   1. the bytes go to a new temporary file ".zelk-XXXXXX.tmp" in the same folder,
//   2. which is flushed to disk (fsync) and closed,
//   3. then renamed over the old file, and the folder is flushed so that the rename
//      itself survives a power loss.
// On any failure the old file is left untouched and the temporary file is removed.
// A file that exists but may not be written (no write permission) is refused as
// CannotCreate, as a truncating open would refuse it; the new file keeps the old
// file's permission bits (a new one gets 0666 less the umask).
WriteResult writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace zelk::resource
