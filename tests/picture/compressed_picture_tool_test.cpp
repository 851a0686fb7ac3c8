// zelk-tool fdfe: PNG to FD/FE and back, through the built tool and ImageMagick.

#include "picture/compressed_picture_samples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::test {
namespace {

int run(const std::string& command) {
    // Output is discarded, so only the exit code is checked. A process that did not exit normally,
    // such as one killed by a signal, gives -1.
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FdfeTool : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tool = std::getenv("ZELK_TOOL");
        // Without the tool path or a working convert, every test in the suite is skipped before a
        // folder is made.
        if (!tool || run("convert -version") != 0)
            GTEST_SKIP() << "needs ZELK_TOOL and ImageMagick";
        tool_ = tool;
        // A folder of its own: the tests of this suite run in parallel processes.
        std::string templ = ::testing::TempDir() + "fdfe_tool_XXXXXX";
        // mkdtemp replaces the X's in place, so templ then holds the folder's real name.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        // dir_ stays empty when SetUp skipped, so nothing is removed then.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/fdfe_tool_" + name; }
    int fdfe(const std::string& args) const { return run(tool_ + " fdfe " + args); }

    std::string tool_, dir_;
};

TEST_F(FdfeTool, EncodesAndDecodesPngLosslessly) {
    // An opaque photograph, and the same with an alpha ramp from left to right.
    ASSERT_EQ(run("convert rose: " + path("rose.png")), 0);
    // The -fx expression i/w sets alpha to the column divided by the width, so it runs from 0 at
    // the left to nearly 1 at the right.
    ASSERT_EQ(run("convert rose: -alpha set -channel A -fx i/w +channel " + path("clear.png")), 0);
    struct Case {
        const char* in;
        const char* out;
        const char* options;
    };
    // Each format is tried on both pictures, and the upper-case .FE is expected to encode the same
    // as the lower-case one.
    const Case cases[] = {{"rose.png", "rose.fd", ""},
                          {"rose.png", "rose.FE", ""},
                          {"clear.png", "clear.fe", "--alpha"},
                          {"clear.png", "clear.fd", "--alpha"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        ASSERT_EQ(fdfe("encode " + path(c.in) + " " + path(c.out) + " " + c.options), 0);
        ASSERT_EQ(fdfe("info " + path(c.out)), 0);
        ASSERT_EQ(fdfe("decode " + path(c.out) + " " + path(c.out) + ".png"), 0);
        // imageMagickPicture is given a file path in place of a built-in name, so convert reads
        // the PNGs for comparison.
        SamplePicture original = imageMagickPicture(path(c.in));
        SamplePicture decoded = imageMagickPicture(path(c.out) + ".png");
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(decoded.width, original.width);
        EXPECT_EQ(decoded.height, original.height);
        EXPECT_TRUE(decoded.pixels == original.pixels);
    }
}

TEST_F(FdfeTool, RefusesBadArgumentsAndReportsDamage) {
    ASSERT_EQ(run("convert rose: " + path("rose.png")), 0);
    // Exit code 2 is expected for an unsupported output extension, a missing output name and an
    // unknown subcommand.
    EXPECT_EQ(fdfe("encode " + path("rose.png") + " " + path("rose.bmp")), 2);
    EXPECT_EQ(fdfe("encode " + path("rose.png")), 2);
    EXPECT_EQ(fdfe("shrink " + path("rose.png")), 2);
    EXPECT_EQ(fdfe("decode " + path("rose.png") + " " + path("x.png")), 1); // not FD or FE

    ASSERT_EQ(fdfe("encode " + path("rose.png") + " " + path("rose.fd")), 0);
    {
        std::ifstream in(path("rose.fd"), std::ios::binary);
        std::string bytes(200, '\0');
        ASSERT_TRUE(in.read(bytes.data(), 200));
        // Only the first 200 bytes are kept, which leaves the header complete but cuts the stream
        // short.
        std::ofstream(path("cut.fd"), std::ios::binary) << bytes;
    }
    EXPECT_EQ(fdfe("info " + path("cut.fd")), 1);
    EXPECT_EQ(fdfe("decode " + path("cut.fd") + " " + path("cut.png")), 1);
    SamplePicture cut = imageMagickPicture(path("cut.png"));
    // Decoding a damaged file still exits 1 but writes the picture, so the width read back is the
    // rose's 70.
    EXPECT_EQ(cut.width, 70); // still written, for inspection
}

} // namespace
} // namespace zelk::test
