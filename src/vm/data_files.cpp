#include "vm/data_files.h"

#include "vm/errors.h"

namespace zelk {

void attachDataFiles(Runtime& rt, const std::string& baseFolder) {
    auto state = std::make_unique<ResourceState>();
    state->files.setBaseFolder(baseFolder);
    // The texts of this layer hold names that scripts chose and never a line of their
    // own: every control byte in them is escaped.
    state->files.setLog([&rt](std::string_view heading, std::string_view text) {
        writeErrorLog(rt, heading, text, TextOrigin::Script);
    });
    // Buffers of data files are script data too: they must fit the memory budget.
    state->files.setMemoryGuard([&rt](uint64_t bytes) { return rt.memory.fits(bytes); });
    resource::DataFiles* files = &state->files;
    rt.resource = std::move(state);
    rt.loadResource = [files, &rt](std::string_view name, std::vector<uint8_t>& out) {
        int64_t n = files->loadResourceFile(name, out);
        if (n == resource::DataFiles::kRefusedForMemory) {
            const auto& refusal = files->refusal();
            if (refusal.byMachine) throw MemoryRefused(MemoryRefused::Reason::Machine, refusal.bytes);
            throw MemoryRefused(MemoryRefused::Reason::Budget, refusal.bytes, rt.memory.limit());
        }
        return n;
    };
}

} // namespace zelk
