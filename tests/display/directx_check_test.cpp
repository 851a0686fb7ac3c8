// The start-up check of the DirectX version: what the built-in query finds, the
// warning for a version older than 7, and no message when nothing is found.
#include "display/display_objects.h"
#include "display_fixture.h"

#include <optional>

namespace zelk::test {
namespace {

// The assertion stops the test before an empty result would be dereferenced.
TEST(DirectXCheck, TheBuiltInQueryFindsDirectX9cSinceTheDirect3DPathWorks) {
    const auto found = display::queryDirectXVersion();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, 0x00040009u);
    EXPECT_EQ(found->revision, 904u);
}

// checkDirectXVersion copies the found version and revision into the display state, leaving both 0
// when nothing is found. Only a version below 0x00040007 sets useDirectX to -1 and raises one box,
// which prints the version in hexadecimal right-aligned in eight columns. Finding nothing shows no
// box and keeps useDirectX.
TEST(DirectXCheck, TheVersionFoundIsRecordedAndAnOldOneWarns) {
    struct Case {
        std::optional<config::DirectXVersion> found;
        uint32_t version, revision;
        int32_t useDirectX;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {config::DirectXVersion{0x00040009u, 904}, 0x00040009u, 904, 1, {}},
        {config::DirectXVersion{0x00040007u, 0}, 0x00040007u, 0, 1, {}},
        {std::nullopt, 0, 0, 1, {}},
        {config::DirectXVersion{0x00040006u, 1},
         0x00040006u,
         1,
         -1,
         {"ホザメル|DirectXが入っていない、あるいはバージョンが７未満です(   40006)\n"
          "音声など一部機能に制限が入ります"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DisplayRig rig;
        // Starting at 1 makes the drop to -1 for an old version visible.
        rig.rt.env.useDirectX = 1;
        display::checkDirectXVersion(rig.rt, c.found);
        const auto& st = display::displayState(rig.rt);
        EXPECT_EQ(st.directXVersion, c.version);
        EXPECT_EQ(st.directXRevision, c.revision);
        EXPECT_EQ(rig.rt.env.useDirectX, c.useDirectX);
        EXPECT_EQ(rig.t.boxes(), c.boxes);
    }
}

} // namespace
} // namespace zelk::test
