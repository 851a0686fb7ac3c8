// zelk-tool save: save-data files and the variable records in them, for players and
// translators who inspect or repair saves.
//
//   zelk-tool save decode FILE [-o OUT]   save-data file -> the plain bytes
//   zelk-tool save encode FILE [-o OUT]   plain bytes -> save-data file
//   zelk-tool save dump FILE [--plain|--encoded]
//       Reads FILE (decoded first when it is a save-data file, unless told) as a
//       sequence of variable records and prints each one: its shape, then every
//       element's kind and value, strings converted to UTF-8 with \0, \n, \xHH escapes.
// Without -o the output goes to standard output.
#include "tool_registry.h"

#include "files/save_data.h"
#include "files/variable_records.h"
#include "platform/text_codec.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelk::tool {
namespace {

using Bytes = std::vector<uint8_t>;

// Fails when the file cannot be opened or the stream reports a hard read error; reaching the end
// of the file is expected.
bool readFile(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// An empty path means standard output, and success there needs every byte written.
bool writeOutput(const std::string& path, const Bytes& bytes) {
    if (path.empty()) return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Called only for failed decodes. Every status other than Corrupt gets the second message.
const char* decodeProblem(files::DecodeStatus status) {
    return status == files::DecodeStatus::Corrupt ? "the data is garbled (a position lies outside the data)"
                                                  : "not save data (too short, or a data length of 0)";
}

// A cp932 string for the terminal: UTF-8, with control bytes, quotes and backslashes
// escaped (a double-byte character is kept whole, even when its second byte is 0x5C).
std::string quoted(std::span<const uint8_t> bytes) {
    // run collects bytes that pass through unescaped and converts them together. Each escape
    // flushes run first, so the output keeps the input order.
    std::string out = "\"", run;
    auto flush = [&] {
        out += platform::cp932ToUtf8(run);
        run.clear();
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t c = bytes[i];
        // A lead byte takes the next byte with it unexamined. So 0x95 0x5C stays one character
        // instead of escaping its 0x5C as a backslash. A lead byte in the last position falls
        // through to the tests below.
        if (platform::isCp932Lead(c) && i + 1 < bytes.size()) {
            run += static_cast<char>(c);
            run += static_cast<char>(bytes[++i]);
        } else if (c >= 0x20 && c != 0x7F && c != '"' && c != '\\') {
            run += static_cast<char>(c);
        } else {
            flush();
            // The longest escape, "\xHH", needs 5 bytes including the terminator, so 8 is enough.
            char escape[8];
            if (c == 0) std::strcpy(escape, "\\0");
            else if (c == '\n') std::strcpy(escape, "\\n");
            else if (c == '\r') std::strcpy(escape, "\\r");
            else if (c == '\t') std::strcpy(escape, "\\t");
            else if (c == '"' || c == '\\') std::snprintf(escape, sizeof escape, "\\%c", c);
            else std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    flush();
    return out + "\"";
}

// Turns one element into text by its kind number; a kind outside 0 to 8 (other than -1) is shown
// as its number.
std::string describe(const files::RecordElement& e) {
    char text[64];
    switch (e.kind) {
    case -1: return "no value";
    case 0: return "void";
    case 1: std::snprintf(text, sizeof text, "int %" PRId32, e.number); return text;
    // Kind 2 stores the float's bits in number, so they are copied rather than converted. %.9g
    // prints enough digits to recover a float exactly.
    case 2: {
        float f;
        std::memcpy(&f, &e.number, 4);
        std::snprintf(text, sizeof text, "real %.9g", static_cast<double>(f));
        return text;
    }
    case 3: return "string, " + std::to_string(e.bytes.size()) + " bytes: " + quoted(e.bytes);
    case 4: std::snprintf(text, sizeof text, "variable reference #%" PRId32, e.number); return text;
    case 5: return "reference";
    case 6: std::snprintf(text, sizeof text, "label %" PRId32, e.number); return text;
    case 7: return "constant string";
    case 8: std::snprintf(text, sizeof text, "label difference %" PRId32, e.number); return text;
    default: std::snprintf(text, sizeof text, "kind %" PRId32, e.kind); return text;
    }
}

// readRecord calls begin once per record and then element for each element. The saved shape
// decides how indices are printed.
class Printer final : public files::RecordSink {
  public:
    bool begin(const files::RecordShape& shape) override {
        shape_ = shape;
        // d0 of 0 means a scalar, a positive d0 is an array length, and a negative d0 means two
        // dimensions of -d0 by d1.
        if (shape.d0 == 0) std::printf("scalar\n");
        else if (shape.d0 > 0) std::printf("array of %" PRId32 "\n", shape.d0);
        else std::printf("two-dimensional array, %lld x %" PRId32 "\n", -static_cast<long long>(shape.d0), shape.d1);
        return true;
    }
    bool element(uint32_t index, const files::RecordElement& e) override {
        if (shape_.d0 == 0) {
            std::printf("  %s\n", describe(e).c_str());
        } else if (shape_.d0 > 0) {
            std::printf("  [%" PRIu32 "] %s\n", index, describe(e).c_str());
        } else {
            // The negation is done in 64 bits so a d0 of INT32_MIN does not overflow. With d0 =
            // -3, index 7 prints as [1,2]: the column comes first, then the row.
            const auto width = static_cast<uint32_t>(-static_cast<int64_t>(shape_.d0));
            std::printf("  [%" PRIu32 ",%" PRIu32 "] %s\n", index % width, index / width, describe(e).c_str());
        }
        return true;
    }

  private:
    files::RecordShape shape_;
};

// A decode is always tried. --encoded requires it to succeed, while --plain or a failed decode
// falls back to the raw bytes.
int dump(const Bytes& file, const std::string& how) {
    Bytes data;
    const files::DecodeStatus status = files::decodeSaveData(file, data);
    if (how == "--encoded" && status != files::DecodeStatus::Ok) {
        std::fprintf(stderr, "zelk-tool save dump: %s\n", decodeProblem(status));
        return 1;
    }
    if (how == "--plain" || status != files::DecodeStatus::Ok) {
        data = file;
        std::printf("plain file, %zu bytes\n", data.size());
    } else {
        std::printf("save-data file, %zu bytes of data\n", data.size());
    }
    files::ScriptStream stream;
    stream.assign(data);
    Printer printer;
    // Records are numbered from 1 and read until no bytes remain. The start position is kept for
    // the error message.
    for (int record = 1; stream.remaining() > 0; ++record) {
        const int32_t at = stream.position;
        std::printf("record %d at byte %" PRId32 ": ", record, at);
        // The prefix is flushed so it appears before the error message written to stderr.
        std::fflush(stdout);
        if (files::readRecord(stream, INT32_MAX, printer) != files::RecordStatus::Complete) {
            std::printf("\n");
            std::fprintf(stderr, "zelk-tool save dump: the record at byte %" PRId32 " is broken (%" PRId32
                                 " bytes left from there)\n",
                         at, stream.length - at);
            return 1;
        }
    }
    return 0;
}

// -o takes the next word, and --plain/--encoded may appear anywhere. The first plain word is the
// command and the second is the file; a third clears the command so the usage message is shown.
int saveMain(const std::vector<std::string>& args) {
    std::string command, input, output, how;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) output = args[++i];
        else if (args[i] == "--plain" || args[i] == "--encoded") how = args[i];
        else if (command.empty()) command = args[i];
        else if (input.empty()) input = args[i];
        else command.clear(), i = args.size();  // too many arguments
    }
    const bool known = command == "decode" || command == "encode" || command == "dump";
    // dump takes no -o, and decode and encode take no --plain/--encoded.
    if (!known || input.empty() || (command == "dump" && !output.empty()) || (command != "dump" && !how.empty())) {
        std::fprintf(stderr, "usage: zelk-tool save decode FILE [-o OUT]\n"
                             "       zelk-tool save encode FILE [-o OUT]\n"
                             "       zelk-tool save dump FILE [--plain|--encoded]\n");
        return 2;
    }
    Bytes file;
    if (!readFile(input, file)) {
        std::fprintf(stderr, "zelk-tool save: cannot read %s\n", input.c_str());
        return 1;
    }
    if (command == "dump") return dump(file, how);

    Bytes result;
    if (command == "decode") {
        const files::DecodeStatus status = files::decodeSaveData(file, result);
        if (status != files::DecodeStatus::Ok) {
            std::fprintf(stderr, "zelk-tool save decode: %s: %s\n", input.c_str(), decodeProblem(status));
            return 1;
        }
    } else {
        // The size is checked against kMaxSaveDataBytes before encoding.
        if (file.size() > files::kMaxSaveDataBytes) {
            std::fprintf(stderr, "zelk-tool save encode: %s is too large (save data holds up to %zu bytes)\n",
                         input.c_str(), files::kMaxSaveDataBytes);
            return 1;
        }
        result = files::encodeSaveData(file);
    }
    if (!writeOutput(output, result)) {
        std::fprintf(stderr, "zelk-tool save: cannot write %s\n", output.empty() ? "the output" : output.c_str());
        return 1;
    }
    return 0;
}

const Registration kSave("save", "save-data files: decode, encode, dump variable records", saveMain);

} // namespace
} // namespace zelk::tool
