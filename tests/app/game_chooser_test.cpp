// The game chooser's decisions: which dialog program asks and what it offers.  The
// conversations with the programs are tested end to end (tests/e2e/launcher_test.cpp).
#include "app/game_chooser.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

using zelk::app::DialogKind;
using zelk::test::GameFolder;

// Each case lists the programs found and the desktop names. The expected kind also fixes the
// expected path.
TEST(GameChooser, KdialogOnKdeElseZenity) {
    const std::optional<std::string> zenity = "/usr/bin/zenity", kdialog = "/usr/bin/kdialog", none;
    struct Case {
        std::optional<std::string> zenity, kdialog;
        const char* desktop;
        std::optional<DialogKind> expected;
    } cases[] = {
        {zenity, kdialog, "GNOME", DialogKind::Zenity},
        {zenity, kdialog, "KDE", DialogKind::Kdialog},
        {zenity, kdialog, "ubuntu:KDE", DialogKind::Kdialog}, // a list of names
        {zenity, kdialog, "KDEX", DialogKind::Zenity},        // whole names only
        {zenity, none, "KDE", DialogKind::Zenity},
        {none, kdialog, "XFCE", DialogKind::Kdialog},
        {none, kdialog, "", DialogKind::Kdialog},
        {none, none, "KDE", std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace names the desktop and the programs present, so a failing case can be told
        // apart from the others.
        SCOPED_TRACE(std::string(c.desktop) + (c.zenity ? " zenity" : "") +
                     (c.kdialog ? " kdialog" : ""));
        auto program = zelk::app::pickDialogProgram(c.zenity, c.kdialog, c.desktop);
        // Presence is asserted first. Once a program has been returned, *c.expected is known to
        // hold a value.
        ASSERT_EQ(program.has_value(), c.expected.has_value());
        if (!program) continue;
        EXPECT_EQ(program->kind, *c.expected);
        // The path must belong to the chosen kind. Example: "KDE" with both programs present gives
        // /usr/bin/kdialog.
        EXPECT_EQ(program->path, *c.expected == DialogKind::Zenity ? *zenity : *kdialog);
    }
}

// Each game folder is given obj/autoexec.o. The folder "gone" is never created.
TEST(GameChooser, OffersTheRecentGamesThatStillExistThenTheDemo) {
    GameFolder root;
    root.write("a/obj/autoexec.o", "x");
    root.write("b/obj/autoexec.o", "x");
    root.write("demo/obj/autoexec.o", "x");
    const std::string r = root.path().string();
    using Offers = std::vector<std::pair<std::string, std::string>>;
    // The offers are reduced to (name, folder) pairs so that plain vectors can be compared.
    auto offered = [](const std::vector<zelk::app::GameOffer>& offers) {
        Offers out;
        for (const auto& o : offers)
            out.emplace_back(o.name, o.folder);
        return out;
    };
    // The recent order b then a is kept, and the missing "gone" is dropped. Names come from the
    // last path component, and the demo is appended last as "Demo game".
    EXPECT_EQ(offered(zelk::app::gameOffers({r + "/b", r + "/gone", r + "/a"}, r + "/demo")),
              (Offers{{"b", r + "/b"}, {"a", r + "/a"}, {"Demo game", r + "/demo"}}));
    // The demo among the recent games keeps its place there and its name.
    EXPECT_EQ(offered(zelk::app::gameOffers({r + "/demo", r + "/a"}, r + "/demo")),
              (Offers{{"Demo game", r + "/demo"}, {"a", r + "/a"}}));
    // With no recent games and no demo, nothing is offered.
    EXPECT_EQ(offered(zelk::app::gameOffers({}, std::nullopt)), Offers{});
}

// With 3 offers, "1" gives index 0 and "3" gives index 2. "0" or an empty answer gives
// kAnotherFolder. Anything else, including padding, a leading zero or an overflowing number, gives
// nothing.
TEST(GameChooser, ListAnswers) {
    using zelk::app::kAnotherFolder;
    struct Case {
        const char* answer;
        std::optional<size_t> offer;
    } cases[] = {
        {"1", 0},
        {"3", 2},
        {"0", kAnotherFolder},
        {"", kAnotherFolder},
        {"4", std::nullopt},  // beyond the list
        {"01", std::nullopt}, // not how the rows are numbered
        {"-1", std::nullopt},
        {"1 ", std::nullopt},
        {"2|2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(zelk::app::offerOfAnswer(c.answer, 3), c.offer);
    }
}
