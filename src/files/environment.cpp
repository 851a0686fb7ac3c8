/*
 * Thin wrappers that pass the run's environment settings and its save folder to the config layer,
 * so callers need only the runtime.
 */
#include "files/environment.h"

#include "config/env_file.h"
#include "files/files_state.h"

namespace zelk::files {

void readEnvironmentFile(Runtime& rt) {
    config::readEnvironment(rt.env, filesState(rt).saveFolder);
}

void writeRunningMarker(Runtime& rt) {
    config::writeRunningMarker(filesState(rt).saveFolder);
}

void writeEnvironmentFile(Runtime& rt) {
    config::writeEnvironment(rt.env, filesState(rt).saveFolder);
}

} // namespace zelk::files
