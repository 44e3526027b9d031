// Which OpenGL driver a window would get, asked of a short-lived child process. A driver that rasterises on the
// CPU (Mesa's llvmpipe) brings its own code compiler, some 40 MB that stay mapped once loaded; the game turns that
// driver down in favour of SDL's software renderer, so it is better never loaded into the game at all.
#pragma once

#include <string>

namespace rt {

/// The GL_RENDERER text of the OpenGL driver, read by a forked child that starts SDL's video, makes a hidden
/// window with an OpenGL context and exits. Empty when this process already runs SDL's video (the child would share
/// its display connection), or the child cannot tell within a few seconds.
[[nodiscard]] std::string ProbeGlRendererName();

/// True when the machine shows a device a GPU driver draws through (/dev/dri, NVIDIA's /dev/nvidiactl, WSL's
/// /dev/dxg); without one, OpenGL can only rasterise on the CPU.
[[nodiscard]] bool GpuDeviceVisible();

}  // namespace rt
