#pragma once
#include "gfx/frame/frame.h"

#include <memory>
#include <string>

namespace zelk::gfx {

// Writes a frame (or the screen image, which has the same layout) as a PNG file:
//   32-bit with has-alpha: RGBA, the alpha bytes as stored;
//   32-bit without:        RGB (the alpha bytes mean nothing there);
//   8-bit:                 indexed, with the frame's palette.
// Other depths cannot be written.  False with a message in `error` on failure.
bool writePng(const Frame& frame, const std::string& path, std::string& error);

// Reads any PNG into a new 32-bit frame; has-alpha is set when the file carries
// transparency (an alpha channel or a transparent palette entry), and the alpha bytes
// are 0xFF otherwise.  nullptr with a message in `error` on failure.
std::unique_ptr<Frame> readPng(const std::string& path, std::string& error);

// "libpng <linked version> (built with <version>)", for the --version lines.
std::string pngLibraryVersion();

} // namespace zelk::gfx
