// The list of recently played game folders.
#include "app/recent_games.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using zelk::app::RecentGames;
using zelk::test::GameFolder;

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for the scope of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(RecentGames, NewestFirstWithoutRepeatsAndAtMostTen) {
    GameFolder dir;
    RecentGames recent(dir.path() / "state" / "zelk" / "recent"); // folders made on demand
    EXPECT_TRUE(recent.load().empty());
    std::string error;
    for (const char* f : {"/games/a", "/games/b", "/games/a"})
        ASSERT_TRUE(recent.remember(f, error)) << error;
    EXPECT_EQ(recent.load(), (std::vector<std::string>{"/games/a", "/games/b"}));
    EXPECT_EQ(readAll(recent.file()), "/games/a\n/games/b\n");

    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(recent.remember("/games/n" + std::to_string(i), error));
    std::vector<std::string> expected;
    for (int i = 11; i >= 2; --i)
        expected.push_back("/games/n" + std::to_string(i));
    EXPECT_EQ(recent.load(), expected);
    EXPECT_EQ(recent.load().size(), RecentGames::kMaxEntries);
}

// A list edited by hand or cut short: only absolute paths count, each once; a CR LF
// line end is read like LF; the file itself is not rewritten by reading.
TEST(RecentGames, ReadsOnlyUsableLines) {
    GameFolder dir;
    dir.write("recent",
              "relative/game\n\n/games/x\r\n/games/y\n/games/x\n  /games/indented\n/games/z");
    RecentGames recent(dir.path() / "recent");
    EXPECT_EQ(recent.load(), (std::vector<std::string>{"/games/x", "/games/y", "/games/z"}));
}

TEST(RecentGames, RefusesWhatCannotBeListedAndKeepsTheOldList) {
    GameFolder dir;
    RecentGames recent(dir.path() / "recent");
    std::string error;
    ASSERT_TRUE(recent.remember("/games/kept", error));
    for (const std::string& bad :
         {std::string("relative"), std::string("/two\nlines"), std::string()}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(recent.remember(bad, error));
        EXPECT_FALSE(error.empty());
    }
    // The list's folder cannot be made: a file stands where it should be.
    dir.write("blocked", "a file");
    RecentGames blocked(dir.path() / "blocked" / "zelk" / "recent");
    EXPECT_FALSE(blocked.remember("/games/a", error));
    EXPECT_EQ(recent.load(), std::vector<std::string>{"/games/kept"});
    // No temporary file is left behind.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u); // recent and blocked
}

TEST(RecentGames, DefaultFileFollowsTheXdgStateFolder) {
    struct Case {
        const char* state;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/state", "/home/p", "/state/zelk/recent"},
        {nullptr, "/home/p", "/home/p/.local/state/zelk/recent"},
        {"relative/state", "/home/p", "/home/p/.local/state/zelk/recent"}, // relative: ignored
        {"", "/home/p", "/home/p/.local/state/zelk/recent"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state ? c.state : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(RecentGames::defaultFile().string(), c.expected);
    }
}
