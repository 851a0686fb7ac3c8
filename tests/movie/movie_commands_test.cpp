// The movie commands in a runtime wired like the executable's, under a manual clock:
// pictures at their times, ranges, the end, the sound in the capture, stopping,
// missing and damaged files, and the movie's place.
#include "movie/movie_run.h"

#include "display/display_state.h"
#include "sprite/sprite_state.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

// The movie at (8, 4), halved to 32 x 24 in the 64 x 48 screen.
constexpr int kX = 8, kY = 4, kW = 32, kH = 24;

void copyMovie(MovieRun& run, std::string_view name, std::string_view as) {
    std::filesystem::copy_file(testMovie(name), run.folder / as);
}

TEST(MovieCommands, EachFrameIsShownAtItsTime) {
    MovieRun run;
    copyMovie(run, "numbered.mpg", "op.mpg");
    run.at(100);
    run.play("op.mpg", kX, kY, kW, kH);
    ASSERT_TRUE(run.movie().shown);
    // Frame k is due k / 30 s after the movieplay; the last stays after the end.
    struct Step {
        uint64_t ms;
        int frame;
        int state;
    } steps[] = {{100, 0, 1},   {133, 0, 1},    {134, 1, 1},     {1100, 30, 1},
                 {2117, 60, 1}, {4090, 119, 1}, {4200, 119, -1}, {5000, 119, -1}};
    for (const Step& s : steps) {
        run.at(s.ms);
        EXPECT_EQ(run.frameShown(kX, kY, kW, kH), s.frame) << s.ms;
        EXPECT_EQ(run.state(), s.state) << s.ms;
    }
    // Outside its rectangle the game picture (black here) shows.
    int w = 0;
    const auto pixels = run.shown(w);
    EXPECT_EQ(pixels[static_cast<size_t>(2 * w + 2)], 0u);
    EXPECT_EQ(pixels[static_cast<size_t>((kY + kH) * w + kX)], 0u);
}

TEST(MovieCommands, SeekPlaysTheFramesOfTheRange) {
    MovieRun run;
    copyMovie(run, "numbered.mpg", "op.mpg");
    run.play("op.mpg", kX, kY, kW, kH);
    run.at(500);
    // movieseek (100, 50): the script pushes the start frame, then the stop frame.
    run.run("push 50\npush 100\nmovieseek\nend\n");
    struct Step {
        uint64_t ms;
        int frame;
        int state;
    } steps[] = {{500, 50, 1},   {534, 51, 1},    {1000, 65, 1},  {2167, 100, 1},
                 {2199, 100, 1}, {2200, 100, -1}, {3000, 100, -1}};
    for (const Step& s : steps) {
        run.at(s.ms);
        EXPECT_EQ(run.frameShown(kX, kY, kW, kH), s.frame) << s.ms;
        EXPECT_EQ(run.state(), s.state) << s.ms;
    }
    // (-1, 0) plays from the first frame to the end again.
    run.run("push 0\npush -1\nmovieseek\nend\n");
    run.at(3000);
    EXPECT_EQ(run.frameShown(kX, kY, kW, kH), 0);
    run.at(6990);
    EXPECT_EQ(run.frameShown(kX, kY, kW, kH), 119);
    EXPECT_EQ(run.state(), 1);
}

// The sound plays in the mix from the movieplay on: the movie's silent first half
// second, then its tone, at the volume asked; movievolume changes it at its time.
TEST(MovieCommands, SoundIsCapturedAtItsPlace) {
    MovieRun run;
    copyMovie(run, "numbered.mpg", "op.mpg");
    run.at(200);
    run.play("op.mpg", kX, kY, kW, kH);
    run.at(1500);
    run.run("push -600\nmovievolume\nend\n"); // about half the amplitude
    run.at(2500);
    run.run("moviestop\nend\n");
    run.at(3000);
    const auto samples = run.finish();
    ASSERT_GE(samples.size() / 2, MovieRun::frameAt(3000));
    size_t onset = 0;
    for (size_t i = 0; i < samples.size() / 2; ++i)
        if (std::abs(samples[2 * i]) > 1000) { // the tone's amplitude is about 2900
            onset = i;
            break;
        }
    EXPECT_NEAR(static_cast<double>(onset), static_cast<double>(MovieRun::frameAt(700)),
                441.0 * 15);
    EXPECT_LT(rms(samples, 0, MovieRun::frameAt(680)), 50.0);
    const double full = rms(samples, MovieRun::frameAt(800), MovieRun::frameAt(1500));
    const double lower = rms(samples, MovieRun::frameAt(1500), MovieRun::frameAt(2500));
    EXPECT_GT(full, 1500.0);
    EXPECT_NEAR(lower / full, 0.501, 0.02);
    // moviestop ends the sound (its 100 ms wait included).
    EXPECT_EQ(rms(samples, MovieRun::frameAt(2510), MovieRun::frameAt(3000)), 0.0);
}

TEST(MovieCommands, StopReleasesTheMovieAndMarksTheWholeScreen) {
    MovieRun run;
    copyMovie(run, "numbered.mpg", "op.mpg");
    for (const bool withMovie : {true, false}) {
        if (withMovie) run.play("op.mpg", kX, kY, kW, kH);
        run.at(1000 + (withMovie ? 0 : 2000));
        auto& sprites = sprite::spriteState(run.rt);
        sprites.dirty.clear();
        const uint64_t before = run.clock.nowMs();
        run.run("moviestop\nend\n");
        EXPECT_EQ(run.clock.nowMs() - before, 100u);
        EXPECT_EQ(sprites.dirty, (sprite::DirtyRect{0, 63, 0, 47}));
        EXPECT_FALSE(run.movie().shown);
        EXPECT_FALSE(sprites.movie.shown);
        EXPECT_EQ(run.state(), -1);
        EXPECT_EQ(run.frameShown(kX, kY, kW, kH), -1) << "the movie's picture is gone";
    }
}

TEST(MovieCommands, AMissingFileDoesNothing) {
    MovieRun run;
    EXPECT_EQ(run.state(), -1); // no movie yet
    run.play("nothing.mpg", kX, kY, kW, kH);
    EXPECT_FALSE(run.movie().shown);
    EXPECT_FALSE(display::movieShown(run.rt));
    EXPECT_EQ(run.state(), -1);
    EXPECT_TRUE(run.boxes().empty());
    // A missing file does not stop a movie that plays either.
    copyMovie(run, "numbered.avi", "op.avi");
    run.play("op.avi", kX, kY, kW, kH);
    run.play("nothing.mpg", 0, 0, 64, 48);
    run.at(1000);
    EXPECT_EQ(run.frameShown(kX, kY, kW, kH), 30);
}

// A file that is no movie counts as shown (the window keeps its size, the compositor
// leaves the rectangle alone) but never runs; its rectangle is black until moviestop.
// A movie cut short plays what it has and ends.
TEST(MovieCommands, DamagedFilesEndWithoutHarm) {
    MovieRun run;
    run.folder.write("bad.mpg", std::string(3000, '\x47'));
    // Something to see under the movie: a white screen.
    run.run("var 2\npush 64\npush 48\npush 32\npush 0\nframe\nset\n"
            "var 2\npush 0\npush 0\npush 64\npush 48\npush 0xFFFFFF\nfull\n"
            "var 4\nspget\nset\nvar 4\nvar 2\npush 0\npush 0\npush 0\npush 0\nspset\n"
            "var 4\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npushf 0.0\nspmove\nend\n");
    run.rt.renderRequested = true;
    run.at(10);
    run.play("bad.mpg", kX, kY, kW, kH);
    EXPECT_TRUE(display::movieShown(run.rt));
    EXPECT_EQ(run.state(), -1);
    run.at(500);
    int w = 0;
    auto pixels = run.shown(w);
    EXPECT_EQ(pixels[static_cast<size_t>((kY + 1) * w + kX + 1)], 0u);
    EXPECT_EQ(pixels[static_cast<size_t>(1 * w + 1)], 0xFFFFFFu);
    run.run("push 0\npush 10\nmovieseek\npush -500\nmovievolume\nend\n"); // nothing to do
    EXPECT_EQ(run.state(), -1);
    run.run("moviestop\nend\n");
    EXPECT_FALSE(display::movieShown(run.rt));

    std::ifstream in(testMovie("numbered.mpg"), std::ios::binary);
    std::string whole{std::istreambuf_iterator<char>(in), {}};
    run.folder.write("cut.mpg", whole.substr(0, whole.size() / 3));
    run.play("cut.mpg", kX, kY, kW, kH);
    const uint64_t played = run.clock.nowMs() - run.startMs;
    run.at(played + 200);
    EXPECT_EQ(run.state(), 1);
    run.at(played + 4100);
    EXPECT_EQ(run.state(), -1);
}

// Left -1 centres the movie at its own size: in the game screen in window mode, on
// the display in full screen; a given rectangle moves by the centring offset there.
TEST(MovieCommands, PlaceFollowsTheRectangleAndTheScreenMode) {
    MovieRun run(100, 80);
    copyMovie(run, "numbered.avi", "op.avi");
    struct Case {
        int left, top, width, height;
        int mode, centringX, centringY;
        movie::MoviePlace place;
    } cases[] = {
        {-1, 0, 0, 0, 0, 0, 0, {18, 16, 64, 48}},
        {-1, 7, 10, 10, 1, 910, 500, {928, 516, 64, 48}}, // the headless display: 1920 x 1080
        {0, 0, 100, 80, 0, 0, 0, {0, 0, 100, 80}},
        {0, 0, 100, 80, 1, 910, 500, {910, 500, 100, 80}},
        {5, -3, 20, 30, 1, 910, 500, {915, 497, 20, 30}},
    };
    for (const Case& c : cases) {
        auto& st = run.movie();
        st.left = c.left, st.top = c.top, st.width = c.width, st.height = c.height;
        run.rt.env.currentScreenMode = c.mode;
        run.rt.centringX = c.centringX, run.rt.centringY = c.centringY;
        const movie::MoviePlace p = movie::computeMoviePlace(run.rt, 64, 48);
        EXPECT_EQ(p.x, c.place.x) << c.left << " " << c.mode;
        EXPECT_EQ(p.y, c.place.y) << c.left << " " << c.mode;
        EXPECT_EQ(p.width, c.place.width) << c.left << " " << c.mode;
        EXPECT_EQ(p.height, c.place.height) << c.left << " " << c.mode;
    }
    // A centred movie in the window: drawn at its own size, and the compositor rests.
    run.rt.env.currentScreenMode = 0;
    run.rt.centringX = run.rt.centringY = 0;
    run.play("op.avi", -1, 0, 0, 0);
    run.at(100);
    EXPECT_EQ(run.frameShown(18, 16, 64, 48), 3);
    const auto& area = sprite::spriteState(run.rt).movie;
    EXPECT_TRUE(area.shown && area.centred);
    EXPECT_EQ(area.x, 18);
    EXPECT_EQ(area.width, 64);
    const int presents = run.display.presents();
    sprite::markWholeScreenDirty(run.rt);
    run.rt.renderRequested = true;
    run.at(200);
    EXPECT_EQ(run.display.presents(), presents);
}

// A second movieplay replaces the movie that is shown (its sound stops, its picture
// goes) with the new one at the new place.
TEST(MovieCommands, ASecondMovieReplacesTheFirst) {
    MovieRun run;
    copyMovie(run, "numbered.mpg", "a.mpg");
    copyMovie(run, "numbered.avi", "b.avi");
    run.play("a.mpg", 0, 0, 64, 48);
    run.at(1000);
    run.play("b.avi", 32, 24, 32, 24);
    run.at(1500);
    EXPECT_EQ(run.frameShown(32, 24, 32, 24), 15);
    EXPECT_EQ(sprite::spriteState(run.rt).movie.x, 32);
    run.at(2000);
    const auto samples = run.finish();
    EXPECT_GT(rms(samples, MovieRun::frameAt(600), MovieRun::frameAt(1000)), 1000.0);
    EXPECT_EQ(rms(samples, MovieRun::frameAt(1000), MovieRun::frameAt(2000)), 0.0);
}

TEST(MovieCommands, MovieModeIsTheRegistryValue) {
    MovieRun run;
    run.rt.env.movieMode = 1;
    run.run("moviemode\nend\n");
    EXPECT_EQ(run.popInt(), 1);
}

} // namespace
} // namespace zelk::test
