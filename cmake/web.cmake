# The browser build (emcmake, from scripts/web.sh): the same sources as the desktop, with the libraries built from
# Debian's source packages in RUNFIRE_WEB_LIBS, the header-only ones as interface targets, the runtime's browser
# parts from src/platform/web/ and the page (web/) written to page/ in the build folder.
set(RUNFIRE_WEB_LIBS "" CACHE PATH "The prefix scripts/web.sh builds the browser's libraries into")
if(NOT EXISTS "${RUNFIRE_WEB_LIBS}/include/SDL2/SDL.h")
    message(FATAL_ERROR "RUNFIRE_WEB_LIBS (${RUNFIRE_WEB_LIBS}) holds no libraries: build with scripts/web.sh")
endif()

# C++ exceptions are off by default in emscripten; the runtime catches a component's exception and goes on.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# The shims for what libc++ 13 lacks come first; then the libraries' headers.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/src/platform/web/compat)
include_directories(SYSTEM ${RUNFIRE_WEB_LIBS}/include)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
find_package(SQLite3 REQUIRED)
# SDL2_image writes the off-screen back end's PNG screenshots, which a page does not take: a stand-in header.
set(SDL2_image_DIR ${PROJECT_SOURCE_DIR}/cmake/web)
# The libraries' static targets under the names the runtime's folders link.
find_package(SDL2 REQUIRED GLOBAL)
find_package(SDL2_ttf REQUIRED GLOBAL)
find_package(SDL2_mixer REQUIRED GLOBAL)
add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
