/*
 * Opens the game's window, gives it a renderer, a text cache and a painter, and runs each frame
 * between BeginFrame and EndFrame. BeginFrame sizes the letterbox from the renderer's pixels and
 * hands out the painter, or null when there is nothing to draw on; EndFrame presents only if a
 * painter was handed out. The remaining methods answer questions about size and pacing and switch
 * between a framed window and one covering the display.
 */
#include "platform/render/window_backend.h"

#include "platform/render/camera.h"
#include "platform/render/palette.h"
#include "platform/render/renderer_choice.h"
#include "platform/render/window_icon.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace rt {

namespace {

// SDL keeps only its latest error, so this has to be called before another SDL call can replace
// the reason.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

void SetIcon(SDL_Window* window) {
    std::vector<uint32_t> pixels = WindowIconPixels();
    // The surface borrows the pixel buffer rather than copying it, so the vector is declared first
    // and outlives it. A row is kWindowIconSize pixels of 4 bytes.
    const sdl::Surface icon(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                                               kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888));
    if (icon) SDL_SetWindowIcon(window, icon.get());  // without one the window manager shows its own
}

}  // namespace

// The OpenGL question must be answered before SDL's video starts. Members are initialised in the
// order of their declaration, so glOnCpu has to be declared ahead of subsystems.
WindowBackend::WindowBackend(const std::string& title, bool fullscreen)
    : glOnCpu(OpenGlKnownOnCpu()), subsystems(SDL_INIT_VIDEO | SDL_INIT_EVENTS) {
    // When no display answers, SDL falls back to drivers that show nothing; only take them when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        throw std::runtime_error("no display answered; SDL offers only its " + driver + " video driver");
    // SDL reads this hint when a texture is created, so it is set before any exists; "1" asks for
    // linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(kCanvasSize.x), static_cast<int>(kCanvasSize.y),
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) Fail("cannot open the window");
    SDL_SetWindowMinimumSize(window.get(), 320, 180);
    SetIcon(window.get());
    renderer = CreateWindowRenderer(window.get(), glOnCpu);
    if (!renderer) Fail("cannot create a renderer for the window");
    rendererName = DescribeRenderer(renderer.get());
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    text = std::make_unique<TextCache>(renderer.get());
    painter = std::make_unique<SdlPainter>(renderer.get(), *text);
    // The parameter hides the member of the same name here; ToggleFullscreen reads and sets the
    // member.
    if (fullscreen) ToggleFullscreen();
}

WindowBackend::~WindowBackend() {
    // Textures belong to the renderer, the renderer to the window: release them in that order.
    painter.reset();
    // The painter holds a reference to the text cache, so the cache goes after it.
    text.reset();
    renderer.reset();
    window.reset();
}

// Null means the frame is to be skipped, because the window is minimised or has no pixels; drawing
// then stays false.
Painter* WindowBackend::BeginFrame(const QualitySettings& quality, Color clear) {
    drawing = false;
    if (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_MINIMIZED) return nullptr;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer.get(), &width, &height) != 0 || width <= 0 || height <= 0) return nullptr;
    const Letterbox box = Letterbox::Fit(width, height);
    SDL_RenderSetClipRect(renderer.get(), nullptr);
    const Color bars = palette::kLetterbox;
    SDL_SetRenderDrawColor(renderer.get(), sdl::Channel(bars.r), sdl::Channel(bars.g), sdl::Channel(bars.b), 255);
    // The whole target takes the bar colour first and the canvas is painted over it, which leaves
    // the bars around the canvas.
    SDL_RenderClear(renderer.get());
    painter->SetQuality(quality);
    // The letterbox must be set before the fill below, which is mapped through it.
    painter->SetLetterbox(box);
    painter->FillRect({0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y}, {clear.r, clear.g, clear.b, 1.0f});
    drawing = true;
    return painter.get();
}

void WindowBackend::EndFrame() {
    if (drawing) SDL_RenderPresent(renderer.get());
    drawing = false;
    // The caches age in skipped frames too, so their unused textures are also dropped while the
    // window is minimised.
    painter->EndFrame();
    text->EndFrame();
}

// Fitted to the window's size, in which SDL reports mouse positions, and not to the renderer's
// pixels: on a high-density display a 1280 by 720 window may have 2560 by 1440 of them.
Letterbox WindowBackend::EventLetterbox() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.get(), &width, &height);
    return Letterbox::Fit(width, height);
}

// Where presenting waits for the display, the small guard of 1/240 s is enough. Otherwise the
// result is one refresh period: about 6.9 ms at 144 Hz, or 16.7 ms when the rate is unknown and 60
// is assumed.
double WindowBackend::ShortestFrameSeconds() const {
    constexpr double kPacedGuardSeconds = 1.0 / 240.0;
    constexpr int kAssumedRefreshHz = 60;
    SDL_RendererInfo info{};
    // SDL's software renderer says it syncs presents, but on X11 it does not wait for anything.
    if (SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
        !(info.flags & SDL_RENDERER_SOFTWARE))
        return kPacedGuardSeconds;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window.get());
    const int hz = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
                       ? mode.refresh_rate
                       : kAssumedRefreshHz;
    return 1.0 / hz;
}

Vec2 WindowBackend::WindowSize() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.get(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

bool WindowBackend::IsFullscreen() const {
    return fullscreen;
}

// Fullscreen here is a borderless window laid over the display it is on, with no change of video
// mode. If the display cannot be found, nothing changes.
void WindowBackend::ToggleFullscreen() {
    SDL_Window* w = window.get();
    if (!fullscreen) {
        SDL_Rect bounds{};
        const int display = SDL_GetWindowDisplayIndex(w);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;  // SDL has said why
        // The position and size are saved before the border goes and the window grows, as they are
        // what the way back restores.
        SDL_GetWindowPosition(w, &windowed.x, &windowed.y);
        SDL_GetWindowSize(w, &windowed.w, &windowed.h);
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, bounds.x, bounds.y);
        SDL_SetWindowSize(w, bounds.w, bounds.h);
        SDL_RaiseWindow(w);
        fullscreen = true;
        return;
    }
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowSize(w, windowed.w, windowed.h);
    SDL_SetWindowPosition(w, windowed.x, windowed.y);
    fullscreen = false;
}

}  // namespace rt
