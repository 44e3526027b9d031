/*
 * Draws each frame to the display, if one is set, and then off-screen when a screenshot is due.
 * Both ways go through DrawTo with the same quality level, so a level change applies from the next
 * Render. RequestScreenshot creates the off-screen back end before queuing, which lets
 * TakeScreenshots use it without a null check.
 */
#include "platform/render/graphics.h"

#include "platform/core/runtime.h"
#include "platform/render/frame_drawer.h"
#include "platform/render/offscreen_backend.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace rt {

namespace {

void DrawTo(Runtime& runtime, RenderBackend& backend, const QualitySettings& quality) {
    // A null painter skips the drawing only; EndFrame still runs for each BeginFrame.
    if (Painter* painter = backend.BeginFrame(quality, BackgroundColor(runtime))) DrawFrame(runtime, *painter, quality);
    backend.EndFrame();
}

}  // namespace

Graphics::Graphics() {
    for (const QualitySettings& q : QualityLevels())
        names.emplace_back(q.name);
}

Graphics::~Graphics() = default;

void Graphics::SetQualityLevel(int index) {
    // With three levels, 7 becomes 2 and -1 becomes 0, so `level` stays a valid index.
    level = std::clamp(index, 0, static_cast<int>(names.size()) - 1);
}

const QualitySettings& Graphics::Quality() const {
    return QualityLevels()[static_cast<size_t>(level)];
}

void Graphics::SetDisplay(std::unique_ptr<RenderBackend> backend) {
    display = std::move(backend);
}

void Graphics::RequestScreenshot(int64_t frame, std::filesystem::path file) {
    if (!offscreen) offscreen = std::make_unique<OffscreenBackend>();
    screenshots.push_back({frame, std::move(file)});
}

void Graphics::Render(Runtime& runtime) {
    if (display) DrawTo(runtime, *display, Quality());
    if (!screenshots.empty()) TakeScreenshots(runtime);
}

void Graphics::TakeScreenshots(Runtime& runtime) {
    const int64_t frame = runtime.GetClock().FrameCount();
    bool drawn = false;
    // Two shots due in one frame share a single drawing. A due shot leaves the list even when
    // saving fails, so it is reported once and not retried.
    std::erase_if(screenshots, [&](const Screenshot& shot) {
        if (shot.frame != frame) return false;
        if (!drawn) DrawTo(runtime, *offscreen, Quality());
        drawn = true;
        if (std::string error = offscreen->SavePng(shot.file); !error.empty())
            screenshotErrors.push_back("cannot write the screenshot " + shot.file.string() + ": " + error);
        return true;
    });
}

void Graphics::Dump(nlohmann::json& services) const {
    services["graphics"] = {{"quality", names.at(static_cast<size_t>(level))}};
}

}  // namespace rt
