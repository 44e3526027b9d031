/*
 * Draws frames in memory with SDL's software renderer and saves them as PNG. Surface, renderer,
 * text cache and painter are built in that order, each on the one before. A frame runs from
 * BeginFrame to EndFrame, after which SavePng reads the surface.
 */
#include "platform/render/offscreen_backend.h"

#include "platform/render/camera.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <stdexcept>

namespace rt {

namespace {

constexpr int kWidth = static_cast<int>(kCanvasSize.x);
constexpr int kHeight = static_cast<int>(kCanvasSize.y);

uint8_t Channel(float v) {
    // Adding 0.5 rounds to nearest: 0.5 gives 128, not 127.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

OffscreenBackend::OffscreenBackend()
    : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (!surface) throw std::runtime_error(std::string("cannot create the off-screen surface: ") + SDL_GetError());
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) throw std::runtime_error(std::string("cannot create the software renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    text = std::make_unique<TextCache>(renderer.get());
    painter = std::make_unique<SdlPainter>(renderer.get(), *text);
}

OffscreenBackend::~OffscreenBackend() {
    // Textures belong to the renderer: release them before it goes.
    painter.reset();
    text.reset();
}

Painter* OffscreenBackend::BeginFrame(const QualitySettings& quality, Color clear) {
    painter->SetQuality(quality);
    // A clip rectangle left from the previous frame would cut off this one's drawing.
    SDL_RenderSetClipRect(renderer.get(), nullptr);
    SDL_SetRenderDrawColor(renderer.get(), Channel(clear.r), Channel(clear.g), Channel(clear.b), 255);
    SDL_RenderClear(renderer.get());
    // The surface has the canvas's size, so the scale is 1 and there are no bars.
    painter->SetLetterbox(Letterbox::Fit(kWidth, kHeight));
    return painter.get();
}

void OffscreenBackend::EndFrame() {
    // SDL may batch draw calls; flushing puts them on the surface before SavePng reads it.
    SDL_RenderFlush(renderer.get());
    painter->EndFrame();
    text->EndFrame();
}

std::string OffscreenBackend::SavePng(const std::filesystem::path& file) const {
    if (IMG_SavePNG(surface.get(), file.c_str()) != 0) return IMG_GetError();
    return {};
}

}  // namespace rt
