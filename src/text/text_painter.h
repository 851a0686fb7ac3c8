#pragma once
#include "platform/text_painter.h"

namespace zelk::text {

struct TextState;

// The platform's text painter over a runtime's text state: the smooth rendering of
// drawText, blended over the picture's own pixels.
class RuntimeTextPainter final : public platform::TextPainter {
  public:
    explicit RuntimeTextPainter(TextState& state) : state_(state) {}
    void drawText(platform::ArgbPicture& picture, int x, int y, std::string_view textCp932,
                  std::string_view faceCp932, int cellWidth, int cellHeight,
                  uint32_t colour) override;

  private:
    TextState& state_;
};

} // namespace zelk::text
