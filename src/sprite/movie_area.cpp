/*
 * Splits a box into the bands around the movie rectangle, so that presents can leave out the
 * movie.
 */
#include "sprite/movie_area.h"

#include <algorithm>

namespace zelk::sprite {

std::vector<Box> boxAroundMovie(const Box& box, const MovieArea& movie) {
    // The movie area as an inclusive box inside `box`.
    const int64_t mx0 = std::max<int64_t>(movie.x, box.x0);
    const int64_t my0 = std::max<int64_t>(movie.y, box.y0);
    // The extents are inclusive and computed in 64 bits; e.g. x 100 with width 200 gives columns
    // 100 to 299.
    const int64_t mx1 = std::min<int64_t>(int64_t(movie.x) + movie.width - 1, box.x1);
    const int64_t my1 = std::min<int64_t>(int64_t(movie.y) + movie.height - 1, box.y1);
    // No overlap: the whole box is returned.
    if (mx0 > mx1 || my0 > my1) return {box};
    const auto x0 = static_cast<int32_t>(mx0), y0 = static_cast<int32_t>(my0);
    const auto x1 = static_cast<int32_t>(mx1), y1 = static_cast<int32_t>(my1);
    std::vector<Box> parts;
    // The top and bottom bands span the full width and the side bands only the movie's rows, so no
    // bands overlap. E.g. box 0..639 x 0..479 with the movie at 100..299 x 50..249 gives top
    // 0..49, bottom 250..479, left 0..99 and right 300..639. A movie that covers the whole box
    // gives an empty list.
    if (y0 > box.y0) parts.push_back({box.x0, box.y0, box.x1, y0 - 1});
    if (y1 < box.y1) parts.push_back({box.x0, y1 + 1, box.x1, box.y1});
    if (x0 > box.x0) parts.push_back({box.x0, y0, x0 - 1, y1});
    if (x1 < box.x1) parts.push_back({x1 + 1, y0, box.x1, y1});
    return parts;
}

} // namespace zelk::sprite
