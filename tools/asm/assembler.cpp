// The assembler: one item per statement, a pool of string literals after the code, and
// operand widths grown until every operand fits its layout.
#include "asm/assembler.h"
#include "asm/instruction_forms.h"

#include "vm/commands.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace zelk::assembly {
namespace {

// A parsed operand. A String operand is replaced by a Symbol naming its pool entry before layout.
struct Operand {
    enum Kind { None, Number, Symbol, String } kind = None;
    int64_t number = 0;
    std::string symbol;
    std::string string;  // template bytes (cp932)
};

// One statement in output order. A selectable item is an opcode plus width operand bytes, with the
// width settled in layout. Any other item emits bytes as they are.
struct Item {
    int line = 0;
    bool selectable = false;  // a width-selectable instruction
    Family family = Family::Push;
    int forcedWidth = -1;     // -1 auto
    int width = 0;            // current width
    Operand operand;
    std::vector<uint8_t> bytes;  // fixed items
    std::vector<std::string> labels;  // labels defined at this item

    // Width 0 (the .s form) still takes one byte for the opcode.
    size_t size() const { return selectable ? 1 + static_cast<size_t>(width) : bytes.size(); }
};

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// A literal as the byte code stores it: 16-bit length, then the bytes.
std::vector<uint8_t> lengthPrefixed(const std::string& s) {
    std::vector<uint8_t> out;
    out.reserve(s.size() + 2);
    // The length is stored low byte first. Every caller passes a string already limited to 65535
    // bytes by parseOperand.
    out.push_back(static_cast<uint8_t>(s.size()));
    out.push_back(static_cast<uint8_t>(s.size() >> 8));
    for (char c : s) out.push_back(static_cast<uint8_t>(c));
    return out;
}

bool isSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@'; }
bool isSymbolChar(char c) { return isSymbolStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// Strips a comment (';' outside a string).
std::string stripComment(std::string_view line) {
    // Inside a string, a backslash skips the next character, so \" does not end the string and a
    // ';' inside quotes is kept.
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ';') {
            return std::string(line.substr(0, i));
        }
    }
    return std::string(line);
}

// Base 0 accepts 0x hex and leading-zero octal. The sign is handled here, so "-0x10" gives -16. A
// digit must follow any sign, and trailing characters make the whole text fail.
std::optional<int64_t> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* s = text.c_str();
    bool neg = false;
    if (*s == '-' || *s == '+') {
        neg = *s == '-';
        ++s;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s))) return std::nullopt;
    char* end;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 0);
    if (*end || errno) return std::nullopt;
    return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

class Assembler {
public:
    // Every line is parsed into items first. Then the literal pool is appended, and layout and
    // emit run only if no error was recorded, because both rely on every symbol resolving.
    AssemblyResult run(std::string_view source) {
        int lineNo = 0;
        size_t pos = 0;
        // Using <= means text after the last newline, or an empty final line, still counts as a
        // line.
        while (pos <= source.size()) {
            size_t nl = source.find('\n', pos);
            if (nl == std::string_view::npos) nl = source.size();
            ++lineNo;
            parseLine(std::string(source.substr(pos, nl - pos)), lineNo);
            pos = nl + 1;
        }
        // Labels at the very end of the source name the offset after the code.
        placeLiteralPool();
        // placeLiteralPool has already attached pending labels to the first pool entry, which
        // starts at the end of the code. An empty item is added only when no literal took them.
        if (!pendingLabels_.empty()) {
            Item end;
            end.line = lineNo;
            end.labels = std::move(pendingLabels_);
            items_.push_back(std::move(end));
        }
        if (result_.errors.empty()) layout();
        if (result_.errors.empty()) emit();
        return std::move(result_);
    }

private:
    void error(int line, const std::string& message) {
        result_.errors.push_back("line " + std::to_string(line) + ": " + message);
    }

    // Labels defined since the last statement name this item's offset, so a label on its own line
    // refers to the next statement.
    void addItem(Item item) {
        item.labels = std::move(pendingLabels_);
        pendingLabels_.clear();
        items_.push_back(std::move(item));
    }

    // Labels and equates share one namespace. A label's value stays 0 until layout places it.
    void defineLabel(const std::string& name, int line) {
        if (labels_.count(name) || equates_.count(name)) {
            error(line, "'" + name + "' is defined twice");
            return;
        }
        labels_[name] = 0;
        pendingLabels_.push_back(name);
    }

    // The operand is tried as a quoted string, then as a number, then as a symbol; anything else
    // is an error.
    bool parseOperand(const std::string& text, Operand& out, int line) {
        if (text.empty()) {
            out.kind = Operand::None;
            return true;
        }
        if (text.front() == '"') {
            if (text.size() < 2 || text.back() != '"') {
                error(line, "unterminated string");
                return false;
            }
            std::string err;
            if (!parseStringLiteral(std::string_view(text).substr(1, text.size() - 2), out.string, err)) {
                error(line, err);
                return false;
            }
            if (out.string.size() > 0xFFFF) {
                error(line, "string longer than 65535 bytes");
                return false;
            }
            out.kind = Operand::String;
            return true;
        }
        if (auto n = parseNumber(text)) {
            out.kind = Operand::Number;
            out.number = *n;
            return true;
        }
        if (isSymbolStart(text[0])) {
            for (char c : text)
                if (!isSymbolChar(c)) {
                    error(line, "bad operand '" + text + "'");
                    return false;
                }
            out.kind = Operand::Symbol;
            out.symbol = text;
            return true;
        }
        error(line, "bad operand '" + text + "'");
        return false;
    }

    // Splits "mnemonic.suffix rest".
    static void splitStatement(const std::string& s, std::string& mnemonic, std::string& rest) {
        size_t i = 0;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        mnemonic = s.substr(0, i);
        rest = trim(std::string_view(s).substr(i));
    }

    // Returns the operand size in bytes. "s" returns 0, the short form with no operand bytes, and
    // -2 marks an unknown suffix because -1 already means automatic.
    static int parseWidthSuffix(const std::string& suffix) {
        if (suffix == "8") return 1;
        if (suffix == "16") return 2;
        if (suffix == "32") return 4;
        if (suffix == "s") return 0;
        return -2;
    }

    void parseLine(std::string text, int line) {
        text = trim(stripComment(text));
        // Label definitions "name:" (several may precede a statement).
        while (!text.empty() && isSymbolStart(text[0])) {
            size_t i = 0;
            while (i < text.size() && isSymbolChar(text[i])) ++i;
            if (i < text.size() && text[i] == ':') {
                defineLabel(text.substr(0, i), line);
                text = trim(std::string_view(text).substr(i + 1));
            } else {
                break;
            }
        }
        if (text.empty()) return;
        std::string mnemonic, rest;
        splitStatement(text, mnemonic, rest);
        // text is not empty here, so mnemonic has at least one character.
        if (mnemonic[0] == '.') {
            directive(mnemonic, rest, line);
            return;
        }
        std::string base = mnemonic, suffix;
        size_t dot = mnemonic.find('.');
        if (dot != std::string::npos) {
            base = mnemonic.substr(0, dot);
            suffix = mnemonic.substr(dot + 1);
        }
        static const std::map<std::string, Family> families = {
            {"push", Family::Push}, {"pushs", Family::PushString}, {"pushl", Family::PushLabel},
            {"var", Family::Var},   {"cmd", Family::Cmd},          {"call", Family::Call},
        };
        if (auto f = families.find(base); f != families.end()) {
            Item item;
            item.line = line;
            item.selectable = true;
            item.family = f->second;
            if (!suffix.empty()) {
                item.forcedWidth = parseWidthSuffix(suffix);
                // Only push and cmd have the short form.
                if (item.forcedWidth == -2 ||
                    (item.forcedWidth == 0 && item.family != Family::Push && item.family != Family::Cmd)) {
                    error(line, "unknown width '." + suffix + "'");
                    return;
                }
            }
            if (!parseOperand(rest, item.operand, line)) return;
            if (item.operand.kind == Operand::None) {
                error(line, base + " needs an operand");
                return;
            }
            // push with a string operand is turned into pushs, whose operand is the literal's pool
            // offset.
            if (item.family == Family::Push && item.operand.kind == Operand::String)
                item.family = Family::PushString;
            // A command name is turned into its number now. An equate name stays a symbol and is
            // resolved in layout.
            if (item.family == Family::Cmd && item.operand.kind == Operand::Symbol) {
                const CommandInfo* info = findCommand(item.operand.symbol);
                if (!info && !equates_.count(item.operand.symbol)) {
                    error(line, "unknown command '" + item.operand.symbol + "'");
                    return;
                }
                if (info) {
                    item.operand.kind = Operand::Number;
                    item.operand.number = info->number;
                }
            }
            if (item.operand.kind == Operand::String && item.family != Family::PushString) {
                error(line, base + " does not take a string");
                return;
            }
            // items_.size() is the index this item gets from addItem just below.
            if (item.operand.kind == Operand::String) literalUsers_.push_back(items_.size());
            addItem(std::move(item));
            return;
        }
        if (!suffix.empty()) {
            error(line, "'" + mnemonic + "' takes no width");
            return;
        }
        if (base == "pushf") {
            float f;
            // "bits:" sets the exact 32-bit pattern of the float; otherwise the text is parsed as
            // a real number. Either way the item is the fixed opcode 0x01 followed by the four
            // bytes, low byte first.
            if (rest.rfind("bits:", 0) == 0) {
                auto n = parseNumber(rest.substr(5));
                if (!n) {
                    error(line, "pushf bits: needs a number");
                    return;
                }
                uint32_t bits = static_cast<uint32_t>(*n);
                std::memcpy(&f, &bits, 4);
            } else {
                char* end;
                f = std::strtof(rest.c_str(), &end);
                if (rest.empty() || *end) {
                    error(line, "pushf needs a real number");
                    return;
                }
            }
            Item item;
            item.line = line;
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            item.bytes = {0x01, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            addItem(std::move(item));
            return;
        }
        if (base == "void") {
            Item item;
            item.line = line;
            item.bytes = {0x08};
            addItem(std::move(item));
            return;
        }
        if (const OperatorInfo* op = findOperator(base)) {
            Item item;
            item.line = line;
            item.bytes = {op->opcode};
            addItem(std::move(item));
            return;
        }
        // A bare command name becomes a cmd item with that command's number. Its arguments must
        // already be pushed.
        if (const CommandInfo* info = findCommand(base)) {
            if (!rest.empty()) {
                error(line, "command '" + base + "' takes no operand (push its arguments first)");
                return;
            }
            Item item;
            item.line = line;
            item.selectable = true;
            item.family = Family::Cmd;
            item.operand.kind = Operand::Number;
            item.operand.number = info->number;
            addItem(std::move(item));
            return;
        }
        error(line, "unknown instruction '" + mnemonic + "'");
    }

    void directive(const std::string& name, const std::string& rest, int line) {
        if (name == ".byte") {
            Item item;
            item.line = line;
            size_t pos = 0;
            while (pos <= rest.size()) {
                size_t comma = rest.find(',', pos);
                if (comma == std::string::npos) comma = rest.size();
                auto n = parseNumber(trim(std::string_view(rest).substr(pos, comma - pos)));
                // Values from -128 to 255 are accepted, and negatives are stored in two's
                // complement, so -1 becomes 0xFF. An empty operand list fails because parseNumber
                // rejects empty text.
                if (!n || *n < -128 || *n > 255) {
                    error(line, ".byte needs numbers 0-255");
                    return;
                }
                item.bytes.push_back(static_cast<uint8_t>(*n));
                pos = comma + 1;
            }
            addItem(std::move(item));
        } else if (name == ".string") {
            Operand op;
            if (!parseOperand(rest, op, line)) return;
            if (op.kind != Operand::String) {
                error(line, ".string needs a quoted string");
                return;
            }
            Item item;
            item.line = line;
            item.bytes = lengthPrefixed(op.string);
            addItem(std::move(item));
        } else if (name == ".equ") {
            std::string symbol, value;
            splitStatement(rest, symbol, value);
            auto n = parseNumber(value);
            if (symbol.empty() || !isSymbolStart(symbol[0]) || !n) {
                error(line, ".equ needs a name and a number");
                return;
            }
            if (labels_.count(symbol) || equates_.count(symbol)) {
                error(line, "'" + symbol + "' is defined twice");
                return;
            }
            // An equate's value is fixed at once, unlike a label's.
            equates_[symbol] = *n;
        } else {
            error(line, "unknown directive '" + name + "'");
        }
    }

    // String literals of push instructions go after the code, each once.
    void placeLiteralPool() {
        // Identical literals share one entry, labelled $str1, $str2 and so on in order of first
        // use. Each entry carries the line of its first user. Each user is then rewritten to name
        // its entry, so layout resolves it like any other label.
        std::map<std::string, std::string> pool;  // bytes -> label
        std::vector<std::pair<size_t, std::string>> uses;  // user item -> literal label
        for (size_t index : literalUsers_) {
            const std::string bytes = items_[index].operand.string;
            auto [it, inserted] = pool.try_emplace(bytes, "");
            if (inserted) {
                it->second = "$str" + std::to_string(pool.size());
                Item data;
                data.line = items_[index].line;
                data.bytes = lengthPrefixed(bytes);
                labels_[it->second] = 0;
                pendingLabels_.push_back(it->second);
                addItem(std::move(data));
            }
            uses.emplace_back(index, it->second);
        }
        for (auto& [index, label] : uses) {
            items_[index].operand.kind = Operand::Symbol;
            items_[index].operand.symbol = label;
        }
    }

    std::optional<int64_t> valueOf(const Item& item) {
        switch (item.operand.kind) {
        case Operand::Number: return item.operand.number;
        case Operand::Symbol: {
            // Equates are looked up first, though defineLabel and .equ stop a name from being
            // both.
            if (auto e = equates_.find(item.operand.symbol); e != equates_.end()) return e->second;
            if (auto l = labels_.find(item.operand.symbol); l != labels_.end()) return l->second;
            return std::nullopt;
        }
        default: return std::nullopt;
        }
    }

    // Layout sets starting widths, then repeats placing labels and widening until nothing changes.
    // Forced widths are never widened, so they are checked at the end.
    void layout() {
        for (Item& item : items_) {
            if (!item.selectable) continue;
            if (item.operand.kind == Operand::Symbol && !valueOf(item)) {
                error(item.line, "undefined symbol '" + item.operand.symbol + "'");
                continue;
            }
            // A symbol starts at 1 byte because label offsets are not known yet, and the loop
            // below widens it as needed.
            item.width = item.forcedWidth >= 0 ? item.forcedWidth : (item.operand.kind == Operand::Number ? autoWidth(item.family, item.operand.number) : 1);
        }
        if (!result_.errors.empty()) return;
        // Widths only grow, so this ends; each round places labels and widens what
        // no longer fits.
        for (bool changed = true; changed;) {
            changed = false;
            int64_t offset = 0;
            for (Item& item : items_) {
                for (const auto& l : item.labels) labels_[l] = offset;
                offset += static_cast<int64_t>(item.size());
            }
            for (Item& item : items_) {
                if (!item.selectable || item.forcedWidth >= 0) continue;
                // valueOf cannot be empty here, since undefined symbols stopped layout above.
                int want = autoWidth(item.family, *valueOf(item));
                if (want > item.width) {
                    item.width = want;
                    changed = true;
                }
            }
        }
        for (Item& item : items_) {
            if (!item.selectable) continue;
            int64_t v = *valueOf(item);
            // The short form has its own range check; other widths must hold the value in that
            // many bytes.
            bool fits = item.width == 0 ? shortFormFits(item.family, v) : widthFits(item.width, v);
            if (!fits) error(item.line, "operand " + std::to_string(v) + " does not fit the chosen width");
        }
    }

    void emit() {
        auto& out = result_.code;
        for (const Item& item : items_) {
            if (!item.selectable) {
                out.insert(out.end(), item.bytes.begin(), item.bytes.end());
                continue;
            }
            int64_t v = *valueOf(item);
            // The opcode depends on the family, the width and the value. The operand bytes that
            // follow are the low width bytes of the value as 32 bits, low byte first.
            out.push_back(opcodeFor(item.family, item.width, v));
            uint32_t u = static_cast<uint32_t>(v);
            for (int i = 0; i < item.width; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
        }
    }

    std::vector<Item> items_;
    // Labels defined and not yet attached to an item.
    std::vector<std::string> pendingLabels_;
    std::map<std::string, int64_t> labels_;
    std::map<std::string, int64_t> equates_;
    // Indexes into items_ of the push instructions that use string literals.
    std::vector<size_t> literalUsers_;
    AssemblyResult result_;
};

} // namespace

// A new Assembler is used for each call because it builds up items, symbols and errors as it runs.
AssemblyResult assemble(std::string_view source) { return Assembler().run(source); }

} // namespace zelk::assembly
