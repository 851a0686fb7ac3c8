#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zelk::test {

// A temporary game folder for end-to-end runs of the zelk executable.
class GameFolder {
public:
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file (parents created), relative to the folder.
    void write(const std::string& relative, const std::string& bytes);
    // Assembles source text into obj/<name>.o (or any relative path); fails the test on
    // an assembly error.
    void script(const std::string& name, const std::string& source, const std::string& folder = "obj");
    // Creates the save folder, so that the error log is written.
    void enableLog();
    // The player's folders of runs made with run(): XDG_DATA_HOME and XDG_CONFIG_HOME
    // point into the game folder, so that runs never share saves or settings.
    std::filesystem::path dataHome() const { return path_ / ".xdg-data"; }
    std::filesystem::path configHome() const { return path_ / ".xdg-config"; }
    // The save folder of those runs.
    std::filesystem::path saveFolder() const { return dataHome() / "Tarn" / "hoza_mel"; }
    // The error log as UTF-8 with line feeds (empty when there is none).
    std::string log() const;

    struct Result {
        int exitCode = -1;
        std::string err;  // standard error
        std::string out;  // standard output
        std::vector<std::string> errLines() const;
    };
    // Runs zelk with the options, then the folder (unless noFolder).
    Result run(const std::vector<std::string>& options = {"--headless", "--clock=virtual"},
               bool noFolder = false) const;

private:
    std::filesystem::path path_;
};

// Runs a command line (through the shell), capturing both streams and the exit code.
// Unless the command line sets them itself (with "env"), XDG_DATA_HOME and
// XDG_CONFIG_HOME point into a fresh temporary folder, so that no run touches the real
// player's saves and settings or those of a run beside it.
GameFolder::Result runCommand(const std::string& commandLine);
// Paths of the built executables (from the environment the test runner sets).
std::string zelkBinary();
std::string zelkTool();
// Quotes a word for the shell.
std::string shellQuote(const std::string& s);

} // namespace zelk::test
