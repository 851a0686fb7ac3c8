// Whole-file replacement: the new bytes or the old file, never a mix, and nothing left
// behind when a write fails.
#include "resource/atomic_file.h"
#include "resource/temp_folder.h"
#include "support/file_limits.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace zelk::resource {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because directory_iterator gives no fixed order; only the folder's direct entries are
// listed, so a temporary file left beside the target shows up as an extra name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

WriteResult write(const fs::path& p, std::string_view text) {
    return writeFileAtomically(p, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Each write replaces new.dat: the 0640 mode set between the first and second writes must survive
// the second, and the empty third write must leave a zero-length file rather than no file.
TEST(AtomicFile, ReplacesTheFileAndKeepsItsPermissions) {
    TempFolder dir;
    EXPECT_TRUE(write(dir / "new.dat", "first"));
    EXPECT_EQ(contents(dir / "new.dat"), "first");
    ::chmod((dir / "new.dat").c_str(), 0640);
    EXPECT_TRUE(write(dir / "new.dat", "second, longer"));
    EXPECT_EQ(contents(dir / "new.dat"), "second, longer");
    struct stat st;
    ASSERT_EQ(::stat((dir / "new.dat").c_str(), &st), 0);
    // Masking with 07777 drops the file-type bits, leaving the permission, setuid, setgid and
    // sticky bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(write(dir / "new.dat", ""));
    EXPECT_EQ(fs::file_size(dir / "new.dat"), 0u);
    // One name left means no temporary file survived any of the three writes.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"new.dat"}));
}

TEST(AtomicFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    TempFolder dir;
    dir.write("old.dat", "old contents");
    dir.write("not-a-folder", "a file where a folder should be");
    dir.mkdir("a-folder");
    struct Case {
        const char* what;
        fs::path target;
        WriteFailure failure;
    };
    const Case cases[] = {
        {"folder is a file", dir / "not-a-folder/x.dat", WriteFailure::CannotCreate},
        {"folder is missing", dir / "missing/x.dat", WriteFailure::CannotCreate},
        {"target is a folder", dir / "a-folder", WriteFailure::CannotCreate},
    };
    // Each bad target must fail as CannotCreate and report a nonzero errno.
    for (const Case& c : cases) {
        WriteResult r = write(c.target, "new");
        EXPECT_EQ(r.failure, c.failure) << c.what;
        EXPECT_NE(r.error, 0) << c.what;
    }
    {
        // The disk fills up after 100 bytes: the new file cannot be written whole.
        test::FileSizeLimit limit(100);
        // 1000 bytes against a 100-byte limit: the write is expected to stop short with EFBIG, the
        // errno for growing a file past a size limit.
        WriteResult r = write(dir / "old.dat", std::string(1000, 'n'));
        EXPECT_EQ(r.failure, WriteFailure::ShortWrite);
        EXPECT_EQ(r.error, EFBIG);
    }
    // After all four failures old.dat keeps its bytes, the folder holds just the three entries
    // made above, and the folder that was a target stays empty.
    EXPECT_EQ(contents(dir / "old.dat"), "old contents");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a-folder", "not-a-folder", "old.dat"}));
    EXPECT_TRUE(fs::is_empty(dir / "a-folder"));
}

} // namespace
} // namespace zelk::resource
