/*
 * Computes the window icon in memory: a rimmed disc with an arrow on it. WindowIconPixels tests a
 * grid of sample points in each pixel, counts how many fall on the disc, the rim and the arrow,
 * and turns the counts into a blended colour and an opacity that Pack stores as one integer.
 */
#include "platform/render/window_icon.h"

#include "platform/render/palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rt {

namespace {

// Samples per pixel side: the shapes' edges are smoothed by counting covered samples.
constexpr int kSamples = 4;

struct Point {
    float x;
    float y;
};

// The arrow, pointing right, in icon units (0..1, y down).
constexpr std::array<Point, 7> kArrow{Point{0.22f, 0.40f}, Point{0.52f, 0.40f}, Point{0.52f, 0.24f},
                                      Point{0.82f, 0.50f}, Point{0.52f, 0.76f}, Point{0.52f, 0.60f},
                                      Point{0.22f, 0.60f}};

// Counts the edges crossed by a ray running right from the point; an odd number means inside. From
// (0.3, 0.5) only the lower edge of the arrowhead is crossed, at x = 0.82, so the point is inside.
// Comparing both ends with the same strict test counts a shared corner once and skips horizontal
// edges, which would divide by zero.
bool InPolygon(Point p) {
    bool inside = false;
    for (size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
        const Point a = kArrow[i];
        const Point b = kArrow[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

uint32_t Pack(Color c, float alpha) {
    // Adding 0.5 rounds to nearest, so 0.5 becomes 128.
    const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Alpha sits in the top byte to match the ARGB8888 format SetIcon declares. The colour is not
    // multiplied by alpha.
    return channel(alpha) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

std::vector<uint32_t> WindowIconPixels() {
    constexpr Color kDisc{0.10f, 0.12f, 0.30f, 1.0f};
    constexpr Color kRim = palette::kAccent;
    constexpr Color kArrowColor{1.0f, 0.55f, 0.15f, 1.0f};
    std::vector<uint32_t> pixels(static_cast<size_t>(kWindowIconSize) * kWindowIconSize);
    for (int y = 0; y < kWindowIconSize; ++y) {
        for (int x = 0; x < kWindowIconSize; ++x) {
            int disc = 0;
            int rim = 0;
            int arrow = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / kWindowIconSize,
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / kWindowIconSize};
                    const float r = std::hypot(p.x - 0.5f, p.y - 0.5f);
                    // Samples outside the disc count towards nothing, which is what makes the
                    // corners transparent.
                    if (r > 0.49f) continue;
                    ++disc;
                    if (r > 0.43f)
                        ++rim;
                    else if (InPolygon(p))
                        ++arrow;
                }
            }
            constexpr float kAll = kSamples * kSamples;
            // Mix the colours by covered samples; the disc's coverage is the pixel's opacity.
            const float d = static_cast<float>(disc);
            Color c{0.0f, 0.0f, 0.0f, 1.0f};
            // Guards the divisions below; a pixel without covered samples stays fully transparent.
            if (disc > 0) {
                // Weights are shares of the covered samples, not of all 16, so edge pixels fade
                // without darkening. With 8 covered samples, 4 of them rim, the colour is half rim
                // and half disc, and the opacity is 8/16.
                const float wr = static_cast<float>(rim) / d;
                const float wa = static_cast<float>(arrow) / d;
                const float wd = 1.0f - wr - wa;
                c = {kDisc.r * wd + kRim.r * wr + kArrowColor.r * wa, kDisc.g * wd + kRim.g * wr + kArrowColor.g * wa,
                     kDisc.b * wd + kRim.b * wr + kArrowColor.b * wa, 1.0f};
            }
            pixels[static_cast<size_t>(y) * kWindowIconSize + static_cast<size_t>(x)] = Pack(c, d / kAll);
        }
    }
    return pixels;
}

}  // namespace rt
