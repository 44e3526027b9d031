// The Painter on an SDL renderer (window or software surface): canvas units mapped through a letterbox,
// polygons through SDL_RenderGeometry, text through the text cache.
#pragma once

#include "platform/render/letterbox.h"
#include "platform/render/painter.h"
#include "platform/render/quality.h"
#include "platform/render/shape_stamps.h"
#include "platform/render/text_cache.h"

#include <unordered_map>
#include <vector>

namespace rt {

class SdlPainter : public Painter {
public:
    SdlPainter(SDL_Renderer* renderer, TextCache& text);

    /// Where the canvas lies on the target and how large, for the frame about to be drawn.
    void SetLetterbox(const Letterbox& box);
    /// Tessellation and outlines of the current quality level.
    void SetQuality(const QualitySettings& settings);

    void FillRect(Rect rect, Color color, float cornerRadius = 0.0f) override;
    void StrokeRect(Rect rect, Color color, float width, float cornerRadius = 0.0f) override;
    void FillCircle(Vec2 center, float radius, Color color) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void FillPolygonAround(std::span<const Vec2> points, Color color, Rect hole) override;
    void DrawText(std::string_view text, Rect box, float fontSize, Color color, TextAlign align,
                  Color outline = {0, 0, 0, 0}) override;
    [[nodiscard]] Vec2 MeasureText(std::string_view text, float fontSize) override;
    void StrokeCircle(Vec2 center, float radius, Color color, float width) override;
    void FillGradientRect(Rect rect, Color top, Color bottom) override;
    void PushClip(Rect rect) override;
    void PopClip() override;
    void DrawLayer(uint64_t key, Rect area, bool opaque, const std::function<void(Painter&)>& draw) override;
    /// Ends a frame: drops the stamps and layers not drawn for a while.
    void EndFrame();

private:
    // How a shape of the user interface is drawn: straight, or through a stamp made once (translucent controls).
    enum class Via { Direct, Stamp };
    struct Layer {
        sdl::Texture texture;
        Letterbox box;  // the target's letterbox the picture was painted for
        int64_t lastFrame = 0;
    };

    void FillPlainRect(Rect rect, Color color);
    void Fan(std::span<const Vec2> points, Color color, Via via);
    void Band(std::span<const Vec2> outer, std::span<const Vec2> inner, Color color);
    void Submit(Via via);
    [[nodiscard]] static SDL_Rect PixelRect(Rect window);
    void ApplyClip();
    [[nodiscard]] SDL_Vertex Vertex(Vec2 canvas, Color color) const;

    SDL_Renderer* renderer;
    TextCache& text;
    Letterbox box;
    QualitySettings quality;
    std::vector<SDL_Rect> clips;
    std::vector<SDL_Vertex> vertices;  // scratch, reused between calls
    std::vector<int> indices;
    ShapeStamps stamps;
    bool inLayer = false;  // a layer's picture is being painted: its shapes go straight into it
    std::unordered_map<uint64_t, Layer> layers;
    int64_t frame = 0;
};

}  // namespace rt
