/*
 * Turns a script path into byte code for a task, reusing a cached block when the path was read
 * before. A miss reads through the runtime's loadResource hook and charges the bytes to the memory
 * budget; the cache keeps them while it has room, after which each task owns its copy. loadScript
 * sets the task's run state only once code is in place.
 */
#include "vm/loader.h"

#include <cstring>

namespace zelk {

bool fetchScriptCode(Runtime& rt, ScriptCode& code, std::string_view path) {
    // Dropped first, so a failed fetch leaves the task with no code.
    code.drop();
    code.pc = 0;
    ScriptCache& cache = rt.scriptCache;
    for (const auto& entry : cache.entries) {
        if (entry.path == path) {
            code.data = entry.data.data();
            code.size = static_cast<int32_t>(entry.data.size());
            code.shared = true;
            code.decoded = entry.decoded;
            return true;
        }
    }
    std::vector<uint8_t> bytes;
    int64_t n = rt.loadResource ? rt.loadResource(path, bytes) : -1;
    // A missing hook (-1), an empty file or a size beyond what int32 code.size holds all fail.
    if (n <= 0 || n > INT32_MAX) return false;
    bytes.resize(static_cast<size_t>(n));
    // Loaded scripts stay in memory: they count against the memory budget.
    MemoryCharge charge(&rt.memory, bytes.size());
    // Once the cache is full, new paths stay uncached and are read again on each load.
    if (cache.entries.size() < ScriptCache::kCapacity) {
        cache.entries.push_back({std::string(path), std::move(bytes), std::move(charge), nullptr});
        auto& entry = cache.entries.back();
        code.data = entry.data.data();
        code.size = static_cast<int32_t>(entry.data.size());
        code.shared = true;
        // Decoded once for every task that runs it.
        entry.decoded = decodeCode(code.data, code.size);
        code.decoded = entry.decoded;
        return true;
    }
    code.owned = std::make_unique<uint8_t[]>(bytes.size());
    code.ownedCharge = std::move(charge);
    std::memcpy(code.owned.get(), bytes.data(), bytes.size());
    code.data = code.owned.get();
    code.size = static_cast<int32_t>(bytes.size());
    code.shared = false;
    code.decoded = decodeCode(code.data, code.size);
    return true;
}

bool loadScript(Runtime& rt, ScriptTask& task, std::string_view name) {
    // Paths live in 260-byte buffers; a longer name cannot name a file.
    std::string path = "obj\\" + std::string(name) + ".o";
    if (path.size() > 259) return false;
    if (!fetchScriptCode(rt, task.code, path)) return false;
    task.halted = false;
    task.wakeTime = rt.nowMs();
    task.name = std::string(name);
    task.marker = -1;
    return true;
}

} // namespace zelk
