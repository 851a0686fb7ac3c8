// The set-up dialog's meaning without a window: the controls its initialisation sets
// from the settings and the DirectX version, the settings its start button makes, and
// the start folder check.
#include "config/setup_dialog.h"
#include "config/start_folder.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace zelk::config {
namespace {

using platform::utf8ToCp932;
constexpr uint32_t kDx9 = 0x00040009u;

TEST(SetupDialog, InitialisationFromTheVersionAndTheSettings) {
    struct Case {
        uint32_t version, revision;
        int32_t useDirectX, useDirect3D;
        // expected: enabled choices, checked choice, the settings afterwards
        std::array<bool, 3> enabled;
        int checked;
        int32_t directXAfter, direct3DAfter;
    };
    const Case cases[] = {
        // no version known: Direct3D disabled (and off), the rest as the settings say
        {0, 0, 1, 1, {true, true, false}, 1, 1, 0},
        {0, 0, 0, 1, {true, true, false}, 0, 0, 0},
        {0, 0, -1, 1, {false, false, false}, -1, -1, 0},
        // older than DirectX 7: nothing to choose, DirectX unavailable
        {0x00040006u, 0, 1, 1, {false, false, false}, -1, -1, 1},
        {0x00030000u, 5, 0, 0, {false, false, false}, -1, -1, 0},
        // DirectX 7 and 8: no Direct3D
        {0x00040007u, 0, 1, 1, {true, true, false}, 1, 1, 0},
        {0x00040008u, 999, 0, 0, {true, true, false}, 0, 0, 0},
        // DirectX 9 before 9.0c (revision 902) and from it on (903)
        {kDx9, 902, 1, 1, {true, true, false}, 1, 1, 0},
        {kDx9, 903, 1, 1, {true, true, true}, 2, 1, 1},
        {kDx9, 903, 1, 0, {true, true, true}, 1, 1, 0},
        {kDx9, 903, 0, 1, {true, true, true}, 0, 0, 1},
        {kDx9, 903, -1, 1, {false, false, false}, -1, -1, 1},
        {kDx9, 904, 1, 1, {true, true, true}, 2, 1, 1},
        // a "-" in the environment file reads as -3: not "unavailable"
        {kDx9, 904, -3, 0, {true, true, true}, 1, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.version << std::dec << " rev " << c.revision << " dx "
                     << c.useDirectX << " d3d " << c.useDirect3D);
        EnvSettings env;
        env.useDirectX = c.useDirectX;
        env.useDirect3D = c.useDirect3D;
        const SetupDialog d = initSetupDialog(env, {c.version, c.revision}, 1024, 768, 24);
        EXPECT_EQ(d.choiceEnabled, c.enabled);
        EXPECT_EQ(d.checked, c.checked);
        EXPECT_EQ(d.soundEnabled, c.enabled[0]);
        EXPECT_EQ(env.useDirectX, c.directXAfter);
        EXPECT_EQ(env.useDirect3D, c.direct3DAfter);
    }
}

TEST(SetupDialog, TextsAndTheMmxBox) {
    EnvSettings env;
    env.mmx = 1;
    SetupDialog d = initSetupDialog(env, {kDx9, 904}, 1920, 1080, 32);
    EXPECT_EQ(d.versionText, "9(   40009:     388)");
    EXPECT_EQ(d.desktopSizeText, utf8ToCp932("1920x1080ドット"));
    EXPECT_EQ(d.desktopDepthText, utf8ToCp932("32ビットカラー"));
    EXPECT_TRUE(d.mmxChecked);
    // The MMX box is set even when DirectX is too old to offer a choice.
    d = initSetupDialog(env, {0x00030002u, 0x10}, 640, 480, 16);
    EXPECT_EQ(d.versionText, "2(   30002:      10)");
    EXPECT_TRUE(d.mmxChecked);

    const platform::SetupDialogRequest r = setupDialogRequest(d);
    EXPECT_EQ(r.caption, utf8ToCp932("ゲーム設定"));
    EXPECT_EQ(r.displayLabels[2], utf8ToCp932("Direct3Dを使用する(推奨)"));
    EXPECT_EQ(r.versionText, d.versionText);
    EXPECT_EQ(r.displayEnabled, d.choiceEnabled);
    EXPECT_EQ(r.displayChecked, -1);
}

TEST(SetupDialog, TheStartButtonSetsTheSettingsFromTheCheckedChoice) {
    struct Case {
        int checked;
        int32_t directX, direct3D;
    };
    for (const Case& c : {Case{SetupDialog::NoDirectX, 0, 0}, Case{SetupDialog::DirectDraw, 1, 0},
                          Case{SetupDialog::Direct3D, 1, 1}}) {
        SCOPED_TRACE(c.checked);
        EnvSettings env;
        env.useDirectX = 0; // whatever was saved
        env.useDirect3D = 0;
        SetupDialog d = initSetupDialog(env, {kDx9, 904}, 800, 600, 32);
        d.checked = c.checked;
        d.mmxChecked = true;
        acceptSetupDialog(env, d);
        EXPECT_EQ(env.useDirectX, c.directX);
        EXPECT_EQ(env.useDirect3D, c.direct3D);
        EXPECT_EQ(env.mmx, 1);
    }
    // Nothing to choose (DirectX older than 7): DirectX stays unavailable.
    EnvSettings env;
    SetupDialog d = initSetupDialog(env, {0x00040006u, 0}, 800, 600, 32);
    acceptSetupDialog(env, d);
    EXPECT_EQ(env.useDirectX, -1);
    EXPECT_EQ(env.useDirect3D, 0);
}

TEST(StartFolder, TheExecutablesFolderOrARefusedNetworkPath) {
    EXPECT_EQ(checkStartFolder("\\\\server\\share\\game.exe"), std::nullopt);
    EXPECT_EQ(checkStartFolder("/opt/zelk/bin/zelk"), "/opt/zelk/bin");
    EXPECT_EQ(checkStartFolder("/zelk"), "/");
    // UTF-8 names whose last byte before the separator would look like a cp932 lead
    // byte ("ぁ" ends in 0x81) keep their separator.
    EXPECT_EQ(checkStartFolder("/home/ゲーム/ぁ/zelk"), "/home/ゲーム/ぁ");
}

} // namespace
} // namespace zelk::config
