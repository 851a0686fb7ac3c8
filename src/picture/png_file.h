#pragma once
#include "picture/image.h"

#include <string>

namespace zelk::picture {

// Writes a picture as a PNG file:
//   32-bit with has-alpha: RGBA, the alpha bytes as stored;
//   32-bit without:        RGB (the alpha bytes mean nothing there);
//   8-bit:                 indexed, with the picture's palette.
// Other depths cannot be written.  False with a message in `error` on failure.
bool writePng(const Image& image, const std::string& path, std::string& error);

// Reads any PNG into a 32-bit picture; has-alpha is set when the file carries
// transparency (an alpha channel or a transparent palette entry), and the alpha bytes
// are 0xFF otherwise.  False with a message in `error` on failure.
bool readPng(const std::string& path, Image& out, std::string& error);

// "libpng <linked version> (built with <version>)", for the --version lines.
std::string pngLibraryVersion();

} // namespace zelk::picture
