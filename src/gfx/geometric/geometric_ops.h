#pragma once
// The geometric and effect copies, for the commands and the compositor.
#include "gfx/geometric/geometric_mosaic.h"
#include "gfx/geometric/geometric_rotate.h"
#include "gfx/geometric/geometric_smooth_zoom.h"
#include "gfx/geometric/geometric_trapezoid.h"
#include "gfx/geometric/geometric_triangle.h"
#include "gfx/geometric/geometric_zoom.h"
