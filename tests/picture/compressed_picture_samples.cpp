/*
 * Builds the sample pictures the FD and FE tests feed to the encoders, all as 0xAARRGGBB pixels
 * with the top row first. Photographs come from ImageMagick's convert, run through a shell pipe,
 * and an empty picture means convert gave nothing usable. The drawing, the sprite and the noise
 * are computed, so the same arguments give the same pixels on every call. argb is the shared
 * packer for all of them.
 */
#include "picture/compressed_picture_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace zelk::test {

namespace {

std::string runCommand(const std::string& command) {
    std::string out;
    // pclose is the deleter, so the pipe is closed on every return path; if popen fails, the empty
    // string is returned.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        out.append(chunk, n);
    return out;
}

uint32_t argb(int a, int r, int g, int b) {
    // Each channel is clamped before packing, so argb(255, 300, -5, 10) gives 0xFFFF000A and ramps
    // cannot spill into a neighbouring byte.
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

} // namespace

SamplePicture imageMagickPicture(const std::string& builtin, const std::string& arguments) {
    SamplePicture p;
    // The size and the pixels take two separate convert runs. Any failure of the first leaves
    // sscanf with fewer than two numbers, and the function returns an empty picture.
    std::string size =
        runCommand("convert " + builtin + " " + arguments + " -format '%w %h' info: 2>/dev/null");
    if (std::sscanf(size.c_str(), "%d %d", &p.width, &p.height) != 2) return {};
    std::string rgba =
        runCommand("convert " + builtin + " " + arguments + " -depth 8 rgba:- 2>/dev/null");
    size_t count = static_cast<size_t>(p.width) * p.height;
    // A byte count other than four per pixel means the output is unusable, so the picture comes
    // back empty rather than partial.
    if (rgba.size() != count * 4) return {};
    p.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(rgba[i * 4 + k]); };
        // convert writes R, G, B, A bytes; argb moves alpha to the top byte.
        p.pixels[i] = argb(byte(3), byte(0), byte(1), byte(2));
    }
    return p;
}

SamplePicture flatDrawing(int32_t width, int32_t height) {
    SamplePicture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            p.pixels[static_cast<size_t>(y) * width + x] = c;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, argb(255, 240, 236, 220));
    // Rectangles and discs in a handful of colours.
    const uint32_t colours[] = {argb(255, 200, 30, 40), argb(255, 30, 90, 200),
                                argb(255, 250, 200, 0), argb(255, 20, 140, 60),
                                argb(255, 90, 40, 120)};
    for (int n = 0; n < 12; ++n) {
        // Origins step through the picture by 37 and 53 modulo its size, and std::max keeps a zero
        // size from dividing by zero. For 40 x 30 and n = 1, this draws a disc of radius 3 at (37,
        // 23), from w = 11 and h = 7.
        int x0 = (n * 37) % std::max(1, width), y0 = (n * 53) % std::max(1, height);
        int w = width / 5 + n * 3, h = height / 6 + n * 2;
        uint32_t c = colours[n % 5];
        if (n % 2 == 0) {
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    put(x, y, c);
        } else {
            int r = std::min(w, h) / 2;
            for (int y = -r; y <= r; ++y)
                for (int x = -r; x <= r; ++x)
                    if (x * x + y * y <= r * r) put(x0 + x, y0 + y, c);
        }
    }
    // Thin lines.
    for (int x = 0; x < width; ++x)
        put(x, x * height / std::max(1, width), argb(255, 0, 0, 0));
    // A dotted vertical line at a third of the width, on every seventh row.
    for (int y = 0; y < height; y += 7)
        put(width / 3, y, argb(255, 0, 0, 0));
    // A horizontal ramp band and a vertical one.
    for (int y = height * 3 / 4; y < height * 7 / 8; ++y)
        for (int x = 0; x < width; ++x)
            put(x, y, argb(255, x * 255 / width, 80, 255 - x * 255 / width));
    // The rightmost eighth is overwritten last, with green rising from top to bottom.
    for (int y = 0; y < height; ++y)
        for (int x = width * 7 / 8; x < width; ++x)
            put(x, y, argb(255, 60, y * 255 / height, 120));
    return p;
}

SamplePicture alphaSprite(int32_t width, int32_t height) {
    SamplePicture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * width + x] = argb(0, x & 0x3F, 0, y & 0x3F);
    // Each entry is centre x, centre y and radius, all scaled to the picture, so the discs keep
    // their layout at any size.
    const int discs[][3] = {{width / 3, height / 3, std::min(width, height) / 4},
                            {width * 2 / 3, height / 2, std::min(width, height) / 3},
                            {width / 2, height * 3 / 4, std::min(width, height) / 5}};
    for (int d = 0; d < 3; ++d) {
        auto [cx, cy, r] = discs[d];
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                // std::max keeps a zero radius from dividing by zero; that disc is then the single
                // centre pixel, at alpha 255.
                double dist = std::hypot(x - cx, y - cy) / std::max(1, r);
                if (dist > 1) continue;
                // Solid to 0.7 of the radius, then a linear fade that reaches 0 at the rim: at
                // 0.85 the alpha is 0.15 / 0.3 x 255 = 127.
                int alpha = dist < 0.7 ? 255 : static_cast<int>((1 - dist) / 0.3 * 255);
                p.pixels[static_cast<size_t>(y) * width + x] =
                    argb(alpha, 200 - d * 60, 60 + x % 64, 40 + d * 90);
            }
        }
    }
    return p;
}

SamplePicture noise(int32_t width, int32_t height, uint32_t seed) {
    SamplePicture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    uint32_t state = seed;
    for (auto& px : p.pixels) {
        state = state * 1664525u + 1013904223u;
        // The shift folds the high bits of the linear congruential state into the low ones, whose
        // own sequence repeats quickly.
        px = state ^ state >> 13;
    }
    return p;
}

} // namespace zelk::test
