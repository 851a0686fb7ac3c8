// A game that plays a movie, run by the zelk executable headless under the virtual
// clock: the screenshot shows the movie's frame of that moment at its rectangle, and
// the screenshot and the sound capture are the same on every run.
#include "movie/movie_run.h"
#include "picture/png_file.h"
#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

const char* kGame = R"(
        var 1
        push 64
        push 48
        push 32
        push 4
        screen
        set
        push "movie\\op.mpg"
        push 8
        push 4
        push 32
        push 24
        push 0
        movieplay
        push 2000
        wait
        end
)";

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MovieGame, HeadlessRunsShowAndPlayTheMovieTheSameWay) {
    GameFolder game;
    game.script("autoexec", kGame);
    game.write("movie/op.mpg", fileText(testMovie("numbered.mpg")));
    std::string shots[2], captures[2];
    for (int i = 0; i < 2; ++i) {
        const auto shot = game.path() / ("shot" + std::to_string(i) + ".png");
        const auto wav = game.path() / ("out" + std::to_string(i) + ".wav");
        const auto r = game.run({"--headless", "--clock=virtual", "--screenshot=" + shot.string(),
                                 "--audio-out=" + wav.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        shots[i] = fileText(shot);
        captures[i] = fileText(wav);
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]) << "the screenshots differ";
    EXPECT_TRUE(captures[0] == captures[1]) << "the captures differ";

    // The run ends about 2 s after the movieplay: frame 60 of the movie is shown.
    std::string error;
    picture::Image shot;
    ASSERT_TRUE(picture::readPng((game.path() / "shot0.png").string(), shot, error)) << error;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            pixels.push_back(shot.row32(y)[x]);
    EXPECT_EQ(frameNumberIn(pixels, shot.width, 8, 4, 32, 24), 60);
    const auto samples = readCapture(game.path() / "out0.wav");
    EXPECT_LT(rms(samples, 0, MovieRun::frameAt(450)), 50.0);
    EXPECT_GT(rms(samples, MovieRun::frameAt(600), MovieRun::frameAt(1900)), 1500.0);
}

} // namespace
} // namespace zelk::test
