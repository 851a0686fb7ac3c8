#pragma once
#include "config/setup_dialog.h"
#include "vm/runtime.h"

#include <cstdint>
#include <optional>

namespace zelk::display {

// The DirectX version this runtime reports: version word 4.09 (DirectX 9) with revision
// 904, since its Direct3D path always works (on the GPU, or in software).
constexpr uint32_t kDirectXVersion = 0x00040009u, kDirectXRevision = 904;

// The built-in version query that stands in for the DirectX set-up library: version
// 4.09 with revision 904 when the Direct3D path works (its reference rasterizer makes a
// device), else nothing, as from a missing library.
std::optional<config::DirectXVersion> queryDirectXVersion();

// The start-up check of the DirectX version: records what the query found (0 and 0
// when it found nothing, without a message: the set-up dialog then disables Direct3D);
// a version older than 7 warns and makes DirectX unavailable (use DirectX -1).
void checkDirectXVersion(Runtime& rt, std::optional<config::DirectXVersion> found);
void checkDirectXVersion(Runtime& rt);

// After the main window exists: Direct3D asked of a DirectX older than 9.0c (version 4.09
// with revision 903) warns "初期化中の警告(0)" and falls back to DirectDraw; otherwise
// the Direct3D object is made when Direct3D is used.  DirectDraw is always available.
void initDisplayObjects(Runtime& rt);

} // namespace zelk::display
