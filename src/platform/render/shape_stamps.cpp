/*
 * Draws a shape of one colour by painting it once into a small texture and copying that texture
 * whenever the same shape comes back, also at another whole-pixel position. Draw builds a key from
 * colour, vertex offsets and indices, looks it up by hash and lets Make paint a missing stamp. A
 * false result means nothing was drawn and the caller must draw the shape itself. EndFrame moves
 * the frame counter on and drops stamps that went unused for too long.
 */
#include "platform/render/shape_stamps.h"

#include "platform/render/render_target.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Vertex offsets are told apart to a sixteenth of a pixel: closer shapes cover the same pixels.
constexpr float kSubpixels = 16.0f;

// Mixes in whole 32-bit values, not bytes. Equal hashes do not prove equal shapes, so Draw
// compares the full key as well.
uint64_t Hash(const std::vector<int32_t>& values) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (int32_t v : values) {
        h ^= static_cast<uint32_t>(v);
        h *= 1099511628211ull;
    }
    return h;
}

int32_t PackedColour(const SDL_Color& c) {
    return static_cast<int32_t>((uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a);
}

bool SameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

ShapeStamps::ShapeStamps(SDL_Renderer* renderer)
    : renderer(renderer), targets(SDL_RenderTargetSupported(renderer) == SDL_TRUE) {}

bool ShapeStamps::Draw(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    if (!targets || vertices.empty() || indices.empty()) return false;
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (const SDL_Vertex& v : vertices) {
        // The key holds a single colour, so a shape with mixed colours is refused.
        if (!SameColour(v.color, vertices[0].color)) return false;
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return false;
    const float left = std::floor(minX);
    const float top = std::floor(minY);
    // The extra pixel leaves room at the far edge: 10.3 to 20.6 gives left 10 and width 21 - 10 +
    // 1 = 12.
    const float width = std::ceil(maxX) - left + 1.0f;
    const float height = std::ceil(maxY) - top + 1.0f;
    if (width > kMaxSide || height > kMaxSide) return false;

    std::vector<int32_t> shape;
    shape.reserve(3 + 2 * vertices.size() + indices.size());
    shape.push_back(PackedColour(vertices[0].color));
    shape.push_back(static_cast<int32_t>(vertices.size()));
    shape.push_back(static_cast<int32_t>(indices.size()));
    for (const SDL_Vertex& v : vertices) {
        // Offsets count from the floored corner, so a shape at 10.3 and one at 42.3 both store
        // lround(0.3 * 16) = 5 and can share a stamp.
        shape.push_back(static_cast<int32_t>(std::lround((v.position.x - left) * kSubpixels)));
        shape.push_back(static_cast<int32_t>(std::lround((v.position.y - top) * kSubpixels)));
    }
    shape.insert(shape.end(), indices.begin(), indices.end());
    const uint64_t hash = Hash(shape);

    Stamp* stamp = nullptr;
    for (auto [at, end] = stamps.equal_range(hash); at != end && !stamp; ++at) {
        if (at->second.shape == shape) stamp = &at->second;
    }
    if (!stamp) {
        stamp = Make(std::move(shape), hash, vertices, indices, left, top, static_cast<int>(width),
                     static_cast<int>(height));
        if (!stamp) return false;
    }
    stamp->lastFrame = frame;
    // One textured quad, pixel for pixel: its corners on whole pixels, so nothing is resampled.
    const float right = left + static_cast<float>(stamp->width);
    const float bottom = top + static_cast<float>(stamp->height);
    // White leaves the texture's colours unchanged; the shape's colour and alpha are already in
    // them.
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex quad[4] = {{{left, top}, white, {0.0f, 0.0f}},
                                {{right, top}, white, {1.0f, 0.0f}},
                                {{right, bottom}, white, {1.0f, 1.0f}},
                                {{left, bottom}, white, {0.0f, 1.0f}}};
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, stamp->texture.get(), quad, 4, corners, 6);
    return true;
}

ShapeStamps::Stamp* ShapeStamps::Make(std::vector<int32_t> shape, uint64_t hash, std::span<const SDL_Vertex> vertices,
                                      std::span<const int> indices, float left, float top, int width, int height) {
    sdl::Texture texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Works on a copy, because the caller still needs the original positions to draw directly if
    // this fails.
    moved.assign(vertices.begin(), vertices.end());
    for (SDL_Vertex& v : moved) {
        v.position.x -= left;
        v.position.y -= top;
    }
    {
        // The shape's own colour and alpha copied into a transparent texture: stamping it blends as drawing did.
        RenderTarget into(renderer, texture.get());
        if (!into.Active()) return nullptr;
        // Without blending, a pixel touched by two triangles gets the shape's alpha once, not
        // twice.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, nullptr, moved.data(), static_cast<int>(moved.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }
    // The block above has ended, so the renderer is back on its former target when Draw copies the
    // stamp.
    auto at = stamps.emplace(hash, Stamp{std::move(shape), std::move(texture), width, height, frame});
    return &at->second;
}

void ShapeStamps::EndFrame() {
    ++frame;
    std::erase_if(stamps, [&](const auto& entry) { return frame - entry.second.lastFrame > kKeepFrames; });
}

}  // namespace rt
