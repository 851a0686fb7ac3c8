/*
 * Measures cp932 text without drawing it, stepping over bytes as drawText lays out cells.
 */
#include "platform/text_painter.h"

#include "platform/text_codec.h"

namespace zelk::platform {

int textAdvance(std::string_view textCp932, int cellWidth) {
    int width = 0;
    for (size_t i = 0; i < textCp932.size() && textCp932[i] != '\0'; ++i) {
        // A lead byte with no byte after it counts as one-byte; a NUL ends the text.
        if (isCp932Lead(static_cast<unsigned char>(textCp932[i])) && i + 1 < textCp932.size()) {
            width += cellWidth;
            ++i;
        } else {
            width += cellWidth / 2;
        }
    }
    return width;
}

} // namespace zelk::platform
