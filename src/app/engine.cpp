#include "app/engine.h"

#include "gfx/gfx_state.h"
#include "vm/builtins.h"
#include "vm/data_files.h"
#include "vm/statements.h"

namespace zelk::app {

void attachSubsystems(Runtime& rt, const EngineConfig& config) {
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);

    attachDataFiles(rt, config.baseFolder);
    resource::DataFiles& files = dataFiles(rt);
    files.setDiscMarker(config.discMarker);
    if (!config.discFolder.empty()) files.addDiscFolderOption(config.discFolder);

    gfx::attachGfx(rt);
    gfx::gfxState(rt).loadFile = [&rt](std::string_view name, std::vector<uint8_t>& bytes) {
        return rt.loadResource(name, bytes);
    };
}

void finishRun(Runtime&, const RunOptions&) {}

} // namespace zelk::app
