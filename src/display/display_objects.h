#pragma once
#include "vm/runtime.h"

#include <cstdint>

namespace zelk::display {

// The DirectX version this runtime reports: version word 4.09 (DirectX 9) with revision
// 904, since its Direct3D path always works (on the GPU, or in software).
constexpr uint32_t kDirectXVersion = 0x00040009u, kDirectXRevision = 904;

// The start-up check of the DirectX version: records it; a version older than 7 would
// warn and make DirectX unavailable (use DirectX -1).
void checkDirectXVersion(Runtime& rt);

// After the main window exists: Direct3D asked of a DirectX older than 9.0c (version 4.09
// with revision 903) warns "初期化中の警告(0)" and falls back to DirectDraw; otherwise
// the Direct3D object is made when Direct3D is used.  DirectDraw is always available.
void initDisplayObjects(Runtime& rt);

} // namespace zelk::display
