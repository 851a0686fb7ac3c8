#pragma once
#include "resource/data_files.h"
#include "vm/runtime.h"

namespace zelk {

// The data-file layer of a run, owned by the runtime.
struct ResourceState : SubsystemState {
    resource::DataFiles files;
};

inline resource::DataFiles& dataFiles(Runtime& rt) {
    return static_cast<ResourceState&>(*rt.resource).files;
}

// Creates the data-file layer over `baseFolder`, connects its log to the error log and
// makes it the runtime's source of data files.  Its buffers must fit the memory
// budget: rt.loadResource throws MemoryRefused when a buffer is refused (only ever
// called while a command runs, or at start-up for autoexec).
void attachDataFiles(Runtime& rt, const std::string& baseFolder);

} // namespace zelk
