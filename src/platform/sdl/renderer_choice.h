#pragma once

namespace zelk::platform::sdl {

// Whether OpenGL on this machine can only be Mesa's software rasterizer (llvmpipe or
// softpipe): no GPU device node (/dev/dri/renderD*, /dev/dri/card*, /dev/nvidiactl), or
// LIBGL_ALWAYS_SOFTWARE / GALLIUM_DRIVER asking for it.  Opening such an OpenGL costs
// about a third of a second (LLVM loaded, shaders compiled) and draws no faster than
// SDL's software renderer, so the window then takes the software renderer and shows
// its picture through the window system directly (X11 shared memory).
bool openGlIsSoftwareOnly();

// The window's renderer: SDL's software renderer when OpenGL would be software only
// and nobody named a render driver (SDL_RENDER_DRIVER, e.g. =opengl to test the GPU
// device on llvmpipe); otherwise SDL's first accelerated one.
bool preferSoftwareRenderer();

} // namespace zelk::platform::sdl
