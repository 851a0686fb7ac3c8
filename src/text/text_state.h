#pragma once
#include "platform/text_painter.h"
#include "text/font_system.h"
#include "vm/runtime.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zelk::text {

// Everything of the text subsystem that lives for a run: the fonts with their caches
// and the tables of the smooth and outlined renderings.
struct TextState : SubsystemState {
    explicit TextState(FontOptions options);
    ~TextState() override;

    FontSystem fonts;
    std::array<uint8_t, 256> popcountTable{};
    std::array<uint8_t, 1024> sqrtTable{}; // the start-up square-root table
    // Draws the texts of the platform's dialogs with the fonts above.
    std::unique_ptr<platform::TextPainter> painter;
};

// The runtime's text state; attachText must have run.
inline TextState& textState(Runtime& rt) {
    return static_cast<TextState&>(*rt.text);
}

// Creates the text state and connects it: the print commands' glyph renderer, the
// runtime's face selection and font dialog.  attachGfx must have run.
void attachText(Runtime& rt, FontOptions options = {});

} // namespace zelk::text
