#pragma once
#include <cstdio>
#include <string_view>

namespace zelk::platform {

// The lines of --verbose: what a run chose (folders, display path, fonts, sound font,
// ...) and why, on standard error.  Off unless made with a destination; copies share
// it.  Without --verbose a run writes only what the README promises.
class Diagnostics {
  public:
    Diagnostics() = default;
    explicit Diagnostics(std::FILE* out) : out_(out) {}

    bool enabled() const { return out_ != nullptr; }
    // "zelk: <topic>: <text>" as one line (UTF-8), written with one call so that lines
    // from several threads never mix.
    void note(std::string_view topic, std::string_view text) const;

  private:
    std::FILE* out_ = nullptr;
};

} // namespace zelk::platform
