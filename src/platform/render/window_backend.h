// Drawing into a resizable SDL window: the canvas letterboxed to 16:9, presented in step with the display. The
// window carries the game's icon and can fill the desktop (fullscreen at the desktop's own resolution).
#pragma once

#include "platform/render/letterbox.h"
#include "platform/render/render_backend.h"
#include "platform/render/sdl_handles.h"
#include "platform/render/sdl_painter.h"
#include "platform/render/text_cache.h"

#include <memory>
#include <string>

namespace rt {

class WindowBackend : public RenderBackend {
public:
    /// Opens the window titled `title`, filling the desktop when `fullscreen`; throws std::runtime_error with SDL's
    /// reason when there is no display.
    explicit WindowBackend(const std::string& title, bool fullscreen = false);
    ~WindowBackend() override;

    Painter* BeginFrame(const QualitySettings& quality, Color clear) override;
    void EndFrame() override;

    /// The letterbox in window coordinates, as mouse and touch events report them.
    [[nodiscard]] Letterbox EventLetterbox() const;
    /// The window's size in its own coordinates (points).
    [[nodiscard]] Vec2 WindowSize() const;
    /// True while the window fills the desktop.
    [[nodiscard]] bool IsFullscreen() const;
    /// Switches between filling the desktop and the window it was (F11, Alt+Enter). The window fills the display
    /// as a borderless window of the display's size at its corner, which needs no window manager to grant it (SDL's
    /// desktop fullscreen asks one, and without one draws for a size the window never got); going back restores
    /// the frame, place and size it had.
    void ToggleFullscreen();
    /// The renderer drawing the window, as DescribeRenderer names it ("software", "opengl (llvmpipe ...)").
    [[nodiscard]] const std::string& RendererName() const { return rendererName; }
    /// The shortest a frame should last, in seconds: where presenting waits for the display's refresh, only a guard
    /// (1/240 s) for displays that do not; where it cannot (the software renderer), one refresh of the display
    /// (1/60 s when the display does not say), so the loop neither runs far past the screen nor burns a core.
    [[nodiscard]] double ShortestFrameSeconds() const;

private:
    bool glOnCpu;  // asked before `subsystems` starts SDL's video here
    sdl::Subsystems subsystems;
    sdl::Window window;
    sdl::Renderer renderer;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<SdlPainter> painter;
    std::string rendererName;
    bool drawing = false;
    bool fullscreen = false;
    SDL_Rect windowed{};  // the window's place and size before it filled the display
};

}  // namespace rt
