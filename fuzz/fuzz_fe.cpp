// libFuzzer target: arbitrary bytes as an FE picture.  The bytes are decoded on their
// own (with the header's first two bytes set to "FE") and drawn with decodeFe into a
// small frame, 32-bit or 8-bit, at a position and in a drawing mode, all three taken
// from the input's length.
//
// Headers asking for more than 64 x 64 pixels (in any shape) are skipped: the decoder
// refuses only pictures above 2^28 pixels, and zero-filling large buffers twice a run
// costs far more than the decoding without reaching any further code (neighbours and
// copy vectors reach past the edges of a picture of this size as of a larger one).
#include "gfx/draw/picture_draw.h"
#include "picture/compressed_picture.h"
#include "picture/fd_format.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kMaxFuzzedPixels = 64 * 64;

zelk::gfx::Frame smallFrame(int32_t depth) {
    zelk::gfx::Frame f;
    zelk::gfx::allocateFrameStorage(f, 24, 16, depth);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelk;
    picture::PictureHeader header = picture::readPictureHeader(data, size);
    if (static_cast<int64_t>(header.width) * header.height > kMaxFuzzedPixels) return 0;

    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= 2) file[0] = 'F', file[1] = 'E';
    picture::DecodedPicture decoded;
    picture::decodeCompressedPicture(file.data(), file.size(), decoded);

    // Drawing leaves the runtime itself untouched (no gfx state: no compositor hook).
    static platform::ManualClock clock;
    static platform::HeadlessUi ui(nullptr);
    static platform::HeadlessInput input;
    static Runtime rt(platform::Platform{&clock, &ui, &input});
    const int32_t modes[][2] = {{0, 0}, {255, 255}, {0, 1}};
    const int32_t* mode = modes[size % 3];
    int32_t x = static_cast<int32_t>(size % 11) - 5, y = static_cast<int32_t>(size % 7) - 3;
    gfx::Frame frame = smallFrame((size / 3) % 2 ? 8 : 32);
    gfx::decodeFe(rt, frame, x, y, data, size, mode[0], mode[1]);
    return 0;
}
