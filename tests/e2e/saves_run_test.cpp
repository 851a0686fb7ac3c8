// Saves and settings across runs of the zelk executable: the environment file and its
// crash marker, and saves that survive the runtime being killed in the middle of
// writing them.
#include "config/env_file.h"
#include "files/save_data.h"
#include "platform/text_codec.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelk::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts zelk headless on the game with the game's own player folders, output
// discarded; returns its process id.
pid_t startZelk(const GameFolder& game) {
    const std::string binary = zelkBinary();
    const std::string data = "XDG_DATA_HOME=" + game.dataHome().string();
    const std::string config = "XDG_CONFIG_HOME=" + game.configHome().string();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::putenv(const_cast<char*>(data.c_str()));
        ::putenv(const_cast<char*>(config.c_str()));
        ::execl(binary.c_str(), binary.c_str(), "--headless", "--clock=virtual", game.path().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

void killZelk(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

const char* kLoopForever = R"(
loop:   push 10
        wait
        pushl loop
        goto
)";

TEST(SavesRun, AbnormalEndIsNoticedAtTheNextStart) {
    GameFolder game;
    game.script("autoexec", "end\n");
    const fs::path envFile = config::environmentFile(game.saveFolder());
    const std::string notice =
        "[起動時の情報] 前回正常終了しませんでした\\nゲームが安定動作しない場合、DirectXを使わない設定にするか\\n"
        "Windowsのアクセラレーションなどの設定を見直して下さい\\n"
        "電子マニュアルに、正常動作しない場合の詳しい対処法があります\\n是非ご参照下さい";

    // A normal end leaves the settings, in a save folder made for them.
    auto first = game.run();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err.find("起動時の情報"), std::string::npos) << first.err;
    const std::string settings = contents(envFile);
    EXPECT_EQ(settings.substr(0, 2), "# ");
    EXPECT_NE(settings.find("\r\n004..."), std::string::npos);

    // A run that is killed leaves the running marker...
    game.script("autoexec", kLoopForever);
    pid_t pid = startZelk(game);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (contents(envFile) != config::runningForm() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    killZelk(pid);
    ASSERT_EQ(contents(envFile), config::runningForm());

    // ...which the next start reports, once; its normal end writes the settings again.
    game.script("autoexec", "end\n");
    auto third = game.run();
    EXPECT_EQ(third.exitCode, 0);
    const auto lines = third.errLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), notice), 1) << third.err;
    EXPECT_EQ(contents(envFile), settings);
    EXPECT_EQ(game.run().err.find("起動時の情報"), std::string::npos);
}

// One generation of the test's saves: the generation g as a scalar record, then an
// array of 2000 elements that all hold g.
Bytes generation(int32_t g) {
    Bytes out;
    auto word = [&](int32_t w) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
    };
    word(0), word(1), word(g), word(2000);
    for (int i = 0; i < 2000; ++i) word(1), word(g);
    return out;
}

// The generation a save holds; -1 when it is anything but one whole generation.
int32_t generationIn(const Bytes& plain) {
    if (plain.size() < 12) return -1;
    int32_t g;
    std::memcpy(&g, plain.data() + 8, 4);
    return plain == generation(g) ? g : -1;
}

TEST(SavesRun, KillingTheRuntimeDuringSavesNeverDamagesASave) {
    GameFolder game;
    const std::vector<std::pair<std::string, int>> slots = {
        {"slot0.sav", 7}, {"slot1.sav", 7}, {"sub\\slot2.sav", 7}, {"plain.dat", 5}};
    // Every round saves the next generation into every slot, as fast as it can.
    std::string script = R"(
        var 2
        push 2000
        dim
        var 1
        push 0
        set
round:  var 1
        inc
        var 3
        push 0
        set
fill:   var 3
        var 2
        var 1
        set
        var 3
        inc
        pushl fill
        var 3
        push 2000
        lt
        nifgoto
)";
    for (const auto& [name, mode] : slots) {
        std::string escaped = name;
        if (auto at = escaped.find('\\'); at != std::string::npos) escaped.insert(at, "\\");
        script += "var 4\npush \"" + escaped + "\"\npush " + std::to_string(mode) +
                  "\nfopen\nset\nvar 4\nvar 1\nfsave\nvar 4\nvar 2\nfsave\nvar 4\nfclose\n";
    }
    script += "push 1\nwait\npushl round\ngoto\n";
    game.script("autoexec", script);

    // Generation 0 is there before the first run.
    fs::create_directories(game.saveFolder() / "sub");
    auto pathOf = [&](std::string name) {
        std::replace(name.begin(), name.end(), '\\', '/');
        return game.saveFolder() / name;
    };
    for (const auto& [name, mode] : slots) {
        const Bytes bytes = mode == 7 ? files::encodeSaveData(generation(0)) : generation(0);
        std::ofstream(pathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    std::mt19937 random(20240611);
    int32_t newest = 0;
    // The kill comes a while after the runtime is up (it writes its running marker just
    // before the script starts), however long a busy machine takes to start it.
    const fs::path envFile = config::environmentFile(game.saveFolder());
    for (int run = 0; run < 8; ++run) {
        fs::remove(envFile);
        pid_t pid = startZelk(game);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (contents(envFile) != config::runningForm() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + random() % 260));
        killZelk(pid);
        for (const auto& [name, mode] : slots) {
            const std::string text = contents(pathOf(name));
            const Bytes file(text.begin(), text.end());
            Bytes plain = file;
            if (mode == 7) {
                ASSERT_EQ(files::decodeSaveData(file, plain), files::DecodeStatus::Ok) << name;
            }
            const int32_t g = generationIn(plain);
            ASSERT_GE(g, 0) << name << " after kill " << run << " is neither an old nor a new save";
            newest = std::max(newest, g);
        }
    }
    EXPECT_GT(newest, 0) << "the runs never got to save";
    // A kill in the middle of a write may leave its temporary file, and nothing else.
    for (const auto& e : fs::recursive_directory_iterator(game.saveFolder())) {
        const std::string name = e.path().filename().string();
        const bool known = name == "ホザメル.cfg" || name == "sub" || name.rfind(".zelk-", 0) == 0 ||
                           std::any_of(slots.begin(), slots.end(), [&](const auto& s) {
                               return pathOf(s.first) == e.path();
                           });
        EXPECT_TRUE(known) << e.path();
    }
}

} // namespace
} // namespace zelk::test
