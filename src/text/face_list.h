#pragma once
#include "text/font_system.h"
#include "vm/runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::text {

// The list has room for this many faces; later ones are left out.
constexpr size_t kMaxListedFaces = 400;

// The name (cp932) a face is listed under, or nothing when the face is not listed.
// Listed are scalable TrueType and OpenType faces whose code-page range has the
// Japanese (Shift-JIS) bit and whose pitch is fixed ('post' says so, or the PANOSE
// proportion is monospaced), under their Japanese family name where they have one,
// else the first name that cp932 can write in at most 31 bytes; never a name that
// begins with "@".
std::optional<std::string> listedName(const FaceFacts& face);

// The face list as a Windows enumeration of character set 128 gives it: the listed
// names of the installed faces in fontconfig's order, each name once, at most 400.
std::vector<std::string> listFaces(const std::vector<FaceFacts>& installed);
std::vector<std::string> listFaces(FontSystem& fonts);

// The first listed face whose name contains `text` (bytes) becomes the font name: 1;
// none: 0 and the font name stays.
int32_t selectFaceContaining(Runtime& rt, std::string_view text);

} // namespace zelk::text
