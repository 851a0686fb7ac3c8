#pragma once
#include <cstdint>
#include <vector>

namespace zelk::sprite {

// An inclusive box of screen-image pixels.
struct Box {
    int32_t x0, y0, x1, y1;
};

// The movie as the compositor sees it: while a movie is shown, the presents leave the
// screen-image area under it to the movie (the movie layer keeps it).  The area is
// where the movie is drawn, less the centring offset.
struct MovieArea {
    bool shown = false;
    // A movie centred at its own size: the compositor does nothing meanwhile.
    bool centred = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The parts of `box` above, below, left of and right of the movie area, in this order,
// leaving out empty ones (the whole box when the two do not meet).
std::vector<Box> boxAroundMovie(const Box& box, const MovieArea& movie);

} // namespace zelk::sprite
