# The browser build's SDL2_image: only the stand-in header in src/platform/web/compat/SDL2/ (no PNG writing).
if(NOT TARGET SDL2_image::SDL2_image)
    add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
endif()
set(SDL2_image_FOUND TRUE)
