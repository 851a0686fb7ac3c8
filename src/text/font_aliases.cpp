#include "text/font_faces.h"

namespace zelk::text {

// "ＭＳ 明朝" and "ＭＳ ゴシック" (and their English and proportional names) do not exist
// on a free system; fontconfig puts these families in front of them, so that a game or
// an environment file written on Windows draws with the nearest free face.
const char* const kFaceAliasesXml = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>ＭＳ 明朝</family>
    <prefer><family>IPAMincho</family><family>IPAexMincho</family><family>Noto Serif CJK JP</family></prefer></alias>
  <alias binding="same"><family>MS Mincho</family>
    <prefer><family>IPAMincho</family><family>IPAexMincho</family><family>Noto Serif CJK JP</family></prefer></alias>
  <alias binding="same"><family>ＭＳ Ｐ明朝</family>
    <prefer><family>IPAMincho</family><family>IPAexMincho</family><family>Noto Serif CJK JP</family></prefer></alias>
  <alias binding="same"><family>MS PMincho</family>
    <prefer><family>IPAMincho</family><family>IPAexMincho</family><family>Noto Serif CJK JP</family></prefer></alias>
  <alias binding="same"><family>ＭＳ ゴシック</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family></prefer></alias>
  <alias binding="same"><family>MS Gothic</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family></prefer></alias>
  <alias binding="same"><family>ＭＳ Ｐゴシック</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family></prefer></alias>
  <alias binding="same"><family>MS PGothic</family>
    <prefer><family>IPAGothic</family><family>IPAexGothic</family><family>Noto Sans CJK JP</family></prefer></alias>
</fontconfig>
)";

} // namespace zelk::text
