// A crash leaves one entry in the error log (where every task stood, the command run
// last) before the process ends by the signal.  The crash comes from a command
// handler that only this test registers.
#include "support/script.h"
#include "vm/crash_report.h"
#include "vm/task.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelk;
using zelk::test::ScriptRun;
using zelk::test::utf8;
namespace fs = std::filesystem;

namespace {

const char* const kUpToCrash = "push 1\npush 2\nadd\nbmpload\n";

void writeThroughNull(Runtime&, ScriptTask&) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void abortRun(Runtime&, ScriptTask&) { std::abort(); }

// Runs `bmpload` (handled by `hook`) in task 0 of a runtime in a child process, beside
// a second task in slot 2; answers the child's wait status.
int crashInChild(const fs::path& installFolder, CommandHandler hook) {
    pid_t pid = ::fork();
    if (pid == 0) {
        {
            ScriptRun run(std::string(kUpToCrash) + "end\n");
            run.rt.errorLog.setInstallFolder(installFolder.string());
            run.task().name = "autoexec";
            run.task().marker = 12;
            ScriptTask* other = createTask(run.rt, 2);
            other->number = 2;
            other->name = std::string("sub\x82\xa0\n", 6);  // a cp932 character and a line feed
            other->code.pc = 40;
            other->marker = -1;
            run.rt.commands.set(Cmd::c_bmpload, hook);
            CrashReport report(run.rt);
            run.runToEnd();
        }
        ::_exit(0);  // not reached when the hook crashed
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(CrashReport, CrashWritesWhereEveryTaskStoodThenEndsBySignal) {
    struct Case {
        const char* name;
        CommandHandler hook;
        int signal;
        const char* signalLine;
    };
    const Case cases[] = {
        {"bad memory access", writeThroughNull, SIGSEGV, "シグナル11(SIGSEGV)で異常終了しました"},
        {"abort", abortRun, SIGABRT, "シグナル6(SIGABRT)で異常終了しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::temp_directory_path() / ("zelk-crash-" + std::to_string(::getpid()));
        fs::create_directories(folder / "save");
        const int status = crashInChild(folder, c.hook);
        std::ifstream in(folder / "save" / "zelk_error.log", std::ios::binary);
        const std::string log(std::istreambuf_iterator<char>(in), {});
        fs::remove_all(folder);

        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n(.*)\r\n([\\s\\S]*)\r\n\r\n");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(log, m, entry)) << log;
        EXPECT_EQ(utf8(m[1].str()), "異常終了");
        // Task 0 stands right after the command.
        const size_t pc = zelk::test::assembleOrFail(kUpToCrash).size();
        EXPECT_EQ(utf8(m[2].str()), std::string(c.signalLine) +
                                        "\r\n最後のコマンド：0x201 bmpload(タスク0)"
                                        "\r\nタスク0 autoexec：pc " + std::to_string(pc) + "、マーカー 12"
                                        "\r\nタスク2 subあ\\x0A：pc 40、マーカー -1");
    }
}
