#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away.  Paths given to it are host paths relative to the folder
// ('/' separators, bytes taken as they are, so cp932 names can be made too).
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-res-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view rel) const { return path_ / std::string(rel); }

    std::filesystem::path write(std::string_view rel, const std::vector<uint8_t>& bytes) const {
        auto p = *this / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + p.string());
        return p;
    }
    std::filesystem::path write(std::string_view rel, std::string_view text) const {
        return write(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path mkdir(std::string_view rel) const {
        auto p = *this / rel;
        std::filesystem::create_directories(p);
        return p;
    }

  private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

} // namespace zelk::test
