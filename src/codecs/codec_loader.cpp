#include "codecs/codec_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

// Defined when the module's code is linked into the program itself.
extern "C" const zelk::codecs::CodecModule* zelk_codec_module() __attribute__((weak));

namespace zelk::codecs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "zelk-codecs.so";

struct Loaded {
    const CodecModule* module = nullptr;
    std::string path;
    std::string why;
};

bool isUnder(const fs::path& file, const fs::path& folder) {
    const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

std::vector<fs::path> candidates() {
    std::vector<fs::path> paths;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) paths.push_back((exe.parent_path() / ZELK_CODECS_FROM_BIN / kFileName).lexically_normal());
    // The build tree's module serves only programs of that build tree (tests, benchmarks):
    // an installed program never loads code from wherever it happened to be built.
    if (!ec && isUnder(exe, ZELK_BUILD_ROOT)) paths.push_back(fs::path(ZELK_CODECS_BUILD_DIR) / kFileName);
    paths.push_back(fs::path(ZELK_CODECS_INSTALL_DIR) / kFileName);
    return paths;
}

const CodecModule* checked(const CodecModule* module, std::string& why) {
    if (!module) {
        why = "the module offers no codecs";
        return nullptr;
    }
    if (module->interface != kCodecInterface) {
        why = "the module is of interface " + std::to_string(module->interface) + ", not " +
              std::to_string(kCodecInterface) + " (from another build of zelk)";
        return nullptr;
    }
    return module;
}

Loaded load() {
    Loaded l;
    if (zelk_codec_module) {
        l.module = checked(zelk_codec_module(), l.why);
        return l;
    }
    std::string tried;
    for (const fs::path& path : candidates()) {
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path.string();
            continue;
        }
        // Bound at once: a missing library shows here, not in the middle of a movie.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            l.why = "cannot load " + path.string() + ": " + (error ? error : "?");
            return l;
        }
        using Entry = const CodecModule* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, kCodecEntry));
        if (!entry) {
            l.why = path.string() + " is not zelk's codec module";
            dlclose(handle);
            return l;
        }
        l.module = checked(entry(), l.why);
        if (l.module) l.path = path.string();
        // The handle stays open for the life of the process.
        return l;
    }
    l.why = std::string(kFileName) + " not found (looked for " + tried + ")";
    return l;
}

// Loaded once; never changed afterwards.
const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}

} // namespace

const CodecModule* codecModule(std::string* why) {
    const Loaded& l = loaded();
    if (!l.module && why) *why = l.why;
    return l.module;
}

std::string codecModulePath() {
    return loaded().path;
}

} // namespace zelk::codecs
