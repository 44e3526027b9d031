#include "platform/render/frame_drawer.h"

#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/palette.h"
#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rt {

namespace {

constexpr Rect kCanvas{0.0f, 0.0f, kCanvasSize.x, kCanvasSize.y};
// Layer keys: the kind in the high half, what varies with the quality level in the low half.
constexpr uint64_t kSkyLayer = uint64_t{1} << 32;

// Visits objects depth-first from the roots, in scene order, skipping inactive branches.
template <class F>
void ForEachActiveObject(const Scene& scene, F&& visit) {
    const auto walk = [&](const auto& self, GameObject& object) -> void {
        if (!object.ActiveInHierarchy() || object.IsDestroyed() || !object.IsLive()) return;
        visit(object);
        // By index: a drawing hook that adds an object must not invalidate the walk.
        for (size_t i = 0; i < object.Children().size(); ++i)
            self(self, *object.Children()[i]);
    };
    for (size_t i = 0; i < scene.Roots().size(); ++i)
        walk(walk, *scene.Roots()[i]);
}

template <class F>
void ForEachActiveObject(Runtime& runtime, F&& visit) {
    ForEachActiveObject(runtime.Scenes().Active(), visit);
    ForEachActiveObject(runtime.Scenes().Survivors(), visit);
}

bool Usable(const Component& c) {
    return c.Enabled() && !c.IsDestroyed();
}

void DrawSky(Painter& painter, const QualitySettings& quality, Color flat) {
    if (!quality.skyGradient) {
        painter.FillRect(kCanvas, flat);
        return;
    }
    // The dusk sky and its sun never move: painted once per level and target size, then copied each frame.
    const uint64_t key = kSkyLayer | static_cast<uint64_t>(static_cast<uint32_t>(quality.circleSegments));
    painter.DrawLayer(key, kCanvas, true, [](Painter& sky) {
        const float middle = kCanvasSize.y * 0.55f;
        sky.FillGradientRect({0.0f, 0.0f, kCanvasSize.x, middle}, palette::kSkyTop, palette::kSkyMiddle);
        sky.FillGradientRect({0.0f, middle, kCanvasSize.x, kCanvasSize.y - middle}, palette::kSkyMiddle,
                             palette::kSkyHorizon);
        // High enough that the far hills' flat stretches never cut it with a straight edge, clear of the buttons.
        sky.FillCircle({kCanvasSize.x * 0.72f, kCanvasSize.y * 0.58f}, 70.0f, palette::kSun);
    });
}

// A hill line as vertical strips; `shift` (canvas units) scrolls it with the camera at the layer's parallax.
void DrawHills(Painter& painter, float shift, float baseline, float height, Color color) {
    constexpr float kStrip = 16.0f;
    const auto top = [&](float x) {
        const float u = (x + shift) * 0.004f;
        return baseline - height * (0.55f + 0.30f * std::sin(u) + 0.15f * std::sin(u * 2.7f + 1.3f));
    };
    for (float x = 0.0f; x < kCanvasSize.x; x += kStrip) {
        // A plain body under the lower end, and a small quad for the slope above it.
        const float left = top(x);
        const float right = top(x + kStrip);
        const float body = std::max(left, right);
        painter.FillRect({x, body, kStrip, kCanvasSize.y - body}, color);
        const Vec2 cap[4] = {{x, left}, {x + kStrip, right}, {x + kStrip, body}, {x, body}};
        painter.FillPolygon(cap, color);
    }
}

bool OffCanvas(const std::vector<Vec2>& points) {
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (Vec2 p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return maxX < 0.0f || minX > kCanvasSize.x || maxY < 0.0f || minY > kCanvasSize.y;
}

// The box an axis-aligned four-cornered outline fills, or nothing.
std::optional<Rect> AxisAlignedBox(const std::vector<Vec2>& points) {
    if (points.size() != 4) return std::nullopt;
    constexpr float kSame = 1e-3f;
    const auto same = [](float a, float b) { return std::fabs(a - b) <= kSame; };
    const bool first = same(points[0].y, points[1].y) && same(points[1].x, points[2].x) &&
                       same(points[2].y, points[3].y) && same(points[3].x, points[0].x);
    const bool second = same(points[0].x, points[1].x) && same(points[1].y, points[2].y) &&
                        same(points[2].x, points[3].x) && same(points[3].y, points[0].y);
    if (!first && !second) return std::nullopt;
    const float x0 = std::min(points[0].x, points[2].x);
    const float y0 = std::min(points[0].y, points[2].y);
    return Rect{x0, y0, std::max(points[0].x, points[2].x) - x0, std::max(points[0].y, points[2].y) - y0};
}

// A soft shadow: the shape offset down and to the right, in two faint layers, the outer one grown by a few pixels.
// Under an opaque box (platforms, walls) only the fringe that shows around it is blended.
void DrawShadow(Painter& painter, const std::vector<Vec2>& points, bool opaque) {
    constexpr Vec2 kOffset{5.0f, 7.0f};
    Vec2 centre;
    for (Vec2 p : points)
        centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(points.size()));
    const Color layerColor{palette::kShadow.r, palette::kShadow.g, palette::kShadow.b, palette::kShadow.a * 0.5f};
    const std::optional<Rect> hole = opaque ? AxisAlignedBox(points) : std::nullopt;
    std::vector<Vec2> layer(points.size());
    for (float grow : {4.0f, 0.0f}) {
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec2 out = points[i] - centre;
            const float length = out.Length();
            layer[i] = points[i] + kOffset + (length > 0.0f ? out * (grow / length) : Vec2{});
        }
        if (hole) {
            painter.FillPolygonAround(layer, layerColor, *hole);
        } else {
            painter.FillPolygon(layer, layerColor);
        }
    }
}

void DrawWorld(Runtime& runtime, Painter& painter, const QualitySettings& quality, const Camera& camera) {
    const Projection view{camera.Center(), camera.orthographicSize};
    if (quality.hills) {
        const float ppu = view.PixelsPerUnit();
        DrawHills(painter, view.center.x * ppu * 0.15f, kCanvasSize.y * 0.80f, 170.0f, palette::kHillsFar);
        DrawHills(painter, view.center.x * ppu * 0.35f + 400.0f, kCanvasSize.y * 0.95f, 130.0f, palette::kHillsNear);
    }
    for (SpriteRenderer* sprite : SpritesInDrawOrder(runtime)) {
        if (sprite->color.a <= 0.0f) continue;
        std::vector<Vec2> points = sprite->WorldOutline(quality.circleSegments);
        for (Vec2& p : points)
            p = view.WorldToScreen(p);
        if (points.size() < 3 || OffCanvas(points)) continue;
        if (quality.shadows) DrawShadow(painter, points, sprite->color.a >= 1.0f);
        painter.FillPolygon(points, sprite->color);
    }
}

}  // namespace

Color BackgroundColor(Runtime& runtime) {
    const Camera* camera = Camera::Main(runtime);
    return camera ? camera->background : palette::kBackground;
}

std::vector<SpriteRenderer*> SpritesInDrawOrder(Runtime& runtime) {
    std::vector<SpriteRenderer*> sprites;
    ForEachActiveObject(runtime, [&](GameObject& object) {
        for (const auto& c : object.Components()) {
            if (auto* sprite = ComponentAs<SpriteRenderer>(c.get()); sprite && Usable(*sprite))
                sprites.push_back(sprite);
        }
    });
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return sprites;
}

namespace {

void CollectCanvasItems(GameObject& object, int order, std::vector<CanvasItem>& items) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed() || !object.IsLive()) return;
    for (const auto& c : object.Components()) {
        if (const auto* canvas = ComponentAs<CanvasOrder>(c.get()); canvas && Usable(*c)) order = canvas->DrawOrder();
    }
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        if (auto* drawable = ComponentAs<CanvasDrawable>(&c); drawable && Usable(c))
            items.push_back({order, &c, drawable});
    }
    // By index: a drawing hook that adds an object must not invalidate the walk.
    for (size_t i = 0; i < object.Children().size(); ++i)
        CollectCanvasItems(*object.Children()[i], order, items);
}

}  // namespace

std::vector<CanvasItem> CanvasItemsInDrawOrder(Runtime& runtime) {
    std::vector<CanvasItem> items;
    for (const Scene* scene : {&runtime.Scenes().Active(), &runtime.Scenes().Survivors()}) {
        for (size_t i = 0; i < scene->Roots().size(); ++i)
            CollectCanvasItems(*scene->Roots()[i], 0, items);
    }
    // An element drawn on top (an open list) goes after the rest of its canvas order, not above other canvases.
    std::stable_sort(items.begin(), items.end(), [](const CanvasItem& a, const CanvasItem& b) {
        const bool aTop = a.drawable->DrawsOnTop();
        const bool bTop = b.drawable->DrawsOnTop();
        return a.order != b.order ? a.order < b.order : !aTop && bTop;
    });
    return items;
}

void DrawFrame(Runtime& runtime, Painter& painter, const QualitySettings& quality) {
    const Camera* camera = Camera::Main(runtime);
    DrawSky(painter, quality, camera ? camera->background : palette::kBackground);
    if (camera) DrawWorld(runtime, painter, quality, *camera);
    for (const CanvasItem& item : CanvasItemsInDrawOrder(runtime))
        runtime.Guard(*item.component, "DrawOnCanvas", [&] { item.drawable->DrawOnCanvas(painter); });
}

}  // namespace rt
