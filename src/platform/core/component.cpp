/*
 * Connects a component to the object that owns it and, through that object, to the runtime. The
 * service accessors go by way of GetObject, so they throw MissingReference once the owner pointer
 * is null. The enable switch shares the enableNotified flag with the object's activation code,
 * which keeps OnEnable and OnDisable alternating whichever of the two switches changes.
 */
#include "platform/core/component.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rt {

std::string EmptyReferenceMessage(const char* what) {
    // `what` is a compiler's type name ("N7Testing8RecorderE"); the message shows it as written ("rt::Recorder").
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(what, nullptr, nullptr, &status),
                                                               &std::free);
    return std::string("reference is empty or its target was destroyed (") +
           (status == 0 && readable ? readable.get() : what) + ")";
}

// Meant for building messages, so an ownerless component yields "?" instead of a second exception.
std::string ObjectPathOf(const Component& component) {
    try {
        return component.GetObject().Path();
    } catch (const MissingReference&) {
        return "?";
    }
}

std::string DestroyedTargetMessage(const Component& component, const std::string& objectPath) {
    return "kept " + component.TypeName() + " of " + objectPath +
           " was destroyed with its scene: its last values can be read, not changed";
}

void Component::ThrowWithoutObject() const {
    throw MissingReference("component " + TypeName() + " has no object: it was destroyed");
}

Runtime& Component::GetRuntime() const {
    return GetObject().GetRuntime();
}
Clock& Component::Time() const {
    return GetRuntime().GetClock();
}
Log& Component::Logger() const {
    return GetRuntime().GetLog();
}
Random& Component::Rand() const {
    return GetRuntime().GetRandom();
}
Preferences& Component::Prefs() const {
    return GetRuntime().GetPrefs();
}
SceneManager& Component::Scenes() const {
    return GetRuntime().Scenes();
}

const std::string& Component::TypeName() const {
    static const std::string unregistered = "?";
    return type ? type->name : unregistered;
}

// The new value is stored even when no hook may run yet; Attach and UpdateActiveInHierarchy read
// it later.
void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    if (!owner || destroyed || !created || !owner->ActiveInHierarchy() || !owner->IsLive()) return;
    Runtime& runtime = owner->GetRuntime();
    if (on && !enableNotified) {
        // Set before the hook runs, so that an OnEnable which switches its own component off again
        // still gets its OnDisable.
        enableNotified = true;
        runtime.QueueStart(*this);
        runtime.Guard(*this, "OnEnable", [&] { OnEnable(); });
    } else if (!on && enableNotified) {
        enableNotified = false;
        runtime.Guard(*this, "OnDisable", [&] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed && owner && owner->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    GameObject& object = GetObject();
    // This check looks at the object only, not at the component's own switch. The caller gets an
    // empty handle and one error line, not an exception.
    if (!object.ActiveInHierarchy()) {
        object.GetRuntime().GetLog().Error(object.Path() + ": " + TypeName() +
                                           ": a routine cannot start while the object is switched off");
        return {};
    }
    return object.GetRuntime().Routines().Start(*this, std::move(routine), object.GetRuntime());
}

void Component::StopAllRoutines() {
    // Unlike StartRoutine this accepts a component without an owner and then does nothing.
    if (owner) owner->GetRuntime().Routines().StopAll(*this);
}

}  // namespace rt
