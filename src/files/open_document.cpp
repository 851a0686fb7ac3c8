/*
 * Turns a script's open-command argument into a URL and hands it to the platform. http and https
 * addresses are converted to UTF-8 and percent-encoded. Any other name is resolved inside the game
 * folder, its links are followed with canonical, and it is kept only if the real path stays inside
 * that folder. openDocument uses the data files' base folder as the game folder, logs refused or
 * unopenable names in their cp932 form, and sends the name and parameters to the desktop as UTF-8.
 */
#include "files/open_document.h"

#include "platform/text_codec.h"
#include "vm/data_files.h"
#include "vm/errors.h"
#include "vm/messages.h"

namespace zelk::files {
namespace {

namespace fs = std::filesystem;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only the text is lower-cased, so the prefix must be passed in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return false;
    }
    return true;
}

// Percent-encodes the bytes for which `keep` is false.
template <typename Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
    // Each encoded byte becomes '%' and two upper-case hex digits; a space (0x20) becomes %20.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    // Paths are compared component by component, not character by character, so /game2/x is not
    // counted as inside /game.
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the trailing "" of a folder written with '/'
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

} // namespace

std::optional<std::string> documentUrl(resource::DataFiles& files, const fs::path& gameFolder,
                                       std::string_view file) {
    // Everything from the first NUL on is ignored.
    file = file.substr(0, file.find('\0'));
    if (startsWithNoCase(file, "http://") || startsWithNoCase(file, "https://")) {
        // '%' itself is kept, so escapes already in the address pass through unchanged, while
        // spaces and non-ASCII bytes are encoded.
        return percentEncoded(platform::cp932ToUtf8(file),
                              [](unsigned char c) { return c > 0x20 && c < 0x7F; });
    }
    auto found = files.resolveIn(gameFolder, file);
    if (!found) return std::nullopt;
    std::error_code ec;
    const fs::path real = fs::canonical(*found, ec);
    // The two calls share ec, and a successful second call clears it, so a failed first call is
    // caught by its empty result.
    const fs::path folder = fs::canonical(gameFolder, ec);
    if (ec || real.empty() || !isInside(real, folder)) return std::nullopt;
    // '/' is kept along with the unreserved characters so that the path separators stay readable
    // in the URL.
    auto unreserved = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~' || c == '/';
    };
    return "file://" + percentEncoded(real.native(), unreserved);
}

void openDocument(Runtime& rt, std::string_view file, std::string_view parameters) {
    resource::DataFiles& files = dataFiles(rt);
    auto url = documentUrl(files, files.baseFolder(), file);
    // The name used in messages is the cp932 text up to its NUL.
    const std::string quoted(file.substr(0, file.find('\0')));
    if (!url) {
        writeErrorLog(rt, sj("文書を開く"),
                      format(sj("「%s」は開きません（開くのはゲームフォルダの中のファイルと"
                                "http・httpsのアドレスだけです）")
                                 .c_str(),
                             quoted.c_str()));
        return;
    }
    platform::OpenRequest request;
    request.url = *url;
    request.file = platform::cp932ToUtf8(quoted);
    request.parameters = platform::cp932ToUtf8(parameters.substr(0, parameters.find('\0')));
    // A request the desktop refuses is only logged; the script gets no result.
    if (!rt.platform.ui->openDocument(request))
        writeErrorLog(rt, sj("文書を開く"), format(sj("「%s」を開けませんでした").c_str(), quoted.c_str()));
}

} // namespace zelk::files
