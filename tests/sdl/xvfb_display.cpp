/*
 * Starts one Xvfb server the first time useXvfb is called and keeps it until the test program
 * exits, when the static's destructor stops it. The constructor forks Xvfb, reads the display
 * number Xvfb reports through a pipe, and points DISPLAY and SDL at it. On failure pid_ stays at
 * -1 and why_ holds the reason, which useXvfb passes back.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zelk::test {
namespace {

class XvfbServer {
  public:
    XvfbServer() { start(); }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& why() const { return why_; }

  private:
    void start() {
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // Xvfb picks a free display number and writes it to the pipe when ready; it
            // goes with the test program, even one that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only if exec fails; the child's end of the pipe then closes, so the parent
            // reads nothing.
            _exit(127);
        }
        // The parent must drop its write end, or the read would never see end of file when the
        // child dies.
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            why_ = "cannot start Xvfb";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        // Each poll waits up to 20 s, and the loop stops at the newline, end of file or a timeout.
        while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb is not installed or did not start";
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    pid_t pid_ = -1;
    std::string why_;
};

} // namespace

bool useXvfb(std::string& why) {
    static XvfbServer server;
    why = server.why();
    return server.running();
}

} // namespace zelk::test
