#include "vm/data_files.h"

#include "vm/errors.h"

namespace zelk {

void attachDataFiles(Runtime& rt, const std::string& baseFolder) {
    auto state = std::make_unique<ResourceState>();
    state->files.setBaseFolder(baseFolder);
    state->files.setLog([&rt](std::string_view heading, std::string_view text) {
        writeErrorLog(rt, heading, text);
    });
    resource::DataFiles* files = &state->files;
    rt.resource = std::move(state);
    rt.loadResource = [files](std::string_view name, std::vector<uint8_t>& out) {
        return files->loadResourceFile(name, out);
    };
}

} // namespace zelk
