// Graphics quality levels: what each one draws. Low is flat and cheap; High adds the dusk sky, hills and shadows.
#pragma once

#include <span>
#include <string_view>

namespace rt {

struct QualitySettings {
    std::string_view name;  ///< shown in the settings screen
    int circleSegments;     ///< edges of a full circle
    bool textOutlines;      ///< labels get their dark outline
    bool skyGradient;       ///< a dusk gradient instead of the camera's flat colour
    bool hills;             ///< parallax hill layers behind the world
    bool shadows;           ///< soft shadows under sprites
};

/// The levels from lowest to highest: "Low", "Medium", "High".
[[nodiscard]] std::span<const QualitySettings> QualityLevels();

}  // namespace rt
