// The parts of a presented box around a shown movie.
#include "sprite/movie_area.h"

#include <gtest/gtest.h>

namespace zelk::sprite {
namespace {

// Compares all four coordinates so that each part can be checked against the expected list, in
// order.
bool operator==(const Box& a, const Box& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

TEST(MovieArea, TheBoxAroundTheMovieIsPresentedInBands) {
    // Box corners are inclusive, so 0..63 spans 64 pixels. Judging by the cases, MovieArea ends
    // with x, y, width, height: the movie (8, 4, 32, 24) covers x 8..39 and y 4..27. The parts are
    // then the top band (rows 0..3), the bottom band (rows 28..47), and the left (0..7) and right
    // (40..63) strips over rows 4..27.
    const Box screen{0, 0, 63, 47};
    struct Case {
        const char* what;
        Box box;
        MovieArea movie;
        std::vector<Box> parts;
    } cases[] = {
        {"movie inside",
         screen,
         {true, false, 8, 4, 32, 24},
         {{0, 0, 63, 3}, {0, 28, 63, 47}, {0, 4, 7, 27}, {40, 4, 63, 27}}},
        {"movie covers the box", {10, 10, 20, 20}, {true, false, 0, 0, 64, 48}, {}},
        {"apart", {0, 0, 5, 5}, {true, false, 8, 4, 32, 24}, {{0, 0, 5, 5}}},
        {"movie over the top left",
         screen,
         {true, false, -10, -10, 20, 20},
         {{0, 10, 63, 47}, {10, 0, 63, 9}}},
        {"empty movie", screen, {true, false, 8, 4, 0, 0}, {screen}},
    };
    // The parts must match in count and in order; an empty movie leaves the whole box as one part.
    for (const Case& c : cases) {
        const std::vector<Box> parts = boxAroundMovie(c.box, c.movie);
        ASSERT_EQ(parts.size(), c.parts.size()) << c.what;
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_TRUE(parts[i] == c.parts[i]) << c.what << " " << i;
    }
}

} // namespace
} // namespace zelk::sprite
