/*
 * Constructors start SDL's parts and throw on failure; destructors stop them again.
 */
#include "platform/render/sdl_handles.h"

#include <stdexcept>
#include <string>

namespace rt::sdl {

Subsystems::Subsystems(Uint32 flags) : flags(flags) {
    // A throwing constructor gets no destructor call, so a failed start is not followed by a quit.
    if (SDL_InitSubSystem(flags) != 0) throw std::runtime_error(std::string("SDL cannot start: ") + SDL_GetError());
}

Subsystems::~Subsystems() {
    SDL_QuitSubSystem(flags);
}

TtfLibrary::TtfLibrary() {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
}

TtfLibrary::~TtfLibrary() {
    TTF_Quit();
}

}  // namespace rt::sdl
