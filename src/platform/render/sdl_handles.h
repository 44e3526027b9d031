// Owning handles for SDL objects, so every window, renderer, surface, texture and font is released exactly once.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace rt::sdl {

/// A colour channel 0..1 as SDL's 0..255, rounded.
inline uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

struct WindowCloser {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererCloser {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceCloser {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureCloser {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using Window = std::unique_ptr<SDL_Window, WindowCloser>;
using Renderer = std::unique_ptr<SDL_Renderer, RendererCloser>;
using Surface = std::unique_ptr<SDL_Surface, SurfaceCloser>;
using Texture = std::unique_ptr<SDL_Texture, TextureCloser>;
using Font = std::unique_ptr<TTF_Font, FontCloser>;

/// SDL subsystems held for an object's lifetime (SDL counts nested initialisations).
class Subsystems {
public:
    /// Throws std::runtime_error with SDL's reason when they cannot start.
    explicit Subsystems(Uint32 flags);
    ~Subsystems();
    Subsystems(const Subsystems&) = delete;
    Subsystems& operator=(const Subsystems&) = delete;

private:
    Uint32 flags;
};

/// SDL_ttf held for an object's lifetime.
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
};

}  // namespace rt::sdl
