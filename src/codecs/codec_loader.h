#pragma once
#include "codecs/codec_module.h"

#include <string>

namespace zelk::codecs {

// The codec module, loaded on the first call (later calls answer at once, from any
// thread); nullptr when it cannot be loaded, with the reason in `why`.
//
// A program that links the module's code itself (the fuzz targets) uses that; others
// look for zelk-codecs.so beside the executable (<bin>/../lib/<arch>/zelk, where an
// install puts it, wherever the prefix is), then in the build tree, then under the
// configured prefix.  The loaded module stays for the life of the process, like the
// libraries linked at start.
const CodecModule* codecModule(std::string* why = nullptr);

// The file the module was loaded from ("" when it is linked in or not loaded).
std::string codecModulePath();

} // namespace zelk::codecs
