// zelk-tool fdfe: converts between PNG and the FD and FE compressed pictures.
//
//   zelk-tool fdfe encode IN.png OUT.fd|OUT.fe [--alpha]
//       Encodes the PNG losslessly; the output's extension picks the format.  Without
//       --alpha the picture is written with depth 24 and its alpha is dropped; with it,
//       depth 32 and an alpha plane.
//   zelk-tool fdfe decode IN OUT.png
//       Decodes an FD or FE file (whatever its name) into a PNG: RGBA for depth 32,
//       RGB otherwise.  A damaged stream is still written (the missing pixels are
//       black), with a warning and exit status 1.
//   zelk-tool fdfe info IN
//       Prints the format, size and depth and whether the stream is whole.
#include "tool_registry.h"

#include "picture/compressed_picture.h"
#include "picture/fd_format.h"
#include "picture/picture_encoder.h"
#include "picture/png_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace zelk::tool {
namespace {

// kUsage is printed after every argument error, sometimes following a more specific message.
constexpr const char* kUsage = "usage: zelk-tool fdfe encode IN.png OUT.fd|OUT.fe [--alpha]\n"
                               "       zelk-tool fdfe decode IN OUT.png\n"
                               "       zelk-tool fdfe info IN\n";

// Holds the packed pixel buffer the encoders take: width * height entries with no row padding.
struct RgbaPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
};

// Rows are copied one at a time through row32, so the packed buffer does not depend on how Image
// lays out its rows.
bool readPicture(const std::string& path, RgbaPicture& out) {
    std::string error;
    picture::Image image;
    if (!picture::readPng(path, image, error)) {
        std::fprintf(stderr, "zelk-tool fdfe: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // Each side is limited to 65535. A 70000x10 PNG is rejected here, before any encoding.
    if (image.width > 0xFFFF || image.height > 0xFFFF) {
        std::fprintf(stderr, "zelk-tool fdfe: %s: %dx%d is larger than 65535x65535\n", path.c_str(),
                     image.width, image.height);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    // The product is taken in size_t because 65535 * 65535 = 4,294,836,225 does not fit in
    // int32_t.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int32_t y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.width, image.row32(y),
                    static_cast<size_t>(out.width) * sizeof(uint32_t));
    return true;
}

// RGBA when the picture has an alpha plane, RGB otherwise.
bool writePicture(const std::string& path, const picture::DecodedPicture& picture) {
    // A zero or negative size is refused before allocateImage is called; both that case and a
    // failed allocation are reported as "too large".
    picture::Image image;
    if (picture.width <= 0 || picture.height <= 0 ||
        !picture::allocateImage(image, picture.width, picture.height, 32)) {
        std::fprintf(stderr, "zelk-tool fdfe: %s: picture too large\n", path.c_str());
        return false;
    }
    // The PNG is RGBA only when the decoded depth is the alpha depth; any other depth is written
    // as RGB.
    image.hasAlpha = picture.depth == picture::kAlphaPictureDepth;
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(image.row32(y), picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width) * sizeof(uint32_t));
    std::string error;
    if (!picture::writePng(image, path, error)) {
        std::fprintf(stderr, "zelk-tool fdfe: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Prints its own message on failure, so callers just return 1.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zelk-tool fdfe: cannot read %s\n", path.c_str());
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Checks the stream after the write, which catches a failed open as well as a failed write.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "zelk-tool fdfe: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Returns the text after the last dot, lower-cased: "OUT.FD" gives "fd", and a name with no dot
// gives "".
std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

int encode(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    bool withAlpha = false;
    // --alpha may appear anywhere. Any other word that starts with '-' and is longer than one
    // character is an unknown option, so a lone "-" counts as a path.
    for (const auto& a : args) {
        if (a == "--alpha") {
            withAlpha = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "zelk-tool fdfe: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The output's extension alone picks the format, compared without regard to case.
    std::string ext = lowerExtension(paths[1]);
    if (ext != "fd" && ext != "fe") {
        std::fprintf(stderr, "zelk-tool fdfe: %s: the output must end in .fd or .fe\n",
                     paths[1].c_str());
        return 2;
    }
    RgbaPicture picture;
    if (!readPicture(paths[0], picture)) return 1;
    // Both encoders take the same arguments, so one function pointer chooses between them.
    auto encoder = ext == "fd" ? picture::encodeFd : picture::encodeFe;
    std::vector<uint8_t> file =
        encoder(picture.pixels.data(), picture.width, picture.height, withAlpha);
    // An empty result is taken as the encoder refusing the picture's size.
    if (file.empty()) {
        std::fprintf(stderr, "zelk-tool fdfe: %s: picture too large\n", paths[0].c_str());
        return 1;
    }
    return writeFile(paths[1], file) ? 0 : 1;
}

// Reads and decodes an FD or FE file; false (with a message) when it is neither.
bool decodeFile(const std::string& path, picture::DecodedPicture& picture, char& letter) {
    // readFile prints its own message, so a read failure needs none here.
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) return false;
    if (!picture::decodeCompressedPicture(bytes.data(), bytes.size(), picture)) {
        std::fprintf(stderr, "zelk-tool fdfe: %s is not an FD or FE picture (or is too large)\n",
                     path.c_str());
        return false;
    }
    // Read only after a successful decode. This byte, upper-cased, is what info prints after 'F'
    // to name the format.
    letter = static_cast<char>(std::toupper(bytes[1]));
    return true;
}

int decode(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    picture::DecodedPicture picture;
    char letter;
    if (!decodeFile(args[0], picture, letter)) return 1;
    // A zero-sized picture decodes successfully but cannot be stored as a PNG. It is caught here,
    // before writePicture would report it as too large.
    if (picture.width == 0 || picture.height == 0) {
        std::fprintf(stderr, "zelk-tool fdfe: %s is an empty picture; PNG cannot hold it\n",
                     args[0].c_str());
        return 1;
    }
    // The PNG is written before completeness is checked, so a damaged stream still produces a file
    // but exits with 1.
    if (!writePicture(args[1], picture)) return 1;
    if (!picture.complete) {
        std::fprintf(stderr, "zelk-tool fdfe: warning: %s is damaged or cut short\n",
                     args[0].c_str());
        return 1;
    }
    return 0;
}

int info(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    picture::DecodedPicture picture;
    char letter;
    if (!decodeFile(args[0], picture, letter)) return 1;
    std::printf("F%c %dx%d depth %d%s\n", letter, picture.width, picture.height, picture.depth,
                picture.complete ? "" : " (damaged or cut short)");
    // The description is printed even for a damaged stream, and the exit status still reports the
    // damage.
    return picture.complete ? 0 : 1;
}

int fdfeMain(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Drops the action word, so each action sees only its own arguments.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "encode") return encode(rest);
    if (args[0] == "decode") return decode(rest);
    if (args[0] == "info") return info(rest);
    std::fprintf(stderr, "zelk-tool fdfe: unknown action %s\n%s", args[0].c_str(), kUsage);
    return 2;
}

// The synopsis holds one command line per action, separated by newlines; usage prints each line
// separately.
const Registration kFdfe("fdfe", "FD/FE compressed pictures: encode from PNG, decode to PNG, describe", fdfeMain,
                         "fdfe encode IN.png OUT.fd|OUT.fe [--alpha]\nfdfe decode IN OUT.png\nfdfe info IN");

} // namespace
} // namespace zelk::tool
