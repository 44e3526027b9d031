// Drawing without a display: SDL's software renderer on a 1280×720 surface, saved as PNG.
#pragma once

#include "platform/render/render_backend.h"
#include "platform/render/sdl_handles.h"
#include "platform/render/sdl_painter.h"
#include "platform/render/text_cache.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rt {

class OffscreenBackend : public RenderBackend {
public:
    /// Needs no video driver. Throws std::runtime_error when SDL, SDL_ttf or the font is missing.
    OffscreenBackend();
    ~OffscreenBackend() override;

    Painter* BeginFrame(const QualitySettings& quality, Color clear) override;
    void EndFrame() override;

    /// Writes the last frame as a PNG file; returns an empty string, or the reason it failed.
    [[nodiscard]] std::string SavePng(const std::filesystem::path& file) const;
    /// The surface holding the last frame (ARGB8888, 1280×720).
    [[nodiscard]] SDL_Surface* Surface() const { return surface.get(); }

private:
    sdl::Surface surface;
    sdl::Renderer renderer;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<SdlPainter> painter;
};

}  // namespace rt
