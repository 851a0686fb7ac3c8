#include "vm/format.h"

#include "vm/interpreter.h"
#include "vm/messages.h"

#include <cstring>

namespace zelk {
namespace {

// Full-width cp932 codes of the single bytes: printable ASCII and half-width katakana.
constexpr uint16_t kFullWidth[256] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340,
    0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C,
    0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D,
    0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};

// Widths beyond this are cut: a formatted item never grows past 2047 bytes of padding.
constexpr int32_t kMaxWidth = 2047;

std::string pad(std::string text, int32_t width, char fill, bool signAware) {
    if (width < 0) width = 0;
    if (width > kMaxWidth) width = kMaxWidth;
    size_t w = static_cast<size_t>(width);
    if (text.size() >= w) return text;
    size_t n = w - text.size();
    if (fill == '0' && signAware && !text.empty() && (text[0] == '-' || text[0] == '+'))
        return text.substr(0, 1) + std::string(n, '0') + text.substr(1);
    return std::string(n, fill) + text;
}

} // namespace

uint16_t fullWidthCode(uint8_t c) { return kFullWidth[c]; }

std::string formatValue(const Value* v) {
    if (!v) return "(void)";
    switch (v->kind) {
    case kFree: return "(null)";
    case kVoid: return "(void)";
    case kInt: return format("%d", v->i);
    case kReal: return format("%f", static_cast<double>(v->f));
    case kString: return v->s ? std::string(v->s->text()) : std::string();
    case kVarRef: return format("(reg:%d)", v->i);
    case kLabel: return format("(lab:%d)", v->i);
    case kLabelDiff: return format("(off:%d)", v->i);
    default: return {};
    }
}

std::string formatValueWidth(const Value* v, int32_t width, int32_t fullWidth) {
    if (!v) return {};
    std::string text;
    bool numeric = true;
    switch (v->kind) {
    case kInt: text = format("%d", v->i); break;
    case kReal: text = format("%f", static_cast<double>(v->f)); break;
    case kString:
        text = v->s ? std::string(v->s->text()) : std::string();
        numeric = false;
        break;
    default: return {};
    }
    if (width < 0) {
        int64_t w = -static_cast<int64_t>(width);
        text = pad(std::move(text), static_cast<int32_t>(w > kMaxWidth ? kMaxWidth : w), '0', numeric);
    } else {
        text = pad(std::move(text), width, ' ', false);
    }
    if (fullWidth != 1) return text;
    std::string wide;
    wide.reserve(text.size() * 2);
    for (unsigned char c : text) {
        uint16_t code = kFullWidth[c];
        // A byte without a full-width form stays as it is rather than becoming a NUL.
        if (code == 0) {
            wide += static_cast<char>(c);
        } else {
            wide += static_cast<char>(code >> 8);
            wide += static_cast<char>(code & 0xFF);
        }
    }
    return wide;
}

namespace {

// Register named by four ASCII digits, or -1 when they are not digits.
int parseRegister(const uint8_t* d) {
    int reg = 0;
    for (int k = 0; k < 4; ++k) {
        if (d[k] < '0' || d[k] > '9') return -1;
        reg = reg * 10 + (d[k] - '0');
    }
    return reg;
}

// Slot 0 of the register's variable (task first, then global), nullptr when there is
// no variable; *exists tells the two cases of an empty result apart.
const Value* firstElement(Runtime& rt, ScriptTask& task, int reg, bool* exists) {
    *exists = false;
    if (reg < 0 || reg >= kRegisterCount) return nullptr;
    Variable* var = task.vars.find(reg);
    if (!var) var = rt.globals.find(reg);
    if (!var || var->slotCount == 0) return nullptr;
    *exists = true;
    return var->slots[0];
}

int32_t readLe32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

namespace {

// Appends an item of the expansion.  The text being built is script data too: it may
// not grow past what the memory budget has left (MemoryRefused).
void appendItem(Runtime& rt, std::string& out, std::string_view item) {
    rt.memory.require(uint64_t{out.size()} + item.size());
    out += item;
}

// The text of a Value for a template; a string's bytes are not copied first.
void appendValueText(Runtime& rt, std::string& out, const Value* v) {
    if (v && v->kind == kString)
        appendItem(rt, out, v->s ? v->s->text() : std::string_view{});
    else
        appendItem(rt, out, formatValue(v));
}

} // namespace

std::string expandTemplate(Runtime& rt, ScriptTask& task, const uint8_t* bytes, size_t length) {
    std::string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        uint8_t b = bytes[i];
        if (b == 0x07 && i + 5 <= length) {
            int reg = parseRegister(bytes + i + 1);
            bool exists;
            const Value* v = firstElement(rt, task, reg, &exists);
            if (v)
                appendValueText(rt, out, v);
            else if (exists)
                out += format("[no initialize reg - %d]", reg);
            i += 5;
        } else if (b == 0x08 && i + 17 <= length) {
            int32_t w = readLe32(bytes + i + 1);
            int32_t f = readLe32(bytes + i + 9);
            int reg = parseRegister(bytes + i + 13);
            bool exists;
            if (const Value* v = firstElement(rt, task, reg, &exists))
                appendItem(rt, out, formatValueWidth(v, w, f));
            i += 17;
        } else if (b == 0x09) {
            Value* v = ngetvar(rt, task, true);
            appendValueText(rt, out, v);
            releaseValue(rt, v);
            i += 1;
        } else if (b == 0x0A && i + 13 <= length) {
            int32_t w = readLe32(bytes + i + 1);
            int32_t f = readLe32(bytes + i + 9);
            Value* v = ngetvar(rt, task, true);
            appendItem(rt, out, formatValueWidth(v, w, f));
            releaseValue(rt, v);
            i += 13;
        } else {
            // Any other byte, and an escape cut off by the end of the literal, is text.
            out += static_cast<char>(b);
            i += 1;
        }
    }
    return out;
}

Value* makeTemplateString(Runtime& rt, ScriptTask& task, const uint8_t* bytes, size_t length) {
    return makeString(rt, expandTemplate(rt, task, bytes, length));
}

} // namespace zelk
