#pragma once
#include "platform/direct3d.h"

#include <memory>

namespace zelk::raster {
class SoftwareDevice;
}

namespace zelk::sprite {

// The Direct3D objects of a run.  The device is the platform's (drawn on the GPU) when
// the window offers one, else the reference rasterizer, which the runtime then owns.
struct Direct3DState {
    Direct3DState();
    ~Direct3DState();
    Direct3DState(Direct3DState&&) noexcept;
    Direct3DState& operator=(Direct3DState&&) noexcept;

    // The Direct3D object: made at start-up by the display layer when Direct3D is used.
    bool objectMade = false;
    // The device in use, nullptr until the first mode switch creates it.
    platform::Direct3DDevice* device = nullptr;
    std::unique_ptr<raster::SoftwareDevice> software;
    // Lost devices recovered so far.
    int recoveries = 0;
};

} // namespace zelk::sprite
