/*
 * Reads and writes the environment file in the save folder, a cp932 text form of one value per
 * line. parseEnvironment reads like a text-mode line reader, stops at a '!' running marker or a
 * version other than 4, then fills settings in a fixed line order. settingsForm writes that order
 * back with CR LF line ends, and writeForm creates the folder before writing either form.
 */
#include "config/env_file.h"

#include "platform/text_codec.h"
#include "resource/data_file.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

namespace zelk::config {
namespace {

namespace fs = std::filesystem;

// Lines as a text-mode reader delivers them: CR LF becomes LF, and each read takes at
// most 255 characters, so a longer line arrives in pieces.
class LineReader {
  public:
    explicit LineReader(std::string_view bytes) {
        text_.reserve(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Only a CR directly before an LF is dropped; a lone CR stays in the text.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
            text_ += bytes[i];
        }
    }

    std::optional<std::string> next() {
        if (pos_ >= text_.size()) return std::nullopt;
        size_t end = pos_;
        // The LF stays in the returned line. A 300-character line with no LF comes back as pieces
        // of 255 and 45.
        while (end < text_.size() && end - pos_ < kLineLimit) {
            if (text_[end++] == '\n') break;
        }
        std::string line = text_.substr(pos_, end - pos_);
        pos_ = end;
        return line;
    }

  private:
    static constexpr size_t kLineLimit = 255;
    std::string text_;
    size_t pos_ = 0;
};

// Character i of a line; past its end the reader's buffer holds the terminating NUL.
int charAt(const std::string& line, size_t i) {
    // Because of this, digitOf of an empty line is -48.
    return i < line.size() ? static_cast<unsigned char>(line[i]) : 0;
}

int digitOf(const std::string& line) {
    return charAt(line, 0) - '0';
}

std::string cp(std::string_view utf8) {
    return platform::utf8ToCp932(utf8);
}

std::string numbered(const char* format, long long value) {
    char number[32];
    std::snprintf(number, sizeof number, format, value);
    return number;
}

// Text mode writes every line feed as CR LF.
std::string asTextMode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

resource::WriteResult writeForm(const fs::path& saveFolder, const std::string& bytes) {
    std::error_code ec;
    // A folder that cannot be created reports CannotCreate with its error code.
    fs::create_directories(saveFolder, ec);
    if (ec) return {resource::WriteFailure::CannotCreate, ec.value()};
    return resource::writeFileAtomically(
        environmentFile(saveFolder),
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

} // namespace

fs::path environmentFile(const fs::path& saveFolder) {
    return saveFolder / "ホザメル.cfg";
}

void parseEnvironment(EnvSettings& env, std::string_view bytes) {
    LineReader reader(bytes);
    auto line = reader.next();
    if (!line) return;
    // This is runningForm's text: status 2 is set and nothing else is read.
    if (charAt(*line, 0) == '!') {
        env.environmentStatus = 2;
        return;
    }
    line = reader.next();
    if (!line) return;
    // "004" gives 4. Any other version leaves both the settings and the status untouched.
    const int version = 100 * (charAt(*line, 0) - '0') + 10 * (charAt(*line, 1) - '0') +
                        (charAt(*line, 2) - '0');
    if (version != 4) return;

    // A file that ends early keeps the settings of the lines it lacks.
    [&] {
        if (!(line = reader.next())) return;
        // Only with installMode -1. Digit 1 turns Direct3D off, 2 turns DirectX and Direct3D on, 0
        // sets DirectX to 0, and other digits go into useDirectX as they are.
        if (env.installMode == -1) {
            const int mode = digitOf(*line);
            env.useDirectX = mode;
            if (mode == 1) env.useDirect3D = 0;
            if (mode == 2) {
                env.useDirectX = 1;
                env.useDirect3D = 1;
            }
        }
        if (!(line = reader.next())) return;
        // '2' gives -1. Any other character gives its digit minus 1, so '1' gives 0.
        env.joystickState = charAt(*line, 0) == '2' ? -1 : charAt(*line, 0) - '1';
        if (!(line = reader.next())) return;
        env.midiSwitch = digitOf(*line);
        if (!reader.next() || !reader.next()) return;  // PCM and DirectSound switches
        if (!(line = reader.next())) return;
        env.wantedScreenMode = digitOf(*line);
        if (!reader.next()) return;  // VSYNC
        if (!(line = reader.next())) return;
        // The font name is the text up to a NUL; the line is written without line end,
        // and one added by hand is not part of the name.
        std::string font = line->substr(0, line->find('\0'));
        while (!font.empty() && (font.back() == '\n' || font.back() == '\r')) font.pop_back();
        if (!font.empty()) env.fontName = font;
    }();
    // Set even when the file ended right after the version line.
    env.environmentStatus = 1;
}

void readEnvironment(EnvSettings& env, const fs::path& saveFolder) {
    resource::DataFile file = resource::DataFile::open(environmentFile(saveFolder));
    std::vector<uint8_t> bytes;
    if (!file || !file.readAll(bytes)) return;
    parseEnvironment(env, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string settingsForm(const EnvSettings& env) {
    // The form's texts in cp932, converted once.
    static const std::string header = cp("# 残念ですが、正常終了しました\n");
    static const std::string labels[] = {
        cp("...環境ファイルバージョン\n"), cp("...DirectX 使用フラグ\n"), cp("...ジョイスティック\n"),
        cp("...MIDIスイッチ\n"),           cp("...PCM音源スイッチ\n"),   cp("...DirectSoundスイッチ\n"),
        cp("...ウィンドウモード\n"),       cp("...ＶＳＹＮＣに同期\n"),
    };
    // DirectX on with Direct3D on writes 2, DirectX alone writes 1, matching what parseEnvironment
    // reads back.
    const long long directX = static_cast<long long>(env.useDirectX) +
                              (env.useDirectX != 0 && env.useDirect3D != 0 ? 1 : 0);
    std::string text = header;
    text += numbered("%03lld", 4) + labels[0];
    text += numbered("%1lld", directX) + labels[1];
    text += numbered("%1lld", static_cast<long long>(env.joystickState) + 1) + labels[2];
    text += numbered("%1lld", env.midiSwitch) + labels[3];
    // The PCM and VSYNC lines are always 0. The current screen mode is written, and it is read
    // back as the wanted mode.
    text += numbered("%1lld", 0) + labels[4];
    text += numbered("%1lld", static_cast<long long>(env.soundState) + 1) + labels[5];
    text += numbered("%1lld", env.currentScreenMode) + labels[6];
    text += numbered("%1lld", 0) + labels[7];
    // The font name ends the form with no line end, as parseEnvironment expects.
    text += env.fontName;
    // LF becomes CR LF, which LineReader turns back into LF.
    return asTextMode(text);
}

std::string runningForm() {
    static const std::string form = cp("! 実行中です（実行中で無いなら、異常終了です）\n");
    return form;
}

resource::WriteResult writeEnvironment(const EnvSettings& env, const fs::path& saveFolder) {
    return writeForm(saveFolder, settingsForm(env));
}

resource::WriteResult writeRunningMarker(const fs::path& saveFolder) {
    return writeForm(saveFolder, runningForm());
}

} // namespace zelk::config
