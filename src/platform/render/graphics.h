// The render system: draws every frame to its display back end (a window, or nothing when headless), takes
// off-screen screenshots of chosen frames, and holds the graphics quality level.
//
//     auto* graphics = runtime.GetSystem<rt::Graphics>();
//     dropdown.options = graphics->QualityNames();
//     graphics->SetQualityLevel(dropdown.value);
#pragma once

#include "platform/core/system.h"
#include "platform/render/quality.h"
#include "platform/render/render_backend.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class OffscreenBackend;

class Graphics : public System {
public:
    /// The level a fresh runtime draws at ("High").
    static constexpr int kDefaultQuality = 2;

    Graphics();
    ~Graphics() override;

    /// The quality levels' names, lowest first ("Low", "Medium", "High").
    [[nodiscard]] const std::vector<std::string>& QualityNames() const { return names; }
    /// The current level, an index into QualityNames().
    [[nodiscard]] int QualityLevel() const { return level; }
    /// Sets the level; values outside the list are clamped to its ends.
    void SetQualityLevel(int index);
    /// What the current level draws.
    [[nodiscard]] const QualitySettings& Quality() const;

    /// Where frames go; nullptr draws nothing and costs nothing (the default).
    void SetDisplay(std::unique_ptr<RenderBackend> backend);
    [[nodiscard]] RenderBackend* Display() const { return display.get(); }

    /// Renders frame `frame` (1 = the first) off-screen and writes it to `file` as PNG. Throws std::runtime_error
    /// when the off-screen renderer cannot start (no SDL, no font).
    void RequestScreenshot(int64_t frame, std::filesystem::path file);
    /// Error lines of screenshots that could not be written.
    [[nodiscard]] const std::vector<std::string>& ScreenshotErrors() const { return screenshotErrors; }
    /// Screenshots requested for frames that have not been drawn yet.
    [[nodiscard]] size_t PendingScreenshots() const { return screenshots.size(); }

    /// Draws the frame to the display and takes the screenshots due in it.
    void Render(Runtime& runtime) override;
    /// The quality level in force, under "graphics" ({"quality": "Low"}).
    void Dump(nlohmann::json& services) const override;

private:
    struct Screenshot {
        int64_t frame = 0;
        std::filesystem::path file;
    };
    void TakeScreenshots(Runtime& runtime);

    std::vector<std::string> names;
    int level = kDefaultQuality;
    std::unique_ptr<RenderBackend> display;
    std::unique_ptr<OffscreenBackend> offscreen;
    std::vector<Screenshot> screenshots;
    std::vector<std::string> screenshotErrors;
};

}  // namespace rt
