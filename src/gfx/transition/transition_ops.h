#pragma once
// The transition, mask and divide copies, for the commands and the compositor.
#include "gfx/copy/copy_bytes.h"
#include "gfx/transition/transition_blend_modes.h"
#include "gfx/transition/transition_displace.h"
#include "gfx/transition/transition_dissolve.h"
#include "gfx/transition/transition_mask_fade.h"
