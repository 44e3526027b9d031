/*
 * Draws shapes, text and cached pictures given in canvas units onto an SDL renderer, mapping them
 * to target pixels through the current letterbox. SetLetterbox comes before a frame's drawing,
 * since it sets the mapping and restarts the clip stack. Rounded shapes, outlines and polygons
 * become triangles in two shared scratch buffers, which Submit hands to a stamp or straight to
 * SDL; plain rectangles and text skip that path. DrawLayer runs the same methods with a shifted
 * letterbox to paint a caller's picture into a texture, then copies it. EndFrame ages stamps and
 * layers so unused ones go.
 */
#include "platform/render/sdl_painter.h"

#include "platform/render/render_target.h"
#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Clamps first, so out-of-range colours saturate instead of wrapping; adding 0.5 makes the cast
// round to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Frames a layer's picture stays after it was last drawn.
constexpr int64_t kKeepLayerFrames = 120;

// Rectangles that do not overlap give a zero-sized one at a's corner, so a clip nested outside its
// parent stays an empty clip.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

}  // namespace

// Starts at the last quality level until SetQuality is called. The renderer and the text cache are
// borrowed and must outlive the painter.
SdlPainter::SdlPainter(SDL_Renderer* renderer, TextCache& text)
    : renderer(renderer), text(text), quality(QualityLevels().back()), stamps(renderer) {}

void SdlPainter::SetLetterbox(const Letterbox& letterbox) {
    box = letterbox;
    // Clips are stored in target pixels, so those of the old letterbox mean nothing now. Emptying
    // the stack makes ApplyClip start it again from the new viewport.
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
    Fan(points, color, Via::Direct);
}

// Fills the polygon but leaves out the inside of a hole that opaque paint will cover, by drawing
// the same fan once for each clip band around it.
void SdlPainter::FillPolygonAround(std::span<const Vec2> points, Color color, Rect hole) {
    if (points.size() < 3 || color.a <= 0.0f || clips.empty()) return;
    // A margin of whole pixels inside the hole, so the opaque paint covers every pixel left out however either
    // fill rounds its edges.
    constexpr int kMargin = 2;
    const Vec2 a = box.ToWindow({hole.x, hole.y});
    const Vec2 b = box.ToWindow({hole.x + hole.w, hole.y + hole.h});
    // The edges round inwards before the margin is added: a hole from 10.3 to 50.6 pixels gives
    // left 11 + 2 = 13 and right 50 - 2 = 48.
    const int left = static_cast<int>(std::ceil(a.x)) + kMargin;
    const int top = static_cast<int>(std::ceil(a.y)) + kMargin;
    const int right = static_cast<int>(std::floor(b.x)) - kMargin;
    const int bottom = static_cast<int>(std::floor(b.y)) - kMargin;
    const SDL_Rect outer = clips.back();
    // A hole too small to survive the margin saves nothing, so the whole polygon is drawn.
    if (right <= left || bottom <= top || !std::isfinite(a.x) || !std::isfinite(b.x) || !std::isfinite(a.y) ||
        !std::isfinite(b.y)) {
        FillPolygon(points, color);
        return;
    }
    // The clip cut into four disjoint bands around the hole: each pixel outside it is blended once, as before.
    const int x0 = outer.x, y0 = outer.y, x1 = outer.x + outer.w, y1 = outer.y + outer.h;
    // Clamping to the current clip keeps the bands inside it. With a clip of 0 to 100 and a hole
    // reaching from -20 to 40, l is 0 and the left band has no width, so it is skipped.
    const int l = std::clamp(left, x0, x1), r = std::clamp(right, x0, x1);
    const int t = std::clamp(top, y0, y1), u = std::clamp(bottom, y0, y1);
    const SDL_Rect bands[4] = {
        {x0, y0, x1 - x0, t - y0}, {x0, u, x1 - x0, y1 - u}, {x0, t, l - x0, u - t}, {r, t, x1 - r, u - t}};
    for (const SDL_Rect& band : bands) {
        if (band.w <= 0 || band.h <= 0) continue;
        SDL_RenderSetClipRect(renderer, &band);
        Fan(points, color, Via::Direct);
    }
    // The bands changed SDL's clip without touching the stack, so the stack's top is put back for
    // the next call.
    SDL_RenderSetClipRect(renderer, &outer);
}

// Joins every later pair of neighbouring points to point 0, which covers a convex outline exactly:
// five points give the triangles 0 1 2, 0 2 3 and 0 3 4. Fully transparent shapes and outlines of
// fewer than three points are dropped.
void SdlPainter::Fan(std::span<const Vec2> points, Color color, Via via) {
    if (points.size() < 3 || color.a <= 0.0f) return;
    vertices.clear();
    indices.clear();
    for (Vec2 p : points)
        vertices.push_back(Vertex(p, color));
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    Submit(via);
}

// Fills the ring between two outlines by joining points of equal index, so both need the same
// number of points in the same order; with unequal counts nothing is drawn.
void SdlPainter::Band(std::span<const Vec2> outer, std::span<const Vec2> inner, Color color) {
    if (outer.size() != inner.size() || outer.size() < 3 || color.a <= 0.0f) return;
    vertices.clear();
    indices.clear();
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        // Outer points take the even indices and inner points the odd ones, so pair i sits at 2i
        // and 2i + 1.
        vertices.push_back(Vertex(outer[static_cast<size_t>(i)], color));
        vertices.push_back(Vertex(inner[static_cast<size_t>(i)], color));
    }
    for (int i = 0; i < n; ++i) {
        // The modulo closes the ring: with n = 4 the last step joins pair 3 to pair 0 through the
        // triangles 6 0 7 and 0 1 7.
        const int j = (i + 1) % n;
        indices.insert(indices.end(), {2 * i, 2 * j, 2 * i + 1, 2 * j, 2 * j + 1, 2 * i + 1});
    }
    // Bands are the outlines of controls and panels, which stay put: always stamped.
    Submit(Via::Stamp);
}

// Draws what Fan or Band left in the scratch buffers. When no stamp can be made, or a layer's
// picture is being painted, the triangles go to SDL directly.
void SdlPainter::Submit(Via via) {
    if (via == Via::Stamp && !inLayer && stamps.Draw(vertices, indices)) return;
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
    Fan(outline, color, Via::Stamp);
}

void SdlPainter::StrokeRect(Rect rect, Color color, float width, float cornerRadius) {
    if (rect.w <= 0.0f || rect.h <= 0.0f || width <= 0.0f) return;
    // The stroke runs inwards from the rectangle's edge, so it can be at most half the shorter
    // side: a 10 by 4 rectangle with width 3 gets width 2.
    width = std::min(width, std::min(rect.w, rect.h) * 0.5f);
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    const Rect inner{rect.x + width, rect.y + width, rect.w - 2.0f * width, rect.h - 2.0f * width};
    if (radius <= width || inner.w <= 0.0f || inner.h <= 0.0f) {
        // Square inner corners: four bars.
        FillRect({rect.x, rect.y, rect.w, width}, color);
        FillRect({rect.x, rect.y + rect.h - width, rect.w, width}, color);
        // The side bars fit between the top and bottom ones, so a translucent colour is not
        // blended twice in the corners.
        FillRect({rect.x, rect.y + width, width, rect.h - 2.0f * width}, color);
        FillRect({rect.x + rect.w - width, rect.y + width, width, rect.h - 2.0f * width}, color);
        return;
    }
    // Taking the width off the radius keeps both arcs around the same centre, so the stroke is as
    // thick in the corners as on the sides: radius 8 and width 2 give an inner radius of 6.
    Band(RoundedRectOutline(rect, radius, quality.circleSegments),
         RoundedRectOutline(inner, radius - width, quality.circleSegments), color);
}

void SdlPainter::FillCircle(Vec2 center, float radius, Color color) {
    if (radius <= 0.0f) return;
    Fan(EllipseOutline(center, {radius, radius}, quality.circleSegments), color, Via::Stamp);
}

void SdlPainter::StrokeCircle(Vec2 center, float radius, Color color, float width) {
    if (radius <= 0.0f || width <= 0.0f) return;
    // A stroke as wide as the radius or wider shrinks the inner outline to the centre, which makes
    // the ring a full disc.
    const float inner = std::max(radius - width, 0.0f);
    Band(EllipseOutline(center, {radius, radius}, quality.circleSegments),
         EllipseOutline(center, {inner, inner}, quality.circleSegments), color);
}

void SdlPainter::FillPlainRect(Rect rect, Color color) {
    // Rectangle fills skip the triangle rasteriser; opaque ones skip blending too (the software renderer's fast path).
    const Vec2 a = box.ToWindow({rect.x, rect.y});
    const SDL_FRect r{a.x, a.y, rect.w * box.scale, rect.h * box.scale};
    const SDL_Color c = ToSdl(color);
    // Opacity is judged after rounding to 0..255, so an alpha of 0.999 already counts as opaque.
    SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &r);
    // The other drawing code relies on blending being on: SDL_RenderGeometry without a texture
    // uses the renderer's draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

void SdlPainter::FillGradientRect(Rect rect, Color top, Color bottom) {
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    if (top.a >= 1.0f && bottom.a >= 1.0f) {
        // Opaque gradients as bands of about two target pixels: indistinguishable, and many times cheaper in software.
        const int bands = std::clamp(static_cast<int>(rect.h * box.scale * 0.5f), 1, 1024);
        // At scale 1 a rectangle 100 high gets 50 bands of 2 each. The clamp gives even a sliver
        // one band and caps the count for very tall ones.
        const float band = rect.h / static_cast<float>(bands);
        for (int i = 0; i < bands; ++i) {
            // Each band takes the colour at its middle, so with 50 bands t runs from 0.01 to 0.99.
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(bands);
            const Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                          top.b + (bottom.b - top.b) * t, 1.0f};
            // A sliver of overlap hides seams between bands at fractional scales.
            FillPlainRect({rect.x, rect.y + band * static_cast<float>(i), rect.w, band + 0.5f / box.scale}, c);
        }
        return;
    }
    // Translucent gradients cannot use the bands, whose overlap would blend twice and show as
    // stripes. One quad of two triangles lets SDL interpolate colour and alpha instead.
    const SDL_Vertex v[4] = {Vertex({rect.x, rect.y}, top), Vertex({rect.x + rect.w, rect.y}, top),
                             Vertex({rect.x + rect.w, rect.y + rect.h}, bottom),
                             Vertex({rect.x, rect.y + rect.h}, bottom)};
    const int i[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, i, 6);
}

void SdlPainter::DrawText(std::string_view value, Rect area, float fontSize, Color color, TextAlign align,
                          Color outline) {
    if (value.empty() || fontSize <= 0.0f || color.a <= 0.0f) return;
    // Text is rendered at its final pixel size and copied unscaled, which keeps it sharp at any
    // window size.
    const int pixels = static_cast<int>(std::lround(fontSize * box.scale));
    const TextCache::Entry* fill = text.Get(value, pixels, color, 0);
    if (!fill) return;
    const Vec2 origin = box.ToWindow({area.x, area.y});
    const float width = area.w * box.scale;
    const float height = area.h * box.scale;
    float x = origin.x;
    // In an area 200 pixels wide, a text of 80 starts 60 in when centred and 120 in when
    // right-aligned. Left alignment keeps the area's edge, and the height is centred in each case.
    if (align == TextAlign::Center) x += (width - static_cast<float>(fill->width)) * 0.5f;
    if (align == TextAlign::Right) x += width - static_cast<float>(fill->width);
    const float y = origin.y + (height - static_cast<float>(fill->height)) * 0.5f;
    // Whole-pixel positions keep the copy from being resampled.
    const int left = static_cast<int>(std::lround(x));
    const int top = static_cast<int>(std::lround(y));
    // A twelfth of the text size, at least one pixel: 30 gives 2, and 10 gives 1.
    const int thickness = std::max(1, pixels / 12);
    if (quality.textOutlines && outline.a > 0.0f) {
        if (const TextCache::Entry* ring = text.Get(value, pixels, outline, thickness)) {
            // SDL_ttf's outlined glyphs grow by the outline on every side.
            const SDL_Rect dest{left - thickness, top - thickness, ring->width, ring->height};
            SDL_RenderCopy(renderer, ring->texture.get(), nullptr, &dest);
        }
    } else if (outline.a > 0.0f) {
        // Without outlines a plain copy in the outline's colour, down and to the right, keeps light text readable
        // on a light sky at one more copy of the text.
        if (const TextCache::Entry* shadow = text.Get(value, pixels, outline, 0)) {
            const int drop = std::max(2, thickness);
            const SDL_Rect dest{left + drop, top + drop, shadow->width, shadow->height};
            SDL_RenderCopy(renderer, shadow->texture.get(), nullptr, &dest);
        }
    }
    // The fill is copied last so it lies over the ring or shadow; if either of those could not be
    // rendered, the text still appears.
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
    // A nested clip can only narrow the one it is pushed onto.
    if (!clips.empty()) r = Intersect(r, clips.back());
    clips.push_back(r);
    ApplyClip();
}

void SdlPainter::PopClip() {
    // Outside a layer the bottom entry is the canvas, which stays, so a pop too many leaves
    // drawing confined to the canvas.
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

// Rounds both edges and takes the size from their difference, so areas that touch still touch in
// pixels: x 10.4 with width 5.3 spans 10 to 16, where rounding the width alone would end at 15.
SDL_Rect SdlPainter::PixelRect(Rect window) {
    const int left = static_cast<int>(std::lround(window.x));
    const int top = static_cast<int>(std::lround(window.y));
    return {left, top, static_cast<int>(std::lround(window.x + window.w)) - left,
            static_cast<int>(std::lround(window.y + window.h)) - top};
}

// Reuses the picture kept under the key and repaints it only when the scale or the viewport's
// corner has changed. Other changes are not noticed, so a caller needs a new key when the content,
// the area's place or size, or the opaque flag differs.
void SdlPainter::DrawLayer(uint64_t key, Rect area, bool opaque, const std::function<void(Painter&)>& draw) {
    const Vec2 corner = box.ToWindow({area.x, area.y});
    const SDL_Rect pixels = PixelRect({corner.x, corner.y, area.w * box.scale, area.h * box.scale});
    // A layer inside a layer is painted straight into the outer picture, and a renderer without
    // target textures draws the content afresh each time.
    if (inLayer || pixels.w <= 0 || pixels.h <= 0 || SDL_RenderTargetSupported(renderer) != SDL_TRUE) {
        draw(*this);
        return;
    }
    Layer& layer = layers[key];
    const bool current = layer.texture && layer.box.scale == box.scale && layer.box.viewport.x == box.viewport.x &&
                         layer.box.viewport.y == box.viewport.y;
    if (!current) {
        layer.texture.reset(
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixels.w, pixels.h));
        if (!layer.texture) {
            // The erase ends the life of what layer refers to, so it must not be used after this.
            // With no entry left, the next call tries again.
            layers.erase(key);
            draw(*this);
            return;
        }
        // A picture that covers its area is copied as it is, without blending each pixel.
        SDL_SetTextureBlendMode(layer.texture.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        RenderTarget into(renderer, layer.texture.get());
        if (into.Active()) {
            // The same calls as on the target, shifted so the area's corner is the texture's: the same pixels.
            const Letterbox onTarget = box;
            const std::vector<SDL_Rect> clipsOnTarget = clips;
            // The shift is a whole number of pixels, so fractions, and with them the rounding of
            // edges, stay the same: a viewport at 100.25 and an area at pixel 140 give -39.75.
            box.viewport.x -= static_cast<float>(pixels.x);
            box.viewport.y -= static_cast<float>(pixels.y);
            clips.clear();
            // The new texture's contents are undefined, so it is cleared to fully transparent
            // before painting.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_RenderClear(renderer);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_RenderSetClipRect(renderer, nullptr);
            inLayer = true;
            draw(*this);
            inLayer = false;
            box = onTarget;
            clips = clipsOnTarget;
        }
        // By now box is the target's letterbox again, not the shifted one, which is what the check
        // for a current picture compares with.
        layer.box = box;
    }
    layer.lastFrame = frame;
    SDL_RenderCopy(renderer, layer.texture.get(), nullptr, &pixels);
}

void SdlPainter::EndFrame() {
    ++frame;
    stamps.EndFrame();
    // A layer last drawn in frame 10 is still kept at frame 130 and goes when the count reaches
    // 131.
    std::erase_if(layers, [&](const auto& entry) { return frame - entry.second.lastFrame > kKeepLayerFrames; });
}

}  // namespace rt
