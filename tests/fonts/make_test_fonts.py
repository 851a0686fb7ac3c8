#!/usr/bin/env python3
"""Writes the tiny fonts that the text tests and the text fuzz target draw with.

Every glyph is made of rectangles on a grid of 64 font units, and the fonts have 1024
units per em with the ascender at 896 and the descender at -128.  At a cell height of
16 pixels one pixel is therefore exactly 64 units, so glyph edges fall on pixel edges
and the rendered bitmaps are known in advance (at 8 times that size one supersample is
8 units).

    make_test_fonts.py OUTPUT_DIR

Fonts written (family name, Japanese family name where there is one):
  zelk-test-mono.ttf     ZelkTestMono / ゼルク等幅: the main test face.  Fixed pitch only
                         through its PANOSE proportion (like IPA Gothic), Shift-JIS code
                         page bit, vertical alternates ('vert') for 、 and ー.
  zelk-test-gothic.ttf   ZelkTestGothic / ゼルクゴシック: fixed pitch through its 'post'
                         table only; its middle dot and 亜 are full blocks (it is the
                         fixed face of the middle dot in the tests, and tells previews
                         in different faces apart).
  zelk-test-prop.ttf     ZelkTestProp / ゼルクＰ等幅: proportional, not listed.
  zelk-test-latin.ttf    ZelkTestLatin: fixed pitch but without the Shift-JIS bit.
  zelk-test-at.ttf       @ZelkTestAt: a name beginning with an at sign.
  zelk-test-cff.otf      ZelkTestCff: PostScript (CFF) outlines, fixed pitch, Shift-JIS.
"""

import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.O_S_2f_2 import Panose

UPEM = 1024
ASCENT = 896
DESCENT = 128
FULL = 1024
HALF = 512

# name -> (code point or None, advance, rectangles (x0, y0, x1, y1); a rectangle given
# as ("hole", x0, y0, x1, y1) is cut out of the one before it)
GLYPHS = {
    ".notdef": (None, FULL, []),
    "space": (0x20, HALF, []),
    "A": (0x41, HALF, [(0, -128, 512, 896)]),                 # narrow: half-width block
    "l": (0x6C, HALF, [(192, -128, 256, 896)]),               # one-byte one-pixel stroke
    "ideographicspace": (0x3000, FULL, []),
    "block": (0x25A0, FULL, [(0, -128, 1024, 896)]),          # ■ wide: the whole cell
    "halfblock": (0x4E9C, FULL, [(0, -128, 512, 896)]),       # 亜: left half of the cell
    "hstroke": (0x4E00, FULL, [(0, 384, 1024, 448)]),         # 一: a one-pixel row
    "vstroke": (0xFF5C, FULL, [(448, -128, 512, 896)]),       # ｜: a one-pixel column
    "middledot": (0x30FB, FULL, [(384, 256, 640, 512)]),      # ・
    "longvowel": (0x30FC, FULL, [(64, 320, 960, 448)]),       # ー
    "longvowel.vert": (None, FULL, [(448, -64, 576, 832)]),
    "comma": (0x3001, FULL, [(64, -128, 320, 128)]),          # 、
    "comma.vert": (None, FULL, [(640, 576, 896, 832)]),
    # ※: reaches above the ascent and left of the glyph origin, by amounts that are
    # not whole pixels
    "overhang": (0x203B, FULL, [(-96, 640, 224, 1000)]),
    # あ: a ring (a rectangle with a hole)
    "ring": (0x3042, FULL, [(128, 0, 896, 768), ("hole", 256, 128, 768, 640)]),
}

VERT_FEATURE = """
languagesystem DFLT dflt;
languagesystem kana dflt;
languagesystem hani dflt;
feature vert {
    sub comma by comma.vert;
    sub longvowel by longvowel.vert;
} vert;
"""


def rect_contours(pen, rects):
    for r in rects:
        if r[0] == "hole":
            _, x0, y0, x1, y1 = r
            pen.moveTo((x0, y0))  # counter-clockwise: a hole
            pen.lineTo((x1, y0))
            pen.lineTo((x1, y1))
            pen.lineTo((x0, y1))
        else:
            x0, y0, x1, y1 = r
            pen.moveTo((x0, y0))  # clockwise: filled
            pen.lineTo((x0, y1))
            pen.lineTo((x1, y1))
            pen.lineTo((x1, y0))
        pen.closePath()


def build(path, family, ja_family=None, panose_proportion=9, post_fixed=0,
          codepage1=(1 << 0) | (1 << 17), cff=False, glyph_overrides=None, proportional=False):
    glyphs = dict(GLYPHS)
    if glyph_overrides:
        glyphs.update(glyph_overrides)
    order = list(glyphs)
    fb = FontBuilder(UPEM, isTTF=not cff)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: name for name, (cp, _, _) in glyphs.items() if cp is not None})
    advances = {}
    for name, (cp, adv, _) in glyphs.items():
        # The proportional variant narrows every full-width glyph but the block.
        if proportional and adv == FULL and name not in ("block", ".notdef"):
            adv = 768
        advances[name] = adv
    if cff:
        charstrings = {}
        for name, (_, _, rects) in glyphs.items():
            pen = T2CharStringPen(advances[name], None)
            rect_contours(pen, rects)
            charstrings[name] = pen.getCharString()
        fb.setupCFF(family, {"FullName": family}, charstrings, {})
        lsb = {}
        for name, (_, _, rects) in glyphs.items():
            xs = [r[-4] for r in rects]
            lsb[name] = min(xs) if xs else 0
    else:
        ttglyphs = {}
        for name, (_, _, rects) in glyphs.items():
            pen = TTGlyphPen(None)
            rect_contours(pen, rects)
            ttglyphs[name] = pen.glyph()
        fb.setupGlyf(ttglyphs)
        lsb = {name: ttglyphs[name].xMin if ttglyphs[name].numberOfContours else 0 for name in order}
    fb.setupHorizontalMetrics({name: (advances[name], lsb[name]) for name in order})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    names = {"familyName": family, "styleName": "Regular"}
    if ja_family:
        names = {"familyName": {"en": family, "ja": ja_family}, "styleName": "Regular"}
    fb.setupNameTable(names, mac=False)
    panose = Panose()
    for field in ("bFamilyType", "bSerifStyle", "bWeight", "bProportion", "bContrast",
                  "bStrokeVariation", "bArmStyle", "bLetterForm", "bMidline", "bXHeight"):
        setattr(panose, field, 0)
    panose.bFamilyType = 2
    panose.bProportion = panose_proportion
    fb.setupOS2(
        panose=panose,
        sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
        usWinAscent=ASCENT, usWinDescent=DESCENT,
        xAvgCharWidth=HALF,
        ulCodePageRange1=codepage1, ulCodePageRange2=0,
        achVendID="ZELK", fsType=0, version=3,
    )
    fb.setupPost(isFixedPitch=post_fixed)
    addOpenTypeFeaturesFromString(fb.font, VERT_FEATURE)
    fb.save(path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_fonts.py OUTPUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    build(os.path.join(out, "zelk-test-mono.ttf"), "ZelkTestMono", "ゼルク等幅")
    build(os.path.join(out, "zelk-test-gothic.ttf"), "ZelkTestGothic", "ゼルクゴシック",
          panose_proportion=0, post_fixed=1,
          glyph_overrides={"middledot": (0x30FB, FULL, [(0, -128, 1024, 896)]),
                           "halfblock": (0x4E9C, FULL, [(0, -128, 1024, 896)])})
    build(os.path.join(out, "zelk-test-prop.ttf"), "ZelkTestProp", "ゼルクＰ等幅",
          panose_proportion=3, post_fixed=0, proportional=True)
    build(os.path.join(out, "zelk-test-latin.ttf"), "ZelkTestLatin", codepage1=1 << 0)
    build(os.path.join(out, "zelk-test-at.ttf"), "@ZelkTestAt")
    build(os.path.join(out, "zelk-test-cff.otf"), "ZelkTestCff", cff=True)


if __name__ == "__main__":
    main()
