// Drawing into a texture for a while: the renderer's target, clip and blend mode as they were come back at the end.
#pragma once

#include "platform/render/sdl_handles.h"

namespace rt {

class RenderTarget {
public:
    /// Makes `texture` (created with SDL_TEXTUREACCESS_TARGET) the renderer's target.
    RenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// False when the renderer refused the texture as its target (nothing is drawn into it then).
    [[nodiscard]] bool Active() const { return active; }

private:
    SDL_Renderer* renderer;
    SDL_Texture* previous;
    SDL_Rect clip{};
    bool clipped = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool active = false;
};

}  // namespace rt
