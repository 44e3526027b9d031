/*
 * Rasterises text into textures on first request and hands the same texture back while the text
 * stays in use. Get looks up a key built from the text and its style, and on a miss takes a font
 * from FontAt, renders a surface and uploads it. The frame counter links Get, which stamps entries
 * with it, to EndFrame, which advances it and evicts by age. Measure shares the fonts but creates
 * no textures.
 */
#include "platform/render/text_cache.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace rt {

namespace {

constexpr std::string_view kFontFile = "DejaVuSans-Bold.ttf";
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 400;
// Texts not drawn for this many frames are dropped; a hard cap keeps counters that change every frame bounded.
constexpr int64_t kKeepFrames = 120;
constexpr size_t kMaxEntries = 1024;

// The text goes last, after the numbers, so commas or bars inside it cannot make two keys collide.
// Opaque white "Hi" at size 24 without outline becomes "24,0,4294967295|Hi".
std::string CacheKey(std::string_view text, int size, SDL_Color c, int outline) {
    std::string key;
    key.reserve(text.size() + 16);
    key += std::to_string(size);
    key += ',';
    key += std::to_string(outline);
    key += ',';
    key += std::to_string((uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a);
    key += '|';
    key += text;
    return key;
}

}  // namespace

std::filesystem::path FindFontFile(std::string_view fileName) {
    std::array<std::filesystem::path, 3> folders{"/usr/share/fonts/truetype/dejavu", "/usr/local/share/fonts",
                                                 "/usr/share/fonts/TTF"};
    for (const auto& folder : folders) {
        std::error_code error;
        const auto candidate = folder / fileName;
        // The error_code overload does not throw, so a folder that is absent or unreadable just
        // moves the search on to the next.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    throw std::runtime_error("font " + std::string(fileName) +
                             " not found in /usr/share/fonts/truetype/dejavu (install the package fonts-dejavu-core)");
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer(renderer), fontFile(FindFontFile(kFontFile)) {
    // Opening one size now turns an unusable font file into an exception at construction instead
    // of missing text later.
    if (!FontAt(16, 0)) throw std::runtime_error("cannot open " + fontFile.string() + ": " + TTF_GetError());
}

// Outline and hinting are settings of the font object itself, so each size and outline pair gets
// its own font. The map owns it; a failed open is not remembered and is tried again on the next
// call.
TTF_Font* TextCache::FontAt(int pixelSize, int outline) {
    const auto key = std::make_pair(pixelSize, outline);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
    sdl::Font font(TTF_OpenFont(fontFile.c_str(), pixelSize));
    if (!font) return nullptr;
    TTF_SetFontOutline(font.get(), outline);
    TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    return fonts.emplace(key, std::move(font)).first->second.get();
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, Color color, int outline) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // The limit grows with the text: size 16 allows an outline of up to 5 pixels.
    outline = std::clamp(outline, 0, pixelSize / 4 + 1);
    const SDL_Color c{sdl::Channel(color.r), sdl::Channel(color.g), sdl::Channel(color.b), sdl::Channel(color.a)};
    const std::string key = CacheKey(text, pixelSize, c, outline);
    if (auto it = entries.find(key); it != entries.end()) {
        // The returned pointer stays good while other texts are added, because unordered_map does
        // not move its elements, but EndFrame may erase the entry.
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* font = FontAt(pixelSize, outline);
    if (!font) return nullptr;
    // SDL_ttf expects a terminated string, which a string_view does not promise.
    const std::string owned(text);
    // Wrapped rendering with no width limit breaks lines at '\n' only.
    sdl::Surface surface(owned.find('\n') == std::string::npos
                             ? TTF_RenderUTF8_Blended(font, owned.c_str(), c)
                             : TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), c, 0));
    if (!surface) return nullptr;
    sdl::Texture texture(SDL_CreateTextureFromSurface(renderer, surface.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Entry entry{std::move(texture), surface->w, surface->h, frame};
    return &entries.insert_or_assign(key, std::move(entry)).first->second;
}

Vec2 TextCache::Measure(std::string_view text, int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    TTF_Font* font = FontAt(pixelSize, 0);
    if (!font || text.empty()) return {0.0f, 0.0f};
    int widest = 0;
    int lines = 0;
    size_t start = 0;
    // The inclusive bound counts the empty line after a final '\n': "a\n" has two lines. After the
    // last line, start becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        ++lines;
        start = end + 1;
    }
    const int height = lines == 1 ? TTF_FontHeight(font) : TTF_FontLineSkip(font) * lines;
    return {static_cast<float>(widest), static_cast<float>(height)};
}

void TextCache::EndFrame() {
    ++frame;
    // The counter has already advanced, so an entry used in the frame just ended has age 1 and
    // survives even the strict limit. Over the cap, everything older goes at once.
    const int64_t keep = entries.size() > kMaxEntries ? 1 : kKeepFrames;
    std::erase_if(entries, [&](const auto& item) { return frame - item.second.lastUsed > keep; });
}

}  // namespace rt
