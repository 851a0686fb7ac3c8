#pragma once
#include "gfx/frame/frame.h"
#include "gfx/gfx_state.h"
#include "text/pixel_target.h"
#include "text/text_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelk::text {

// drawText's rendering modes: -1 plain, 0 smooth, anything else outlined with the value
// as kernel pattern.
constexpr int32_t kPlain = -1, kSmooth = 0;
// The kernel of print's outlined style: fill = the pixel's own cell, outline = its
// eight neighbours.
constexpr uint32_t kOutlineKernel = 0xEAE00400u;

// The face drawn for a face name: at most 31 bytes (the face field of a Windows font
// description), cut before a character that would not fit whole.
std::string faceField(std::string_view nameCp932);

// The pixels of a frame as a text target (nothing drawable for depths that are not 8,
// 16, 24 or 32 bits).
PixelTarget frameTarget(gfx::Frame& frame);

// Lays out a cp932 text and draws it character by character (see draw_text.cpp).
// `changed` gets the two corners each character reports.
void drawTextInto(TextState& state, PixelTarget& target, const gfx::DrawTextRequest& request,
                  std::string_view faceCp932,
                  const std::function<void(int32_t x, int32_t y)>& changed);

// drawText into a frame with the runtime's font name, reporting each character's area
// with markFrameChanged.
void drawText(Runtime& rt, gfx::Frame& frame, const gfx::DrawTextRequest& request);

} // namespace zelk::text
