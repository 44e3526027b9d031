// The loading screen: loads a scene in the background and shows its progress on a bar and as a percentage.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include <cstdint>
#include <string>

class LevelLoader : public rt::Component {
public:
    /// The panel shown while the load runs.
    rt::Ref<rt::GameObject> loadingScreen;
    /// The progress bar, 0..1.
    rt::Ref<rt::Slider> slider;
    /// The percentage label.
    rt::Ref<rt::Text> progressText;

    /// Operation for a control: loads the scene of that index in the background, showing the progress.
    void LoadLeveler(int32_t sceneIndex);

    /// Starts loading the main menu: this scene is the loading scene that leads into it.
    void OnStart() override;

    /// The bar's fill for a load progress: the progress over 0.9 (where the runtime holds a built scene), in 0..1.
    [[nodiscard]] static float BarFraction(float loadProgress);
    /// The label for a bar fill: the percentage in general form with at most seven significant digits, then "%".
    [[nodiscard]] static std::string PercentText(float barFraction);

private:
    rt::Routine LoadAsynchronously(int32_t sceneIndex);
};
