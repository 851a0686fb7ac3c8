/*
 * Decides which installed faces appear in the face list and under which cp932 name, then uses that
 * list to choose a font name by substring. listFaces runs listedName over the faces in the order
 * given, drops repeated names and stops at kMaxListedFaces. selectFaceContaining and the font
 * dialog both build on that list.
 */
#include "text/face_list.h"

#include "platform/text_codec.h"
#include "text/text_state.h"

#include <algorithm>
#include <unordered_set>

namespace zelk::text {
namespace {

constexpr uint32_t kShiftJisCodePage = 1u << 17;
constexpr uint8_t kPanoseMonospaced = 9;
constexpr size_t kMaxNameBytes = 31;

// The name in cp932 when cp932 can write it exactly.
std::optional<std::string> cp932Exactly(const std::string& utf8) {
    // A round trip: a name that cp932 cannot represent converts to something else, so converting
    // back no longer equals the UTF-8 input and the name is refused rather than listed under a
    // lossy spelling.
    std::string cp932 = platform::utf8ToCp932(utf8);
    if (platform::cp932ToUtf8(cp932) != utf8) return std::nullopt;
    return cp932;
}

bool isJapaneseLang(const std::string& lang) {
    // rfind(prefix, 0) is a prefix test, so "ja", "ja-JP" and "ja_JP" all count as Japanese.
    return lang == "ja" || lang.rfind("ja-", 0) == 0 || lang.rfind("ja_", 0) == 0;
}

} // namespace

std::optional<std::string> listedName(const FaceFacts& face) {
    if (!face.outline || (face.format != "TrueType" && face.format != "CFF")) return std::nullopt;
    if (!face.hasOs2 || !(face.codePageRange1 & kShiftJisCodePage)) return std::nullopt;
    // Either sign of fixed pitch is enough: a face whose 'post' table says proportional still
    // passes with PANOSE proportion 9.
    if (!face.postFixedPitch && face.panoseProportion != kPanoseMonospaced) return std::nullopt;
    // Japanese names first, then the others in fontconfig's order.
    std::vector<size_t> order;
    for (size_t i = 0; i < face.families.size(); ++i)
        if (i < face.familyLangs.size() && isJapaneseLang(face.familyLangs[i])) order.push_back(i);
    // The second pass appends each index not yet taken, so every family appears once; families
    // without a language entry land here.
    for (size_t i = 0; i < face.families.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    for (size_t i : order) {
        auto name = cp932Exactly(face.families[i]);
        if (!name || name->empty() || name->size() > kMaxNameBytes) continue;
        // Only the first acceptable name decides: a leading '@' leaves the whole face out instead
        // of falling back to a later name.
        if ((*name)[0] == '@') return std::nullopt; // a vertical variant
        return name;
    }
    return std::nullopt;
}

std::vector<std::string> listFaces(const std::vector<FaceFacts>& installed) {
    std::vector<std::string> list;
    std::unordered_set<std::string> seen;
    for (const FaceFacts& face : installed) {
        // Counts listed names, not faces examined, so unlisted faces use up no room.
        if (list.size() >= kMaxListedFaces) break;
        auto name = listedName(face);
        // insert(...).second is false for a name already listed, so faces sharing a family name
        // yield one entry, the first in the order given.
        if (name && seen.insert(*name).second) list.push_back(std::move(*name));
    }
    return list;
}

std::vector<std::string> listFaces(FontSystem& fonts) {
    return listFaces(fonts.installedFaces());
}

int32_t selectFaceContaining(Runtime& rt, std::string_view text) {
    for (const std::string& face : listFaces(textState(rt).fonts)) {
        // The search compares cp932 bytes; an empty text matches the first listed face.
        if (face.find(text) != std::string::npos) {
            rt.env.fontName = face;
            return 1;
        }
    }
    return 0;
}

} // namespace zelk::text
