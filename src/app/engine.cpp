#include "app/engine.h"

#include "vm/builtins.h"
#include "vm/errors.h"
#include "vm/statements.h"

#include <cstdio>
#include <fstream>

namespace zelk::app {
namespace {

// Loose data files under the base folder ("obj\autoexec.o" -> base/obj/autoexec.o).
int64_t readLooseFile(const std::string& base, std::string_view name, std::vector<uint8_t>& out) {
    std::string path = base + "/";
    for (char c : name) path += c == '\\' ? '/' : c;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return static_cast<int64_t>(out.size());
}

} // namespace

void attachSubsystems(Runtime& rt, const EngineConfig& config) {
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);
    std::string base = config.baseFolder;
    rt.loadResource = [base](std::string_view name, std::vector<uint8_t>& out) {
        return readLooseFile(base, name, out);
    };
}

void finishRun(Runtime&, const RunOptions&) {}

} // namespace zelk::app
