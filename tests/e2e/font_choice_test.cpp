// zelk's start-up choice of the face on a free system, and fontdialog in a run without
// window.
#include "support/game_folder.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

// Shows the chosen face, opens the font dialog, shows the face again.
const char* kFontGame = R"(
        push -1
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        fontname
        push "face \p"
        print
        fontdialog
        push -1
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        fontname
        push "then \p"
        print
        end
)";

TEST(FontChoice, AFreeSystemStartsWithItsFixedPitchMinchoFace) {
    GameFolder game;
    game.script("autoexec", kFontGame);
    for (const char* answer : {"cancel", "ok"}) {
        auto r = game.run({"--headless", "--clock=virtual", std::string("--answer=") + answer});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string button = std::string(answer) == "ok" ? "これで決定" : "元に戻そう";
        std::vector<std::string> shown;
        for (const auto& line : r.errLines())
            if (line.rfind("[", 0) == 0) shown.push_back(line);
        const std::vector<std::string> expected{
            "[情報] face IPA明朝",
            "[フォント選択] 下のフォントから選んでください\\nIPA明朝\\n" + button,
            "[情報] then IPA明朝",
        };
        EXPECT_EQ(shown, expected) << r.err;
    }
}

} // namespace
} // namespace zelk::test
