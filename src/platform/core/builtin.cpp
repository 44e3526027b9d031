/*
 * Keeps objects across scene loads, switches them on and off by path, and records on which frames
 * a component's hooks ran. Operations that take a path look the object up anew on each call and
 * throw when there is none, so no pointer is held between calls. The probe's hooks store frame
 * numbers in its fields, and the registration at the end makes those fields and the operations
 * reachable by name.
 */
#include "platform/core/builtin.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include <stdexcept>

namespace rt {

void SurviveSceneLoads::OnCreate() {
    Scenes().KeepAcrossLoads(GetObject());
}

void ShowHide::Show(const std::string& path) {
    SetActiveAt(GetRuntime(), path, true);
}

void ShowHide::Hide(const std::string& path) {
    SetActiveAt(GetRuntime(), path, false);
}

void ShowHide::SetActiveAt(Runtime& runtime, const std::string& path, bool active) {
    GameObject* target = runtime.FindPath(path);
    if (!target) throw MissingReference("no object at " + path);
    target->SetActive(active);
}

int Probe::Frame() const {
    // The first frame is 1, so a field still at -1 was never written, and 0 means the hook ran
    // before any frame had begun.
    return static_cast<int>(Time().FrameCount());
}

void Probe::OnCreate() {
    probe = this;
    createdFrame = Frame();
}

void Probe::OnStart() {
    startFrame = Frame();
    if (waitSeconds > 0.0f) StartWait(waitSeconds);
}

void Probe::OnFrame() {
    ++frames;
    // The number stops advancing once the search fails, so it ends up as the last frame on which
    // the name was still found.
    if (!watchName.empty() && GetRuntime().FindByName(watchName)) lastFoundFrame = Frame();
    if (target) lastTargetFrame = Frame();
}

void Probe::StartWait(float seconds) {
    StartRoutine(Wait(seconds));
}

Routine Probe::Wait(float seconds) {
    // Start values must be stored before the co_await, which suspends the routine. Both times are
    // game time, so their difference follows the time scale.
    waitStartFrame = Frame();
    waitStartTime = Time().Time();
    co_await Seconds(seconds);
    waitEndFrame = Frame();
    waitEndTime = Time().Time();
    waitEndTimeScale = Time().TimeScale();
}

void Probe::SetTimeScale(float scale) {
    if (!Time().SetTimeScale(scale)) throw std::invalid_argument("time scale must be a finite number >= 0");
}

void Probe::DestroyObject(const std::string& path) {
    GameObject* target = GetRuntime().FindPath(path);
    if (!target) throw MissingReference("no object at " + path);
    target->Destroy();
    destroyFrame = Frame();
}

void Probe::Activate(const std::string& path) {
    ShowHide::SetActiveAt(GetRuntime(), path, true);
}

void Probe::Deactivate(const std::string& path) {
    ShowHide::SetActiveAt(GetRuntime(), path, false);
}

void Probe::Clone(const std::string& templateName) {
    GameObject& clone = GetRuntime().Clone(templateName, GetTransform().Position(), 0.0f);
    lastClone = clone.Path();
    auto* cloned = clone.GetComponent<Probe>();
    // A new probe holds -1 until its OnCreate runs, so a match with the current frame shows that
    // OnCreate ran inside the Clone call. A template without a probe gives false.
    cloneCreatedBeforeReturn = cloned && cloned->createdFrame == Frame();
}

void Probe::LoadScene(int index) {
    Scenes().LoadScene(index);
}

void Probe::LoadSceneFile(const std::string& file) {
    Scenes().LoadSceneFile(file);
}

void Probe::Throw() {
    throw std::runtime_error("thrown on purpose");
}

void RegisterCore(Registry& registry) {
    RT_COMPONENT(SurviveSceneLoads);
    RT_COMPONENT(ShowHide, RT_OPERATION(Show), RT_OPERATION(Hide));
    RT_COMPONENT(Probe, RT_STATIC(probe), RT_FIELD(waitSeconds), RT_FIELD(watchName), RT_FIELD(value), RT_FIELD(target),
                 RT_FIELD(createdFrame), RT_FIELD(startFrame), RT_FIELD(enableCount), RT_FIELD(disableCount),
                 RT_FIELD(frames), RT_FIELD(physicsSteps), RT_FIELD(waitStartFrame), RT_FIELD(waitStartTime),
                 RT_FIELD(waitEndFrame), RT_FIELD(waitEndTime), RT_FIELD(waitEndTimeScale), RT_FIELD(lastFoundFrame),
                 RT_FIELD(lastTargetFrame), RT_FIELD(destroyFrame), RT_FIELD(lastClone),
                 RT_FIELD(cloneCreatedBeforeReturn), RT_OPERATION(StartWait), RT_OPERATION(SetTimeScale),
                 RT_OPERATION(SetValue), RT_OPERATION(DestroyObject), RT_OPERATION(Activate), RT_OPERATION(Deactivate),
                 RT_OPERATION(Clone), RT_OPERATION(LoadScene), RT_OPERATION(LoadSceneFile), RT_OPERATION(Throw));
}

}  // namespace rt
