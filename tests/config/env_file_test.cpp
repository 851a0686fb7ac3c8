// The environment file: the exact bytes of both forms, what each line reads back as
// (with the format's digit quirks), and the crash marker.
#include "config/env_file.h"
#include "platform/text_codec.h"
#include "resource/temp_folder.h"

#include <gtest/gtest.h>

namespace zelk::config {
namespace {

namespace fs = std::filesystem;
using platform::utf8ToCp932;

// The file is read in binary mode so that CR LF line ends arrive unchanged.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings form with the given first characters of lines 3, 4, 5 and 8 and font line.
std::string form(const char* version, char directX, char joystick, char midi, char window, const char* font) {
    std::string text = "# header\r\n" + std::string(version) + "...version\r\n";
    text += std::string(1, directX) + "...\r\n" + joystick + "...\r\n" + midi + "...\r\n0...\r\n1...\r\n";
    text += std::string(1, window) + "...\r\n0...\r\n" + font;
    return text;
}

// Each setting is written as one digit on a CR LF line, and the font comes last with no line end.
// A joystick state of -1 is written as 0. runningForm is a single LF-ended line.
TEST(EnvironmentFile, SettingsFormBytes) {
    EnvSettings env;
    env.useDirectX = 1;
    env.useDirect3D = 0;
    env.joystickState = -1;
    env.midiSwitch = 1;
    env.soundState = 0;
    env.currentScreenMode = 1;
    env.fontName = utf8ToCp932("ＭＳ 明朝");
    EXPECT_EQ(settingsForm(env), utf8ToCp932("# 残念ですが、正常終了しました\r\n"
                                             "004...環境ファイルバージョン\r\n"
                                             "1...DirectX 使用フラグ\r\n"
                                             "0...ジョイスティック\r\n"
                                             "1...MIDIスイッチ\r\n"
                                             "0...PCM音源スイッチ\r\n"
                                             "1...DirectSoundスイッチ\r\n"
                                             "1...ウィンドウモード\r\n"
                                             "0...ＶＳＹＮＣに同期\r\n"
                                             "ＭＳ 明朝"));
    EXPECT_EQ(runningForm(), utf8ToCp932("! 実行中です（実行中で無いなら、異常終了です）\n"));
}

TEST(EnvironmentFile, LinesReadBackWithTheirQuirks) {
    struct Case {
        const char* what;
        std::string file;
        int32_t installMode;
        // expected: status, DirectX, Direct3D, joystick, MIDI, wanted mode, font
        int32_t status, directX, direct3D, joystick, midi, wanted;
        std::string font;
    };
    const EnvSettings initial;
    // Observed mappings: a DirectX line of '1' gives DirectX 1 and Direct3D 0, while '2' gives
    // both 1. '0' gives DirectX 0 and leaves Direct3D at its initial 1. The joystick '1' gives 0,
    // and '-' gives '-' - '1', which is -4.
    const Case cases[] = {
        {"DirectDraw", form("004", '1', '1', '1', '0', "font"), -1, 1, 1, 0, 0, 1, 0, "font"},
        {"Direct3D", form("004", '2', '2', '0', '1', ""), -1, 1, 1, 1, -1, 0, 1, ""},
        {"GDI", form("004", '0', '0', '1', '-', ""), -1, 1, 0, 1, -1, 1, -3, ""},
        {"minus sign", form("004", '-', '-', '-', '-', ""), -1, 1, -3, 1, '-' - '1', -3, -3, ""},
        {"install mode given", form("004", '0', '1', '1', '0', ""), 5, 1, 1, 1, 0, 1, 0, ""},
        {"version 003", form("003", '0', '2', '0', '1', "font"), -1, 0, 1, 1, 0, 1, -1, ""},
        {"running marker", utf8ToCp932("! 実行中です（実行中で無いなら、異常終了です）\n"), -1, 2, 1, 1, 0, 1, -1, ""},
        {"empty file", "", -1, 0, 1, 1, 0, 1, -1, ""},
        {"ends after line 4", "#\n004\n0\n1\n", -1, 1, 0, 1, 0, 1, -1, ""},
        {"font line with a line end added", form("004", '1', '1', '1', '0', "ＭＳ\r\n"), -1, 1, 1, 0, 0, 1, 0,
         "ＭＳ"},
        {"overlong first line shifts the rest", std::string(300, '#') + "\n" + form("004", '2', '1', '1', '1', ""),
         -1, 0, 1, 1, 0, 1, -1, ""},
    };
    for (const Case& c : cases) {
        EnvSettings env;
        env.installMode = c.installMode;
        // installMode is set before parsing because it changes how the DirectX line is read.
        parseEnvironment(env, c.file);
        EXPECT_EQ(env.environmentStatus, c.status) << c.what;
        EXPECT_EQ(env.useDirectX, c.directX) << c.what;
        EXPECT_EQ(env.useDirect3D, c.direct3D) << c.what;
        EXPECT_EQ(env.joystickState, c.joystick) << c.what;
        EXPECT_EQ(env.midiSwitch, c.midi) << c.what;
        EXPECT_EQ(env.wantedScreenMode, c.wanted) << c.what;
        EXPECT_EQ(env.fontName, c.font) << c.what;
    }
}

TEST(EnvironmentFile, WrittenSettingsComeBack) {
    test::TempFolder dir;
    // Each pass overwrites the same file, so each read sees only the latest write.
    const fs::path save = dir / "deep/Tarn/hoza_mel";  // made when missing
    for (auto [directX, direct3D] : {std::pair{1, 1}, {1, 0}, {0, 0}}) {
        EnvSettings out;
        out.useDirectX = directX;
        out.useDirect3D = direct3D;
        out.joystickState = 0;
        out.midiSwitch = 0;
        out.currentScreenMode = 1;
        out.fontName = utf8ToCp932("ＭＳ 明朝");
        ASSERT_TRUE(writeEnvironment(out, save));
        EnvSettings in;
        readEnvironment(in, save);
        EXPECT_EQ(in.environmentStatus, 1);
        EXPECT_EQ(in.useDirectX, directX);
        // Direct3D is checked only when DirectX is on. A DirectX 0 line leaves Direct3D unread, so
        // in that case the comparison is made against 0.
        EXPECT_EQ(in.useDirectX > 0 ? in.useDirect3D : 0, direct3D);
        EXPECT_EQ(in.joystickState, 0);
        EXPECT_EQ(in.midiSwitch, 0);
        EXPECT_EQ(in.wantedScreenMode, 1);
        EXPECT_EQ(in.fontName, out.fontName);
    }
    EXPECT_TRUE(fs::exists(save / "ホザメル.cfg"));

    // The marker replaces the settings. Reading it back gives status 2 and an empty font.
    ASSERT_TRUE(writeRunningMarker(save));
    EXPECT_EQ(contents(environmentFile(save)), runningForm());
    EnvSettings afterCrash;
    readEnvironment(afterCrash, save);
    EXPECT_EQ(afterCrash.environmentStatus, 2);
    EXPECT_TRUE(afterCrash.fontName.empty());

    EnvSettings none;
    // A missing folder gives status 0.
    readEnvironment(none, dir / "nowhere");
    EXPECT_EQ(none.environmentStatus, 0);
}

} // namespace
} // namespace zelk::config
