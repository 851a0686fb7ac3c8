/*
 * Finds dialog programs on PATH and runs them as child processes through posix_spawn, capturing
 * their standard output through a pipe. findInPath takes only bare names and returns the first
 * executable regular file among the PATH folders. runDialogProgram takes a full path, blocks until
 * the child's output ends and the child exits, and reports the outcome in a DialogAnswer whose
 * started flag separates a failed spawn from a program that ran.
 */
#include "app/dialog_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zelk::app {
namespace {

// Cap on captured output: with 65,000 bytes already held, a 4096-byte read appends only 536 bytes,
// and later reads append nothing.
constexpr size_t kMaxOutput = 64 * 1024;

// True only for a regular file the process may execute; a directory with the execute bit, or a
// missing path, gives false.
bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::string> findInPath(std::string_view program) {
    // A name containing a slash is a path and is not searched; an empty name finds nothing.
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    // With PATH unset, a fixed list is searched. A PATH set to an empty string yields one empty
    // entry, which is skipped, so nothing is found.
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        // An empty entry means the current directory; a dialog is never taken from there.
        if (!folder.empty()) {
            std::string candidate = std::string(folder) + "/" + std::string(program);
            if (isExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        // The last entry has no colon after it; the loop ends only after testing it.
        folders.remove_prefix(colon + 1);
    }
}

DialogAnswer runDialogProgram(const std::string& path, const std::vector<std::string>& args,
                              bool keepErrors) {
    DialogAnswer answer;
    int pipeEnds[2];
    // Both ends are close-on-exec, so the child keeps only the copy made on descriptor 1, because
    // dup2 clears that flag on the copy.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        answer.output = std::strerror(errno);
        return answer;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (!keepErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The program starts with no signal blocked and the usual signals at their
    // defaults, whatever the runtime set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so resetting these keeps the child from
    // inheriting, for example, an ignored SIGPIPE.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawnError =
        ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The write end was closed just above in both outcomes; if the parent kept it open, the read
    // loop would never see end of file after the child exits.
    if (spawnError != 0) {
        ::close(pipeEnds[0]);
        answer.output = std::strerror(spawnError);
        return answer;
    }
    answer.started = true;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        // A read interrupted by a signal is retried; 0 (every writer gone) or any other error ends
        // the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Beyond the limit the rest is read and dropped, so the program never blocks.
        const size_t room = kMaxOutput - std::min(kMaxOutput, answer.output.size());
        answer.output.append(buffer, std::min(room, static_cast<size_t>(n)));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    pid_t waited;
    // The child is reaped only after its output has ended; an interrupted waitpid is retried.
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A child ended by a signal, or a failed waitpid, gives -1.
    answer.exitStatus = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

} // namespace zelk::app
