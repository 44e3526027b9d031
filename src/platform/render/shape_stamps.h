// Translucent shapes of the user interface (the touch controls' discs and rings, rounded panels and bars) drawn
// once into a texture and stamped from it in later frames: a stamp is one textured quad instead of a fan of blended
// triangles. A shape is found again by its triangles in window pixels relative to their top-left pixel, so the same
// control at the same place (and size) reuses its stamp; stamps unused for a while are dropped.
#pragma once

#include "platform/render/sdl_handles.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace rt {

class ShapeStamps {
public:
    explicit ShapeStamps(SDL_Renderer* renderer);

    /// Draws the triangles (window pixels, one colour) through a stamp; false when no stamp can be made (the
    /// renderer cannot draw into textures, or the shape is too large), and the caller draws them itself.
    bool Draw(std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    /// Ends a frame: drops the stamps not drawn in the last kKeepFrames frames.
    void EndFrame();
    /// Stamps held now.
    [[nodiscard]] size_t Size() const { return stamps.size(); }

    /// Frames a stamp stays after it was last drawn.
    static constexpr int64_t kKeepFrames = 120;
    /// The largest stamp, in pixels of either side.
    static constexpr int kMaxSide = 2048;

private:
    struct Stamp {
        std::vector<int32_t> shape;  // the key: colour, counts, then quantised vertex offsets and indices
        sdl::Texture texture;
        int width = 0;
        int height = 0;
        int64_t lastFrame = 0;
    };

    Stamp* Make(std::vector<int32_t> shape, uint64_t hash, std::span<const SDL_Vertex> vertices,
                std::span<const int> indices, float left, float top, int width, int height);

    SDL_Renderer* renderer;
    bool targets;
    int64_t frame = 0;
    std::unordered_multimap<uint64_t, Stamp> stamps;
    std::vector<SDL_Vertex> moved;  // scratch: vertices moved into a stamp's texture
};

}  // namespace rt
