#pragma once
#include "platform/text_painter.h"

#include <string>
#include <vector>

namespace zelk::platform {

// The font selection dialog: a list of face names, a preview line drawn in the face
// selected in the list, and two buttons.  Every text is cp932.
struct FontDialogRequest {
    std::string caption;            // window caption
    std::string preview;            // the preview line
    std::string decideLabel;        // button 1: take the selected face
    std::string backLabel;          // button 2: keep the face as it was
    std::vector<std::string> faces; // list entries, in order
    int selected = -1;              // entry selected at first (-1: none)
    std::string currentFace;        // the face of the first preview
    TextPainter* painter = nullptr; // draws every text of the dialog
};

struct FontDialogAnswer {
    bool decided = false; // button 1 (else button 2, Escape or the close box)
    int selected = -1;    // the list selection when the dialog ended (-1: none)
};

} // namespace zelk::platform
