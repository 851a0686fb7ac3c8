/*
 * Creates a runtime's text state and wires it into the runtime and the graphics state, so that
 * print commands, face selection and the font dialog all reach the text subsystem through hooks.
 */
#include "gfx/gfx_state.h"
#include "gfx/startup_tables.h"
#include "text/draw_text.h"
#include "text/face_list.h"
#include "text/font_dialog.h"
#include "text/rasterizer.h"
#include "text/text_painter.h"
#include "text/text_state.h"

namespace zelk::text {

// The painter is declared last, so it is built after the fonts and both tables that it draws with
// are ready.
TextState::TextState(FontOptions options)
    : fonts(std::move(options)), popcountTable(buildPopcountTable()),
      sqrtTable(gfx::buildSqrtTable()), painter(std::make_unique<RuntimeTextPainter>(*this)) {}

TextState::~TextState() = default;

void attachText(Runtime& rt, FontOptions options) {
    rt.text = std::make_unique<TextState>(std::move(options));
    gfx::gfxState(rt).drawText = [](Runtime& r, ScriptTask&, const gfx::DrawTextRequest& request) {
        // When frameAt finds no frame for the request, the hook draws nothing.
        if (gfx::Frame* frame = gfx::frameAt(r, request.frame)) drawText(r, *frame, request);
    };
    rt.selectFaceContaining = [](Runtime& r, std::string_view text) {
        return selectFaceContaining(r, text);
    };
    rt.showFontDialog = [](Runtime& r) { showFontDialog(r); };
}

} // namespace zelk::text
