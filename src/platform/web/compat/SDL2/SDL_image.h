// The browser build's stand-in for SDL2_image: the off-screen back end's PNG screenshots, the only use, are not
// taken in a page; a request fails with this reason.
#pragma once

#include <SDL2/SDL.h>

inline int IMG_SavePNG(SDL_Surface*, const char*) {
    return -1;
}
inline const char* IMG_GetError() {
    return "PNG screenshots are not available in the browser build";
}
