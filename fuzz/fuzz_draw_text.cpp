// libFuzzer target for drawText: any bytes as text, any mode and kernel, cells from
// tiny to huge and negative, any colours and backgrounds, positions around the frame's
// edges, face names of every kind, into frames of every depth (with and without
// alpha).  Nothing may be read or written outside the frame or the text.
//
// Input layout: byte 0 the mode, 1 the depth and alpha, 2 the face name, 3-4 the cell
// width and height, 5-6 the position, 7-10 the colour, 11-14 the outline colour and
// kernel, 15 the background; the rest is the text (at most 96 bytes).
#include "gfx/frame/frame.h"
#include "gfx/gfx_state.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "text/draw_text.h"
#include "text/text_state.h"
#include "vm/runtime.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Harness {
    zelk::platform::ManualClock clock;
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input}};
    Harness() {
        zelk::gfx::attachGfx(rt);
        zelk::text::FontOptions fonts;
        fonts.systemFonts = false;
        fonts.fontFolders = {ZELK_TEST_FONTS_DIR};
        zelk::text::attachText(rt, fonts);
    }
};

uint32_t word(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Mostly small cells (fast to render), sometimes the extremes.
int32_t cell(uint8_t b) {
    switch (b) {
    case 0xF0:
        return INT32_MIN;
    case 0xF1:
        return INT32_MAX;
    case 0xF2:
        return 100000;
    case 0xF3:
        return -100000;
    case 0xF4:
        return 600; // beyond the largest smooth glyph
    default:
        return static_cast<int8_t>(b) / 3;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    if (size < 16) return 0;
    static const char* const kFaces[] = {
        "ZelkTestMono",
        "\x83\x5B\x83\x8B\x83\x4E\x93\x99\x95\x9D",
        "",
        "NoSuchFace",
        "@ZelkTestMono",
        "ZelkTestProp",
        "ZelkTestCff",
        "A face name far longer than thirty-one bytes",
        "\x81",
        // 31 bytes that end in a lead byte
        ("\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0"
         "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82")};
    constexpr size_t kFaceCount = sizeof kFaces / sizeof kFaces[0];

    int32_t mode;
    switch (data[0] & 3) {
    case 0:
        mode = zelk::text::kPlain;
        break;
    case 1:
        mode = zelk::text::kSmooth;
        break;
    case 2:
        mode = static_cast<int32_t>(zelk::text::kOutlineKernel);
        break;
    default:
        mode = static_cast<int32_t>(word(data + 11));
        break;
    }
    static const int32_t kDepths[] = {8, 16, 24, 32, 32, 1, 4, 64};
    const int32_t depth = kDepths[data[1] & 7];
    const int32_t width = 1 + (data[1] >> 3) % 47, height = 1 + (data[0] >> 2) % 41;
    h.rt.env.fontName = kFaces[data[2] % kFaceCount];

    zelk::gfx::Frame frame;
    if (!zelk::gfx::allocateFrameStorage(frame, width, height, depth)) return 0;
    frame.hasAlpha = (data[1] & 7) == 4 || (data[2] & 0x80);

    // A copy of exactly the text's bytes, so that the sanitizer sees any read past them.
    const size_t textSize = std::min<size_t>(size - 16, 96);
    std::vector<char> text(data + 16, data + 16 + textSize);
    text.shrink_to_fit();

    int32_t background;
    switch (data[15] & 3) {
    case 0:
        background = -1;
        break;
    case 1:
        background = 0;
        break;
    default:
        background = static_cast<int32_t>(word(data + 7) ^ word(data + 11));
        break;
    }
    zelk::gfx::DrawTextRequest request{mode,
                                       0,
                                       static_cast<int8_t>(data[5]) / 2,
                                       static_cast<int8_t>(data[6]) / 2,
                                       std::string_view(text.data(), text.size()),
                                       word(data + 7),
                                       word(data + 11),
                                       background,
                                       cell(data[3]),
                                       cell(data[4])};
    zelk::text::drawText(h.rt, frame, request);
    return 0;
}
