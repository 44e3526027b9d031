// Which SDL renderer a window draws with. Where the OpenGL driver rasterises on the CPU (Mesa's llvmpipe or
// softpipe, as on machines without a GPU, virtual machines and remote desktops), SDL's own software renderer draws
// the game's frames several times faster, so the window takes it; a renderer the player names in SDL_RENDER_DRIVER
// is taken as it is.
#pragma once

#include "platform/render/sdl_handles.h"

#include <string>
#include <string_view>

namespace rt {

/// What the choice needs before SDL's video starts in this process, unless the player named a renderer: true when
/// OpenGL would rasterise on the CPU, known without loading its driver here (no GPU device at all, or a CPU
/// rasteriser named by a short-lived child process: ProbeGlRendererName).
[[nodiscard]] bool OpenGlKnownOnCpu();

/// A renderer for the window: the accelerated one (presenting in step with the display) unless it rasterises on
/// the CPU and the player named no renderer, else SDL's software renderer; null when none can be made. With
/// `glKnownOnCpu` (OpenGlKnownOnCpu's answer) OpenGL is not tried in this process.
[[nodiscard]] sdl::Renderer CreateWindowRenderer(SDL_Window* window, bool glKnownOnCpu);

/// The renderer's name as SDL gives it ("opengl", "software", ...), and for OpenGL renderers the driver's own name
/// in brackets ("opengl (llvmpipe (LLVM 15.0.7, 256 bits))").
[[nodiscard]] std::string DescribeRenderer(SDL_Renderer* renderer);

/// True when an OpenGL driver's GL_RENDERER text names a rasteriser that runs on the CPU.
[[nodiscard]] bool IsSoftwareRasteriser(std::string_view glRenderer);

}  // namespace rt
