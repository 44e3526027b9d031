#include "platform/render/sdl_painter.h"

#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, TextCache& text)
    : renderer(renderer), text(text), quality(QualityLevels().back()) {}

void SdlPainter::SetLetterbox(const Letterbox& letterbox) {
    box = letterbox;
    clips.clear();
    ApplyClip();
}

void SdlPainter::SetQuality(const QualitySettings& settings) {
    quality = settings;
}

SDL_Vertex SdlPainter::Vertex(Vec2 canvas, Color color) const {
    const Vec2 p = box.ToWindow(canvas);
    return SDL_Vertex{{p.x, p.y}, ToSdl(color), {0.0f, 0.0f}};
}

void SdlPainter::FillPolygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3 || color.a <= 0.0f) return;
    vertices.clear();
    indices.clear();
    for (Vec2 p : points)
        vertices.push_back(Vertex(p, color));
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlPainter::Band(std::span<const Vec2> outer, std::span<const Vec2> inner, Color color) {
    if (outer.size() != inner.size() || outer.size() < 3 || color.a <= 0.0f) return;
    vertices.clear();
    indices.clear();
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        vertices.push_back(Vertex(outer[static_cast<size_t>(i)], color));
        vertices.push_back(Vertex(inner[static_cast<size_t>(i)], color));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        indices.insert(indices.end(), {2 * i, 2 * j, 2 * i + 1, 2 * j, 2 * j + 1, 2 * i + 1});
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void SdlPainter::FillRect(Rect rect, Color color, float cornerRadius) {
    if (rect.w <= 0.0f || rect.h <= 0.0f || color.a <= 0.0f) return;
    if (cornerRadius <= 0.0f) {
        FillPlainRect(rect, color);
        return;
    }
    const auto outline = RoundedRectOutline(rect, cornerRadius, quality.circleSegments);
    FillPolygon(outline, color);
}

void SdlPainter::StrokeRect(Rect rect, Color color, float width, float cornerRadius) {
    if (rect.w <= 0.0f || rect.h <= 0.0f || width <= 0.0f) return;
    width = std::min(width, std::min(rect.w, rect.h) * 0.5f);
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    const Rect inner{rect.x + width, rect.y + width, rect.w - 2.0f * width, rect.h - 2.0f * width};
    if (radius <= width || inner.w <= 0.0f || inner.h <= 0.0f) {
        // Square inner corners: four bars.
        FillRect({rect.x, rect.y, rect.w, width}, color);
        FillRect({rect.x, rect.y + rect.h - width, rect.w, width}, color);
        FillRect({rect.x, rect.y + width, width, rect.h - 2.0f * width}, color);
        FillRect({rect.x + rect.w - width, rect.y + width, width, rect.h - 2.0f * width}, color);
        return;
    }
    Band(RoundedRectOutline(rect, radius, quality.circleSegments),
         RoundedRectOutline(inner, radius - width, quality.circleSegments), color);
}

void SdlPainter::FillCircle(Vec2 center, float radius, Color color) {
    if (radius <= 0.0f) return;
    FillPolygon(EllipseOutline(center, {radius, radius}, quality.circleSegments), color);
}

void SdlPainter::StrokeCircle(Vec2 center, float radius, Color color, float width) {
    if (radius <= 0.0f || width <= 0.0f) return;
    const float inner = std::max(radius - width, 0.0f);
    Band(EllipseOutline(center, {radius, radius}, quality.circleSegments),
         EllipseOutline(center, {inner, inner}, quality.circleSegments), color);
}

void SdlPainter::FillPlainRect(Rect rect, Color color) {
    // Rectangle fills skip the triangle rasteriser; opaque ones skip blending too (the software renderer's fast path).
    const Vec2 a = box.ToWindow({rect.x, rect.y});
    const SDL_FRect r{a.x, a.y, rect.w * box.scale, rect.h * box.scale};
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlPainter::FillGradientRect(Rect rect, Color top, Color bottom) {
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    if (top.a >= 1.0f && bottom.a >= 1.0f) {
        // Opaque gradients as bands of about two target pixels: indistinguishable, and many times cheaper in software.
        const int bands = std::clamp(static_cast<int>(rect.h * box.scale * 0.5f), 1, 1024);
        const float band = rect.h / static_cast<float>(bands);
        for (int i = 0; i < bands; ++i) {
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(bands);
            const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                          top.b + (bottom.b - top.b) * t, 1.0f};
            // A sliver of overlap hides seams between bands at fractional scales.
            FillPlainRect({rect.x, rect.y + band * static_cast<float>(i), rect.w, band + 0.5f / box.scale}, c);
        }
        return;
    }
    const SDL_Vertex v[4] = {Vertex({rect.x, rect.y}, top), Vertex({rect.x + rect.w, rect.y}, top),
                             Vertex({rect.x + rect.w, rect.y + rect.h}, bottom),
                             Vertex({rect.x, rect.y + rect.h}, bottom)};
    const int i[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, i, 6);
}

void SdlPainter::DrawText(std::string_view value, Rect area, float fontSize, Color color, TextAlign align,
                          Color outline) {
    if (value.empty() || fontSize <= 0.0f || color.a <= 0.0f) return;
    const int pixels = static_cast<int>(std::lround(fontSize * box.scale));
    const TextCache::Entry* fill = text.Get(value, pixels, color, 0);
    if (!fill) return;
    const Vec2 origin = box.ToWindow({area.x, area.y});
    const float width = area.w * box.scale;
    const float height = area.h * box.scale;
    float x = origin.x;
    if (align == TextAlign::Center) x += (width - static_cast<float>(fill->width)) * 0.5f;
    if (align == TextAlign::Right) x += width - static_cast<float>(fill->width);
    const float y = origin.y + (height - static_cast<float>(fill->height)) * 0.5f;
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    if (quality.textOutlines && outline.a > 0.0f) {
        const int thickness = std::max(1, pixels / 12);
        if (const TextCache::Entry* ring = text.Get(value, pixels, outline, thickness)) {
            // SDL_ttf's outlined glyphs grow by the outline on every side.
            const SDL_Rect dest{left - thickness, top - thickness, ring->width, ring->height};
            SDL_RenderCopy(renderer, ring->texture.get(), nullptr, &dest);
        }
    }
    const SDL_Rect dest{left, top, fill->width, fill->height};
    SDL_RenderCopy(renderer, fill->texture.get(), nullptr, &dest);
}

Vec2 SdlPainter::MeasureText(std::string_view value, float fontSize) {
    // Measured at the canvas size itself, so the answer does not depend on the window's size.
    const Vec2 size = text.Measure(value, static_cast<int>(std::lround(fontSize)));
    return size;
}

void SdlPainter::PushClip(Rect rect) {
    const Vec2 a = box.ToWindow({rect.x, rect.y});
    const Vec2 b = box.ToWindow({rect.x + rect.w, rect.y + rect.h});
    SDL_Rect r{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
               static_cast<int>(std::ceil(b.x - a.x)), static_cast<int>(std::ceil(b.y - a.y))};
    if (!clips.empty()) r = Intersect(r, clips.back());
    clips.push_back(r);
    ApplyClip();
}

void SdlPainter::PopClip() {
    if (clips.size() > 1) clips.pop_back();
    ApplyClip();
}

void SdlPainter::ApplyClip() {
    if (clips.empty()) {
        // The canvas itself is the outermost clip, so nothing spills onto the letterbox bars.
        const Rect& v = box.viewport;
        clips.push_back({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                         static_cast<int>(std::lround(v.w)), static_cast<int>(std::lround(v.h))});
    }
    SDL_RenderSetClipRect(renderer, &clips.back());
}

}  // namespace rt
