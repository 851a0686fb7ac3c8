// Built-in functions: numbers, random numbers, byte strings, typed characters, the input
// method, colours and the font name.
#include "vm/builtins.h"

#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>

namespace zelk {
namespace {

// A null value, or one without string data, reads as the empty text.
std::string_view textOf(const Value* v) { return v && v->s ? v->s->text() : std::string_view{}; }
// Only the kind is checked; s may still be null, which textOf and the callers handle.
bool isString(const Value* v) { return v && v->kind == kString; }

// Real results are computed in double precision and rounded to single.
void pushDouble(Runtime& rt, ScriptTask& task, double d) { pushReal(rt, task, static_cast<float>(d)); }

// x86 conversion of an out-of-range or NaN double to a 32-bit integer.
int32_t toInt32(double d) {
    // The negated comparison also catches NaN, because every comparison with NaN is false; 3e9 and
    // NaN both give INT32_MIN, while 2147483647.9 truncates to 2147483647.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

void cmdAbs(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    // Negation goes through unsigned, so abs of INT32_MIN wraps back to INT32_MIN instead of
    // overflowing a signed value.
    if (v && v->kind == kInt)
        pushInt(rt, task, v->i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v->i)) : v->i);
    else if (v && v->kind == kReal)
        pushReal(rt, task, std::fabs(v->f));
    else
        scriptError(rt, task, sj("引数が数値ではありません"), "abs");
    // The argument taken by ngetvar is released on every path, including after an error.
    releaseValue(rt, v);
}

void cmdSgn(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    if (v && v->kind == kInt)
        pushInt(rt, task, v->i > 0 ? 1 : v->i < 0 ? -1 : 0);
    else if (v && v->kind == kReal)
        pushReal(rt, task, v->f > 0 ? 1.0f : v->f < 0 ? -1.0f : 0.0f);
    else
        scriptError(rt, task, sj("引数が数値ではありません"), "sgn");
    releaseValue(rt, v);
}

// ceil(-2.1) gives -2 and floor(-2.1) gives -3; results that do not fit in 32 bits become
// INT32_MIN through toInt32.
void cmdCeil(Runtime& rt, ScriptTask& task) { pushInt(rt, task, toInt32(std::ceil(ngetreal(rt, task)))); }
void cmdFloor(Runtime& rt, ScriptTask& task) { pushInt(rt, task, toInt32(std::floor(ngetreal(rt, task)))); }
void cmdRound(Runtime& rt, ScriptTask& task) {
    // Halves always round upward: 2.5 gives 3 and -2.5 gives -2, unlike std::round, which gives
    // -3.
    pushInt(rt, task, toInt32(std::floor(static_cast<double>(ngetreal(rt, task)) + 0.5)));
}

// One handler per library function: the float argument is widened, F runs in double, and
// pushDouble rounds the result back to single.
template <double (*F)(double)>
void realFunction(Runtime& rt, ScriptTask& task) {
    pushDouble(rt, task, F(ngetreal(rt, task)));
}

void cmdAtan2(Runtime& rt, ScriptTask& task) {
    float x = ngetreal(rt, task);
    // x is read before y, but atan2 takes y first.
    float y = ngetreal(rt, task);
    pushDouble(rt, task, std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

void cmdPi(Runtime& rt, ScriptTask& task) {
    float x = ngetreal(rt, task);
    // The result is x times pi, with pi rounded to single precision before widening; pi(2) is
    // about 6.2831854.
    pushDouble(rt, task, static_cast<double>(x) * static_cast<double>(3.1415927f));
}

// The seed is stored as its 32-bit pattern, so negative seeds wrap.
void cmdSrnd(Runtime& rt, ScriptTask& task) { rt.randomState = static_cast<uint32_t>(ngetint(rt, task)); }

void cmdRndf(Runtime& rt, ScriptTask& task) {
    float x = ngetreal(rt, task);
    // The next random number is scaled by x / 32768; a draw of 16384 with x of 10 gives 5.0.
    pushDouble(rt, task, static_cast<double>(rt.nextRandom()) * static_cast<double>(x) / 32768.0);
}

void cmdRnd(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    if (!v || v->kind != kInt) {
        scriptError(rt, task, sj("引数が整数になっていません"), "rnd");
    } else if (v->i <= 0) {
        pushInt(rt, task, 0);
    } else {
        int32_t high = rt.nextRandom();
        int32_t low = rt.nextRandom();
        // Two draws are combined as high * 32768 + low before the modulo; a high of 1 and a low of
        // 5 give 32773, so rnd(100) returns 73.
        pushInt(rt, task, ((high << 15) + low) % v->i);
    }
    releaseValue(rt, v);
}

void cmdAsc(Runtime& rt, ScriptTask& task) {
    // The position is read before the string.
    int32_t position = ngetint(rt, task);
    Value* v = ngetvar(rt, task);
    if (!isString(v)) {
        scriptError(rt, task, sj("引数が文字列になっていません"), "asc");
    } else {
        // Outside the string's block there is no byte: 0.
        int32_t length = v->s ? v->s->length : 0;
        // A position of 5 on a 3-byte string gives 0; otherwise the byte is returned as unsigned,
        // from 0 to 255.
        pushInt(rt, task,
                position >= 0 && position < length ? static_cast<uint8_t>(v->s->data[position]) : 0);
    }
    releaseValue(rt, v);
}

void cmdMid(Runtime& rt, ScriptTask& task) {
    int32_t byte = ngetint(rt, task);
    int32_t position = ngetint(rt, task);
    Slot* slot = popTargetSlot(rt, task);
    // mid changes the target slot's string in place, one byte at a time; a missing or non-string
    // slot is an error.
    if (!slot || !*slot || (*slot)->kind != kString || !(*slot)->s) {
        scriptError(rt, task, sj("書き込みデータが文字列でないです"), "mid");
        return;
    }
    StringData* s = (*slot)->s;
    // The position must lie inside the existing block, because mid never grows the string; a
    // length of 4 allows positions 0 to 3.
    if (position < 0 || position >= s->length) {
        scriptError(rt, task, sj("書き込み文字列の長さが足りません"), "mid");
        return;
    }
    // Only the low 8 bits are stored, so 0x141 writes 0x41.
    s->data[position] = static_cast<char>(byte & 0xFF);
}

void cmdNear(Runtime& rt, ScriptTask& task) {
    int32_t h = ngetint(rt, task), w = ngetint(rt, task);
    int32_t y2 = ngetint(rt, task), x2 = ngetint(rt, task);
    int32_t y1 = ngetint(rt, task), x1 = ngetint(rt, task);
    // The differences are taken in 64 bits so that extreme coordinates cannot overflow. The result
    // is 1 only when both distances are strictly below w and h, so x1 = 0, x2 = 3 and w = 3 give
    // 0.
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
    pushInt(rt, task, dx < w && dy < h ? 1 : 0);
}

void cmdPow(Runtime& rt, ScriptTask& task) {
    // The exponent is read before the base.
    float exponent = ngetreal(rt, task);
    float base = ngetreal(rt, task);
    pushDouble(rt, task, std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

void cmdStrlen(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    if (!isString(v))
        scriptError(rt, task, sj("引数が文字列になっていません"), "strlen");
    else
        pushInt(rt, task, static_cast<int32_t>(textOf(v).size()));
    releaseValue(rt, v);
}

// lefts and rights: the part before or after a byte position or a pattern.
void leftOrRight(Runtime& rt, ScriptTask& task, bool left, const char* label) {
    Value* position = ngetvar(rt, task);
    Value* string = ngetvar(rt, task);
    if (!isString(string)) {
        scriptError(rt, task, sj("書き込みデータが文字列でないです"), label);
    } else {
        std::string_view text = textOf(string);
        const int64_t L = static_cast<int64_t>(text.size());
        if (position && position->kind == kInt) {
            // With lefts, n >= 0 keeps the first min(n, L) bytes and a negative n drops -n bytes
            // from the end, so "abcdef" with -2 gives "abcd". With rights, n >= 0 keeps the last
            // min(n, L) bytes and a negative n drops the first -n, so "abcdef" with -2 gives
            // "cdef".
            int64_t n = position->i;
            if (left)
                pushString(rt, task, text.substr(0, static_cast<size_t>(n >= 0 ? std::min(n, L) : std::max(L + n, int64_t(0)))));
            else if (n >= 0)
                pushString(rt, task, text.substr(static_cast<size_t>(L - std::min(n, L))));
            else
                pushString(rt, task, text.substr(static_cast<size_t>(std::min(-n, L))));
        } else if (position && position->kind == kString) {
            std::string_view pattern = textOf(position);
            // A string position splits at the first byte match of the pattern and leaves the
            // pattern out: "key=value" with "=" gives "key" or "value". An empty pattern matches
            // at 0. When there is no match, the result is the integer 0, not a string.
            size_t at = text.find(pattern);
            if (at == std::string_view::npos)
                pushInt(rt, task, 0);
            else if (left)
                pushString(rt, task, text.substr(0, at));
            else
                pushString(rt, task, text.substr(at + pattern.size()));
        } else {
            // A position that is neither an integer nor a string is an error.
            scriptError(rt, task, sj("位置指定パラメータが異常です"), label);
        }
    }
    // Both arguments are released on every path, including after an error.
    releaseValue(rt, position);
    releaseValue(rt, string);
}

void cmdLefts(Runtime& rt, ScriptTask& task) { leftOrRight(rt, task, true, "lefts"); }
void cmdRights(Runtime& rt, ScriptTask& task) { leftOrRight(rt, task, false, "rights"); }

// Discards every queued typed character at once.
void cmdKeyclear(Runtime& rt, ScriptTask&) { rt.input.characterCount = 0; }

void cmdKeyget(Runtime& rt, ScriptTask& task) {
    InputState& in = rt.input;
    int32_t result = 0;
    // The oldest character is taken and the rest shift down one slot; an empty queue gives 0.
    if (in.characterCount > 0) {
        result = in.characters[0];
        std::memmove(in.characters.data(), in.characters.data() + 1,
                     static_cast<size_t>(in.characterCount - 1) * sizeof(uint16_t));
        --in.characterCount;
    }
    pushInt(rt, task, result);
}

void cmdChr(Runtime& rt, ScriptTask& task) {
    int32_t code = ngetint(rt, task);
    std::string s;
    // Any bit in 0xFF00 makes a two-byte character, high byte first: 0x82A0 gives the bytes 0x82
    // and 0xA0. Bits above 16 are ignored, and a code of 0 gives the empty string.
    if (code & 0xFF00) {
        s += static_cast<char>((code >> 8) & 0xFF);
        s += static_cast<char>(code & 0xFF);
    } else if (code != 0) {
        s += static_cast<char>(code & 0xFF);
    }
    // A code whose low byte is 0 keeps that NUL inside the block, as scripts wrote it.
    pushString(rt, task, s);
}

void cmdImepos(Runtime& rt, ScriptTask& task) {
    // y is read before x.
    int32_t y = ngetint(rt, task);
    int32_t x = ngetint(rt, task);
    rt.platform.ui->imeSetPosition(x, y);
}

void cmdImeoff(Runtime& rt, ScriptTask&) { rt.platform.ui->imeClose(); }
void cmdImeon(Runtime& rt, ScriptTask&) { rt.platform.ui->imeOpen(); }

void cmdRgb(Runtime& rt, ScriptTask& task) {
    // Each component is clamped to 0..255, so rgb(300, -5, 128) gives 0xFF0080; the last component
    // is read first.
    auto clamp = [](int32_t c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
    int32_t c3 = clamp(ngetint(rt, task));
    int32_t c2 = clamp(ngetint(rt, task));
    int32_t c1 = clamp(ngetint(rt, task));
    pushInt(rt, task, (c1 << 16) | (c2 << 8) | c3);
}

void cmdFnzero(Runtime& rt, ScriptTask& task) {
    // Consumes three integer arguments and always returns 0.
    for (int i = 0; i < 3; ++i) ngetint(rt, task);
    pushInt(rt, task, 0);
}

void cmdFnnop6(Runtime& rt, ScriptTask& task) {
    // Consumes six integer arguments and returns nothing.
    for (int i = 0; i < 6; ++i) ngetint(rt, task);
}

void cmdFnnop3(Runtime& rt, ScriptTask& task) {
    for (int i = 0; i < 3; ++i) ngetint(rt, task);
}

void cmdFontdialog(Runtime& rt, ScriptTask&) {
    // Without a font dialog hook, which attachText sets, the command does nothing.
    if (rt.showFontDialog) rt.showFontDialog(rt);
}

// Offset of the first occurrence of pattern in text that starts on a character
// boundary; -1 when there is none.
int32_t findOnCharacterBoundary(std::string_view text, std::string_view pattern) {
    size_t i = 0;
    while (i + pattern.size() <= text.size()) {
        if (text.compare(i, pattern.size(), pattern) == 0) return static_cast<int32_t>(i);
        // After a mismatch, the search steps over a whole CP932 character, so a match never starts
        // on the trail byte of a two-byte character.
        i += platform::isCp932Lead(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    return -1;
}

void cmdStrstr(Runtime& rt, ScriptTask& task) {
    Value* pattern = ngetvar(rt, task);
    Value* string = ngetvar(rt, task);
    // The pattern is read first, and both arguments must be strings.
    if (!isString(pattern) || !isString(string))
        scriptError(rt, task, sj("比較データが文字列でないです"), "strstr");
    else
        pushInt(rt, task, findOnCharacterBoundary(textOf(string), textOf(pattern)));
    releaseValue(rt, pattern);
    releaseValue(rt, string);
}

void cmdFindval(Runtime& rt, ScriptTask& task) {
    int32_t start = ngetint(rt, task);
    Value* value = ngetvar(rt, task);
    Variable* var = ngetbody(rt, task);
    // -2 means the variable is missing or has no elements, and -1 means no element matched.
    int32_t result = -2;
    if (var && var->dim0 > 0) {
        result = -1;
        // A negative start searches from the first element.
        for (int64_t i = std::max(start, 0); i < var->dim0 && i < var->slotCount; ++i) {
            Value* element = var->slots[i];
            if (element && valuesEqual(element, value)) {
                result = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // Only the compared value is released here.
    releaseValue(rt, value);
    pushInt(rt, task, result);
}

void cmdMids(Runtime& rt, ScriptTask& task) {
    int32_t count = ngetint(rt, task);
    int32_t start = ngetint(rt, task);
    Value* string = ngetvar(rt, task);
    if (!isString(string)) {
        scriptError(rt, task, sj("書き込みデータが文字列でないです"), "mids");
    } else {
        std::string_view text = textOf(string);
        int64_t L = static_cast<int64_t>(text.size());
        int64_t n = count;
        // The count is clipped to the bytes left after start, so "abcdef" from 4 with a count of
        // 10 gives "ef". A negative count, or a start past the end, leaves n negative and gives
        // the empty string.
        if (static_cast<int64_t>(start) + n > L) n = L - start;
        // A start outside the text gives the empty string.
        if (n >= 0 && start >= 0 && start <= L)
            pushString(rt, task, text.substr(static_cast<size_t>(start), static_cast<size_t>(n)));
        else
            pushString(rt, task, {});
    }
    releaseValue(rt, string);
}

void cmdAutofontsel(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task);
    if (!isString(v))
        scriptError(rt, task, sj("引数が文字列になっていません"), "autofontsel");
    else
        pushInt(rt, task, rt.selectFaceContaining ? rt.selectFaceContaining(rt, textOf(v)) : 0);
    releaseValue(rt, v);
}

// Pushes the environment's font name as it is.
void cmdFontname(Runtime& rt, ScriptTask& task) { pushString(rt, task, rt.env.fontName); }

} // namespace

// Binds each built-in function's command number to its handler; set ignores numbers outside the
// table.
void registerBuiltinFunctions(CommandTable& t) {
    t.set(Cmd::c_abs, cmdAbs);
    t.set(Cmd::c_sgn, cmdSgn);
    t.set(Cmd::c_ceil, cmdCeil);
    t.set(Cmd::c_floor, cmdFloor);
    t.set(Cmd::c_round, cmdRound);
    // Each library function gets its own instantiation of realFunction.
    t.set(Cmd::c_sqrt, realFunction<std::sqrt>);
    t.set(Cmd::c_sin, realFunction<std::sin>);
    t.set(Cmd::c_cos, realFunction<std::cos>);
    t.set(Cmd::c_tan, realFunction<std::tan>);
    t.set(Cmd::c_asin, realFunction<std::asin>);
    t.set(Cmd::c_acos, realFunction<std::acos>);
    t.set(Cmd::c_atan, realFunction<std::atan>);
    t.set(Cmd::c_atan2, cmdAtan2);
    t.set(Cmd::c_exp, realFunction<std::exp>);
    t.set(Cmd::c_log, realFunction<std::log>);
    t.set(Cmd::c_pi, cmdPi);
    t.set(Cmd::c_srnd, cmdSrnd);
    t.set(Cmd::c_rndf, cmdRndf);
    t.set(Cmd::c_rnd, cmdRnd);
    t.set(Cmd::c_asc, cmdAsc);
    t.set(Cmd::c_mid, cmdMid);
    t.set(Cmd::c_near, cmdNear);
    t.set(Cmd::c_pow, cmdPow);
    t.set(Cmd::c_strlen, cmdStrlen);
    t.set(Cmd::c_lefts, cmdLefts);
    t.set(Cmd::c_rights, cmdRights);
    t.set(Cmd::c_keyclear, cmdKeyclear);
    t.set(Cmd::c_keyget, cmdKeyget);
    t.set(Cmd::c_chr, cmdChr);
    t.set(Cmd::c_imepos, cmdImepos);
    t.set(Cmd::c_imeoff, cmdImeoff);
    t.set(Cmd::c_rgb, cmdRgb);
    t.set(Cmd::c_fnzero, cmdFnzero);
    t.set(Cmd::c_fnnop6, cmdFnnop6);
    t.set(Cmd::c_fnnop3, cmdFnnop3);
    t.set(Cmd::c_fontdialog, cmdFontdialog);
    t.set(Cmd::c_strstr, cmdStrstr);
    t.set(Cmd::c_findval, cmdFindval);
    t.set(Cmd::c_mids, cmdMids);
    t.set(Cmd::c_autofontsel, cmdAutofontsel);
    t.set(Cmd::c_imeon, cmdImeon);
    t.set(Cmd::c_fontname, cmdFontname);
}

} // namespace zelk
