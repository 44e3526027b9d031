#include "platform/render/renderer_choice.h"

#include "platform/render/gl_probe.h"

#include <array>

namespace rt {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL driver's name, read through SDL so that the game does not link OpenGL; empty when it cannot be read.
std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    const unsigned char* name = getString(kGlRenderer);
    return name ? reinterpret_cast<const char*>(name) : "";
}

bool PlayerNamedRenderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return asked && *asked;
}

sdl::Renderer CreateSoftwareRenderer(SDL_Window* window) {
    // The software renderer's picture goes straight to the window (shared memory on X11) rather than through a
    // texture of another renderer, which would rasterise the whole window once more. SDL_FRAMEBUFFER_ACCELERATION
    // in the environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return sdl::Renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
}

}  // namespace

bool OpenGlKnownOnCpu() {
    if (PlayerNamedRenderer()) return false;
    return !GpuDeviceVisible() || IsSoftwareRasteriser(ProbeGlRendererName());
}

sdl::Renderer CreateWindowRenderer(SDL_Window* window, bool glKnownOnCpu) {
    const bool named = PlayerNamedRenderer();
    if (named && std::string_view(SDL_GetHint(SDL_HINT_RENDER_DRIVER)) == "software")
        return CreateSoftwareRenderer(window);
    // Known beforehand to rasterise on the CPU: its driver is never loaded here.
    if (!named && glKnownOnCpu) {
        if (sdl::Renderer software = CreateSoftwareRenderer(window)) return software;
    }
    sdl::Renderer renderer(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (renderer && !named && IsSoftwareRasteriser(GlRendererName())) {
        renderer.reset();
        if (sdl::Renderer software = CreateSoftwareRenderer(window)) return software;
        renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    }
    // Machines without a GPU driver still get a picture, from the software renderer.
    if (!renderer) renderer = CreateSoftwareRenderer(window);
    return renderer;
}

std::string DescribeRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "unknown";
    std::string name = info.name;
    if (name.starts_with("opengl")) {
        if (const std::string gl = GlRendererName(); !gl.empty()) name += " (" + gl + ")";
    }
    return name;
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    static constexpr std::array<std::string_view, 4> kCpuRasterisers{"llvmpipe", "softpipe", "Software Rasterizer",
                                                                     "swrast"};
    for (std::string_view name : kCpuRasterisers) {
        if (glRenderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace rt
