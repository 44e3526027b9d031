/*
 * The constructor reads target, clip and blend mode before it switches to the texture, and the
 * destructor puts them back.
 */
#include "platform/render/render_target.h"

namespace rt {

RenderTarget::RenderTarget(SDL_Renderer* renderer, SDL_Texture* texture)
    : renderer(renderer), previous(SDL_GetRenderTarget(renderer)) {
    clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    active = SDL_SetRenderTarget(renderer, texture) == 0;
    if (active) SDL_RenderSetClipRect(renderer, nullptr);
}

RenderTarget::~RenderTarget() {
    // After a refused switch nothing was changed, so nothing is put back.
    if (!active) return;
    SDL_SetRenderTarget(renderer, previous);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer, blend);
}

}  // namespace rt
