// zelk-tool pack / unpack / list: resource archives (NAME.atm, NAME.nme, NAME.det).
//
//   zelk-tool pack DIR [-o NAME]
//       Every file under DIR becomes an entry named by its path relative to DIR, with
//       backslashes, in cp932 ("bg/event/ev01.bmp" under DIR=bg -> "event\ev01.bmp").
//       NAME defaults to DIR's own name, so `pack bg` writes bg.atm, bg.nme, bg.det
//       beside the folder: the names "bg\..." then find either the folder or the archive.
//   zelk-tool pack -o NAME [-C DIR] FILE|FOLDER...
//       The listed files (folders: every file under them), named by their path relative
//       to DIR (default: the current folder).
//   zelk-tool unpack NAME [-o DIR]
//       Writes every entry below DIR (default: a folder named like the archive), names
//       converted to UTF-8.  Later entries whose name equals an earlier one (letters
//       folded, as the runtime compares them) are skipped: the runtime never reads them.
//   zelk-tool list NAME
//       One line per entry in index order: unpacked size, stored size, data offset, name.
#include "archive_io.h"
#include "tool_registry.h"

#include "platform/text_codec.h"
#include "resource/archive_writer.h"
#include "resource/cp932_names.h"
#include "resource/unpack.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

namespace zelk::tool {
namespace {

namespace fs = std::filesystem;

// output comes from -o and folder from -C; paths holds every non-option argument, in order.
struct Options {
    std::string output;
    std::string folder;
    std::vector<std::string> paths;
};

// Parses "-o X" / "-C X" and plain arguments; false (with a message) on a bad option.
bool parseOptions(const std::vector<std::string>& args, const char* allowed, Options& out,
                  const char* command) {
    // An allowed two-letter option takes the next argument as its value. -o fills output, and any
    // other allowed letter fills folder. A lone '-' and arguments without a leading dash are
    // paths, while any other dash argument fails. A repeated option keeps its last value, and with
    // allowed "o", unpack x -C y fails on -C.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() == 2 && a[0] == '-' &&
            std::string_view(allowed).find(a[1]) != std::string_view::npos) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "zelk-tool %s: %s needs a value\n", command, a.c_str());
                return false;
            }
            (a[1] == 'o' ? out.output : out.folder) = args[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            std::fprintf(stderr, "zelk-tool %s: unknown option %s\n", command, a.c_str());
            return false;
        } else {
            out.paths.push_back(a);
        }
    }
    return true;
}

// Every regular file under `path` (or `path` itself when it is a file).
bool collectFiles(const fs::path& path, std::vector<fs::path>& out) {
    std::error_code ec;
    // A file argument is taken as it is, while folders are walked recursively and directory
    // symlinks are followed.
    if (fs::is_regular_file(path, ec)) {
        out.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, ec)) {
        std::fprintf(stderr, "zelk-tool pack: %s is neither a file nor a folder\n", path.c_str());
        return false;
    }
    // Any error stops the walk and is reported after the loop. An entry whose type cannot be
    // determined is left out of the list.
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::follow_directory_symlink, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) out.push_back(it->path());
    }
    if (ec) {
        std::fprintf(stderr, "zelk-tool pack: cannot list %s: %s\n", path.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

int packMain(const std::vector<std::string>& args) {
    Options opt;
    if (!parseOptions(args, "oC", opt, "pack")) return 2;
    if (opt.paths.empty()) {
        std::fprintf(stderr, "usage: zelk-tool pack DIR [-o NAME]\n"
                             "       zelk-tool pack -o NAME [-C DIR] FILE|FOLDER...\n");
        return 2;
    }
    std::error_code ec;
    // Whole-folder mode needs exactly one path, no -C, and that path must be a folder. The folder
    // itself then becomes the root, so its name is not part of any entry name.
    const bool wholeFolder =
        opt.paths.size() == 1 && opt.folder.empty() && fs::is_directory(opt.paths[0], ec);
    fs::path root =
        wholeFolder ? fs::path(opt.paths[0]) : fs::path(opt.folder.empty() ? "." : opt.folder);
    std::string output = opt.output;
    if (output.empty()) {
        if (!wholeFolder) {
            std::fprintf(stderr,
                         "zelk-tool pack: -o NAME is needed when packing a list of files\n");
            return 2;
        }
        // The default name comes from the normalized absolute root. "bg/" normalizes to a path
        // with an empty filename, so its parent gives "bg". A root such as "/" has no name at all
        // and yields "archive".
        fs::path normal = fs::absolute(root).lexically_normal();
        if (!normal.has_filename()) normal = normal.parent_path();
        output = normal.filename().empty() ? "archive" : normal.filename().string();
    }

    // Any path that is neither a file nor a folder aborts before anything is written.
    std::vector<fs::path> filesOnDisk;
    for (const auto& p : opt.paths)
        if (!collectFiles(p, filesOnDisk)) return 1;

    // Entries sorted by name, so that the same folder always packs to the same bytes.
    std::map<std::string, fs::path> entries;
    std::set<std::string> folded;
    const fs::path absRoot = fs::absolute(root).lexically_normal();
    for (const auto& file : filesOnDisk) {
        // Names are computed on absolute, normalized paths, so "./bg/x" and "bg/x" agree. A file
        // equal to the root, or outside it (first component ".."), is refused.
        fs::path rel = fs::absolute(file).lexically_normal().lexically_relative(absRoot);
        if (rel.empty() || *rel.begin() == "..") {
            std::fprintf(stderr, "zelk-tool pack: %s is not under %s\n", file.c_str(),
                         root.c_str());
            return 1;
        }
        auto name = entryNameForPath(rel);
        if (!name) {
            std::fprintf(stderr, "zelk-tool pack: the name %s has no cp932 form\n", rel.c_str());
            return 1;
        }
        // Names longer than 259 bytes in cp932 are refused.
        if (name->size() > 259) {
            std::fprintf(stderr, "zelk-tool pack: the name %s is longer than 259 bytes\n",
                         rel.c_str());
            return 1;
        }
        // Names are compared with letters folded, as the runtime compares them, so "A.bmp" and
        // "a.bmp" cannot both be packed.
        if (!folded.insert(resource::foldArchiveName(*name)).second) {
            std::fprintf(stderr, "zelk-tool pack: %s differs from another entry only by case\n",
                         rel.c_str());
            return 1;
        }
        entries.emplace(*name, file);
    }

    resource::ArchiveWriter writer;
    uint64_t totalIn = 0;
    // Files are read one at a time in name order and handed to the writer. The writer rejects an
    // entry that would take the archive past its 4 GB limit.
    for (const auto& [name, file] : entries) {
        std::vector<uint8_t> contents;
        if (!readWholeFile(file, contents)) {
            std::fprintf(stderr, "zelk-tool pack: cannot read %s\n", file.c_str());
            return 1;
        }
        if (!writer.add(name, contents)) {
            std::fprintf(stderr, "zelk-tool pack: %s does not fit (archives hold at most 4 GB)\n",
                         file.c_str());
            return 1;
        }
        totalIn += contents.size();
    }
    std::string error;
    if (!writer.writeFiles(output, &error)) {
        std::fprintf(stderr, "zelk-tool pack: %s\n", error.c_str());
        return 1;
    }
    // totalOut is the size of the data finish() returns. The ratio is stored size over original
    // size: 1000 bytes packed into 250 prints 25.0%, and empty input prints 100.0%.
    uint64_t totalOut = writer.finish().data.size();
    std::printf("%s.atm: %zu entries, %" PRIu64 " bytes packed into %" PRIu64 " (%.1f%%)\n",
                output.c_str(), writer.entryCount(), totalIn, totalOut,
                totalIn ? 100.0 * double(totalOut) / double(totalIn) : 100.0);
    return 0;
}

int unpackMain(const std::vector<std::string>& args) {
    Options opt;
    if (!parseOptions(args, "o", opt, "unpack")) return 2;
    if (opt.paths.size() != 1) {
        std::fprintf(stderr, "usage: zelk-tool unpack NAME [-o DIR]\n");
        return 2;
    }
    // The default output folder is the last component of the archive's base path, created in the
    // current folder.
    fs::path base = archiveBase(opt.paths[0]);
    fs::path outDir = opt.output.empty() ? fs::path(base.filename()) : fs::path(opt.output);
    std::string error;
    auto archive = readArchive(base, error);
    if (!archive) {
        std::fprintf(stderr, "zelk-tool unpack: %s\n", error.c_str());
        return 1;
    }

    int failures = 0;
    size_t written = 0;
    // seen holds folded names, so the first of several equal names is the one written. Later ones
    // are skipped without counting as failures.
    std::set<std::string> seen;
    const auto& entries = archive->tables.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const resource::ArchiveEntry& e = entries[i];
        auto name = resource::archiveEntryName(archive->tables.names, e.nameOffset);
        if (!name) {
            std::fprintf(stderr, "entry %zu: name offset %u is outside the name table\n", i,
                         e.nameOffset);
            ++failures;
            continue;
        }
        const std::string shown = platform::toDisplayLine(*name);
        if (!seen.insert(resource::foldArchiveName(*name)).second) {
            std::fprintf(stderr, "entry %zu: %s repeats an earlier name; skipped\n", i,
                         shown.c_str());
            continue;
        }
        // pathForEntryName gives no path for names that would leave the output folder. Such
        // entries are skipped and counted as failures.
        auto rel = pathForEntryName(*name);
        if (!rel) {
            std::fprintf(stderr, "entry %zu: %s would leave the output folder; skipped\n", i,
                         shown.c_str());
            ++failures;
            continue;
        }
        // Widening to 64 bits keeps offset plus size from wrapping round. Offset 0xFFFFFFF0 with
        // 0x20 stored bytes sums to 0x100000010, which fails the check.
        if (uint64_t{e.dataOffset} + e.storedSize > archive->data.size()) {
            std::fprintf(stderr, "entry %zu: %s lies past the end of the data file\n", i,
                         shown.c_str());
            ++failures;
            continue;
        }
        std::vector<uint8_t> contents;
        std::span<const uint8_t> stored(archive->data.data() + e.dataOffset, e.storedSize);
        // A negative result marks an undecodable stream. A size that differs from the index is
        // only reported, and the unpacked bytes are still written.
        int64_t n = resource::unpackEntry(stored, e.unpackedSize, contents);
        if (n < 0) {
            std::fprintf(stderr, "entry %zu: %s has a broken stream\n", i, shown.c_str());
            ++failures;
            continue;
        }
        if (static_cast<uint64_t>(n) != e.unpackedSize)
            std::fprintf(stderr, "entry %zu: %s unpacks to %" PRId64 " bytes, not %u\n", i,
                         shown.c_str(), n, e.unpackedSize);
        fs::path target = outDir / *rel;
        std::error_code ec;
        // A failure to create the folders is not checked here. It shows up as the stream failing
        // to open, which the check after the write catches.
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(contents.data()),
                  static_cast<std::streamsize>(contents.size()));
        // This catches both a file that could not be opened and a failed write.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", target.c_str());
            ++failures;
            continue;
        }
        ++written;
    }
    std::printf("%zu of %zu entries written to %s\n", written, entries.size(), outDir.c_str());
    // Returns 1 if any entry failed, even when others were written; 2 is used only for usage
    // errors.
    return failures ? 1 : 0;
}

// Prints the index as stored, including repeated names and entries with a bad name offset, which
// show as (no name). Totals are summed in 64 bits.
int listMain(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zelk-tool list NAME\n");
        return 2;
    }
    std::string error;
    auto archive = readArchive(archiveBase(args[0]), error);
    if (!archive) {
        std::fprintf(stderr, "zelk-tool list: %s\n", error.c_str());
        return 1;
    }
    uint64_t unpacked = 0, stored = 0;
    std::printf("%10s %10s %10s  %s\n", "size", "stored", "offset", "name");
    for (const auto& e : archive->tables.entries) {
        auto name = resource::archiveEntryName(archive->tables.names, e.nameOffset);
        std::printf("%10u %10u %10u  %s\n", e.unpackedSize, e.storedSize, e.dataOffset,
                    name ? platform::toDisplayLine(*name).c_str() : "(no name)");
        unpacked += e.unpackedSize;
        stored += e.storedSize;
    }
    std::printf("%zu entries, %" PRIu64 " bytes stored as %" PRIu64 " (%.1f%%)\n",
                archive->tables.entries.size(), unpacked, stored,
                unpacked ? 100.0 * double(stored) / double(unpacked) : 100.0);
    return 0;
}

// Registers the three subcommands, each with its name, one-line description, handler and usage
// text.
const Registration packTool("pack", "pack a folder or files into a resource archive (NAME.atm/.nme/.det)", packMain,
                            "pack DIR [-o NAME]\npack -o NAME [-C DIR] FILE|FOLDER...");
const Registration unpackTool("unpack", "unpack a resource archive into a folder", unpackMain, "unpack NAME [-o DIR]");
const Registration listTool("list", "list the entries of a resource archive", listMain, "list NAME");

} // namespace
} // namespace zelk::tool
