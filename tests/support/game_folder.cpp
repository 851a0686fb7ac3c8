/*
 * Runs the built executable and tools in throwaway places for tests. A GameFolder makes a
 * directory under /tmp that is removed along with the object, and writes files and assembled
 * scripts into it. runCommand runs a shell line with fresh XDG homes and a 60-second timeout, and
 * captures stdout and stderr through temporary files. GameFolder::run builds the executable's
 * command line with the folder's own data and config homes and its path.
 */
#include "support/game_folder.h"

#include "support/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::test {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both fall back to the built-in path.
    return v && *v ? v : fallback;
}

} // namespace

std::string zelkBinary() { return fromEnvironment("ZELK_BIN", ZELK_BINARY_DIR "/src/app/zelk"); }
std::string zelkTool() { return fromEnvironment("ZELK_TOOL", ZELK_BINARY_DIR "/tools/zelk-tool"); }

// Each embedded single quote closes the quoting, adds an escaped quote and reopens it: a'b becomes
// 'a'\''b'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

GameFolder::GameFolder() {
    char templ[] = "/tmp/zelk-game-XXXXXX";
    path_ = ::mkdtemp(templ);
}

GameFolder::~GameFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

void GameFolder::write(const std::string& relative, const std::string& bytes) {
    fs::path p = path_ / relative;
    // Parent folders are created first, so a relative path with subfolders can be written.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void GameFolder::script(const std::string& name, const std::string& source, const std::string& folder) {
    auto code = assembleOrFail(source);
    write(folder + "/" + name + ".o", std::string(code.begin(), code.end()));
}

// log() reads save/zelk_error.log inside the folder; this creates that save folder.
void GameFolder::enableLog() { fs::create_directories(path_ / "save"); }

std::string GameFolder::log() const {
    std::string raw = readAll(path_ / "save" / "zelk_error.log");
    std::string lf;
    // Carriage returns are dropped so CRLF lines compare as LF, before the text goes through utf8.
    for (char c : raw)
        if (c != '\r') lf += c;
    return utf8(lf);
}

std::vector<std::string> GameFolder::Result::errLines() const {
    std::vector<std::string> lines;
    size_t pos = 0;
    // Splits on '\n': a trailing newline adds no empty last line, but an empty line in the middle
    // is kept ("a\n\nb" gives "a", "", "b").
    while (pos < err.size()) {
        size_t nl = err.find('\n', pos);
        if (nl == std::string::npos) nl = err.size();
        lines.push_back(err.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

GameFolder::Result runCommand(const std::string& commandLine) {
    char outTemplate[] = "/tmp/zelk-out-XXXXXX";
    char errTemplate[] = "/tmp/zelk-err-XXXXXX";
    // The files only reserve unique names; they are closed at once and filled by the shell's
    // redirections.
    int outFd = ::mkstemp(outTemplate);
    int errFd = ::mkstemp(errTemplate);
    ::close(outFd);
    ::close(errFd);
    char homeTemplate[] = "/tmp/zelk-home-XXXXXX";
    const std::string home = ::mkdtemp(homeTemplate);
    // A run that hangs must not hang the test suite: it is stopped after a minute.
    std::string full = "XDG_DATA_HOME=" + shellQuote(home + "/data") + " XDG_CONFIG_HOME=" +
                       shellQuote(home + "/config") + " timeout 60 " + commandLine + " >" + outTemplate +
                       " 2>" + errTemplate;
    int status = std::system(full.c_str());
    std::error_code ec;
    fs::remove_all(home, ec);
    GameFolder::Result r;
    // A run ended by a signal instead of a normal exit is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(outTemplate);
    r.err = readAll(errTemplate);
    ::unlink(outTemplate);
    ::unlink(errTemplate);
    return r;
}

GameFolder::Result GameFolder::run(const std::vector<std::string>& options, bool noFolder) const {
    // These env assignments come after runCommand's XDG settings on the command line, so the
    // executable sees the folder's own data and config homes.
    std::string cmd = "env XDG_DATA_HOME=" + shellQuote(dataHome().string()) +
                      " XDG_CONFIG_HOME=" + shellQuote(configHome().string()) + " " + shellQuote(zelkBinary());
    for (const auto& o : options) cmd += " " + shellQuote(o);
    // With noFolder set the folder path is left off, and the executable runs with options only.
    if (!noFolder) cmd += " " + shellQuote(path_.string());
    return runCommand(cmd);
}

} // namespace zelk::test
