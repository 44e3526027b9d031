// Text for the SDL painters: DejaVu Sans Bold at any pixel size, rendered once per (text, size, colour, outline)
// and kept as a texture while it is drawn; textures unused for a while are dropped.
#pragma once

#include "platform/base/math.h"
#include "platform/render/sdl_handles.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace rt {

/// Finds a font file among the system's font folders; throws std::runtime_error naming the package when missing.
[[nodiscard]] std::filesystem::path FindFontFile(std::string_view fileName);

class TextCache {
public:
    /// A rendered text: its texture and size in target pixels.
    struct Entry {
        sdl::Texture texture;
        int width = 0;
        int height = 0;
        int64_t lastUsed = 0;
    };

    /// Opens the font; throws std::runtime_error when the font file or SDL_ttf is missing.
    explicit TextCache(SDL_Renderer* renderer);

    /// The texture of a text; nullptr for empty text or when SDL_ttf fails. `outline` > 0 renders the outline only.
    [[nodiscard]] const Entry* Get(std::string_view text, int pixelSize, Color color, int outline);
    /// Width and height of a text in pixels at a size (lines split at '\n').
    [[nodiscard]] Vec2 Measure(std::string_view text, int pixelSize);
    /// Drops textures not drawn for a while; call once per frame.
    void EndFrame();
    /// Textures currently kept.
    [[nodiscard]] size_t Size() const { return entries.size(); }

private:
    TTF_Font* FontAt(int pixelSize, int outline);

    sdl::TtfLibrary ttf;
    SDL_Renderer* renderer;
    std::filesystem::path fontFile;
    std::map<std::pair<int, int>, sdl::Font> fonts;
    std::unordered_map<std::string, Entry> entries;
    int64_t frame = 0;
};

}  // namespace rt
