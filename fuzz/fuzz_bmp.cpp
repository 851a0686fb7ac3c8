// libFuzzer target for the bitmap decoder and the picture header reader of bmpload:
// any bytes, as a whole file or cut short, drawn at any position into frames of each
// depth, must never read outside the bytes given nor write outside the frame.
//
// Input layout: byte 0 chooses the frame (depth 8, 32 or 24 and its size), bytes 1-2
// the position, byte 3 m1 and m2; the rest is the file.
#include "gfx/draw/picture_draw.h"
#include "picture/bmp_decoder.h"
#include "picture/picture_file.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Harness {
    zelk::platform::ManualClock clock;
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    if (size < 4) return 0;
    const uint8_t choice = data[0];
    const int32_t depth = choice % 3 == 0 ? 8 : choice % 3 == 1 ? 32 : 24;
    const int32_t width = 1 + (choice >> 2) % 37, height = 1 + (choice >> 4) % 23;
    const int32_t x = static_cast<int8_t>(data[1]), y = static_cast<int8_t>(data[2]);
    const int32_t m1 = data[3] & 1, m2 = (data[3] >> 1) & 1;

    // A copy of exactly the file's bytes, so that the sanitizer sees any read past them.
    std::vector<uint8_t> file(data + 4, data + size);
    file.shrink_to_fit();

    zelk::picture::PictureSize header = zelk::picture::pictureSize(file.data(), file.size());
    (void)header;
    (void)zelk::picture::pictureKind(file.data(), file.size());
    // The whole-picture decoder of the tools, for pictures small enough to allocate
    // quickly.
    const zelk::picture::BmpLayout layout = zelk::picture::readBmpLayout(file.data(), file.size());
    if (static_cast<int64_t>(layout.width) * layout.height <= (int64_t(1) << 16)) {
        zelk::picture::Image image;
        zelk::picture::decodeBmp(file.data(), file.size(), image);
    }

    zelk::gfx::Frame frame;
    if (!zelk::gfx::allocateFrameStorage(frame, width, height, depth)) return 0;
    zelk::gfx::decodeBmp(h.rt, frame, x, y, file.data(), file.size(), m1, m2);
    return 0;
}
