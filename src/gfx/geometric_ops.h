#pragma once
// The geometric and effect copies, for the commands and the compositor.
#include "gfx/geometric_mosaic.h"
#include "gfx/geometric_rotate.h"
#include "gfx/geometric_smooth_zoom.h"
#include "gfx/geometric_trapezoid.h"
#include "gfx/geometric_triangle.h"
#include "gfx/geometric_zoom.h"
