// The runtime's own general-purpose components.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace rt {

class Registry;
class Runtime;

/// Marks its object (its root, for a child) to survive scene loads.
class SurviveSceneLoads : public Component {
public:
    void OnCreate() override;
};

/// Shows and hides objects for controls, the way menus open and close their panels:
/// `"onClick": ["@Menu:ShowHide.Show(Canvas/Shop)", "@Menu:ShowHide.Hide(Canvas/Menu)"]`.
class ShowHide : public Component {
public:
    /// Activates the object at `path` (active or not); throws MissingReference when there is none.
    void Show(const std::string& path);
    /// Deactivates the object at `path`; throws MissingReference when there is none.
    void Hide(const std::string& path);

    /// Sets the object at `path` active or inactive; throws MissingReference when there is none.
    static void SetActiveAt(Runtime& runtime, const std::string& path, bool active);
};

/// A self-check for fixture scenes: records when hooks ran and exposes the runtime's operations to input
/// scripts, so that a headless run's state dump shows the timing of routines, searches, clones and loads.
class Probe : public Component {
public:
    /// The most recently created probe; kept after its scene ends.
    static inline Keep<Probe> probe;

    float waitSeconds = 0.0f;  ///< when > 0, OnStart starts a routine that waits this many game seconds
    std::string watchName;     ///< searched by name every frame
    int value = 0;             ///< set by SetValue, to show a static instance's last values
    Ref<GameObject> target;    ///< watched every frame through a reference

    int createdFrame = -1;
    int startFrame = -1;
    int enableCount = 0;
    int disableCount = 0;
    int frames = 0;
    int physicsSteps = 0;
    int waitStartFrame = -1;
    double waitStartTime = -1.0;
    int waitEndFrame = -1;
    double waitEndTime = -1.0;
    float waitEndTimeScale = -1.0f;
    int lastFoundFrame = -1;
    int lastTargetFrame = -1;
    int destroyFrame = -1;
    std::string lastClone;
    bool cloneCreatedBeforeReturn = false;

    void OnCreate() override;
    void OnEnable() override { ++enableCount; }
    void OnDisable() override { ++disableCount; }
    void OnStart() override;
    void OnPhysicsStep() override { ++physicsSteps; }
    void OnFrame() override;

    void StartWait(float seconds);
    void SetTimeScale(float scale);
    void SetValue(int newValue) { value = newValue; }
    void DestroyObject(const std::string& path);
    void Activate(const std::string& path);
    void Deactivate(const std::string& path);
    void Clone(const std::string& templateName);
    void LoadScene(int index);
    void LoadSceneFile(const std::string& file);
    void Throw();

private:
    Routine Wait(float seconds);
    [[nodiscard]] int Frame() const;
};

/// Registers the components above.
void RegisterCore(Registry& registry);

}  // namespace rt
