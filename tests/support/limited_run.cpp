/*
 * Runs a child process under an address-space limit and an added environment, with standard error
 * captured in a temporary file. runLimited forks, applies the limits in the child and execs. The
 * parent polls every 5 ms, rereading the error file so it can send a signal once given text
 * appears, and kills the child after the timeout. The outcome becomes a LimitedRun, whose describe
 * gives a short text for test messages.
 */
#include "support/limited_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelk::test {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Timeout is checked first because exited and signal keep their defaults when the child was killed
// for taking too long.
std::string LimitedRun::describe() const {
    if (timedOut) return "timed out";
    if (!exited) return "signal " + std::to_string(signal);
    return "exit " + std::to_string(exitCode);
}

LimitedRun runLimited(const std::vector<std::string>& argv, const RunLimits& limits) {
    char errTemplate[] = "/tmp/zelk-limited-err-XXXXXX";
    int errFd = ::mkstemp(errTemplate);
    // The argument pointers are built before the fork, so the child only hands them to execv; exit
    // code 127 marks a failed exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        if (limits.addressSpaceBytes) {
            rlimit lim{limits.addressSpaceBytes, limits.addressSpaceBytes};
            ::setrlimit(RLIMIT_AS, &lim);
        }
        for (const auto& setting : limits.environment) ::putenv(const_cast<char*>(setting.c_str()));
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(errFd, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(errFd);

    LimitedRun r;
    const auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        // The signal is sent at most once, and the error file is reread on every pass until it has
        // been sent.
        if (!signalled && limits.signalToSend && !limits.signalWhenErrorHas.empty() &&
            readFile(errTemplate).find(limits.signalWhenErrorHas) != std::string::npos) {
            ::kill(pid, limits.signalToSend);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limits.timeoutSeconds)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!r.timedOut) {
        r.exited = WIFEXITED(status);
        r.exitCode = r.exited ? WEXITSTATUS(status) : -1;
        r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    r.err = readFile(errTemplate);
    ::unlink(errTemplate);
    return r;
}

} // namespace zelk::test
