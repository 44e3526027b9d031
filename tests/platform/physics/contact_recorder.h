// A test component that writes down the contact and trigger events its object gets, and can react to them.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/physics/collider.h"

#include <string>
#include <vector>

namespace rt::testing {

/// One frame of exactly one physics step.
inline constexpr double kStep = 1.0 / 50.0;

class ContactRecorder : public Component {
public:
    /// What to do on each event: "", "destroy-self", "destroy-other" or "deactivate-other".
    std::string reaction;

    /// "contact Other" / "trigger Other", with " while-off" when the object was switched off or being destroyed.
    std::vector<std::string> seen;
    /// The normal of the last contact, from this body to the other.
    Vec2 lastNormal;

    void OnContactBegin(const Contact& contact) override {
        lastNormal = {contact.normalX, contact.normalY};
        Note("contact", *contact.other);
    }
    void OnTriggerEnter(Collider& other) override { Note("trigger", other.GetObject()); }

private:
    void Note(const char* kind, GameObject& other) {
        GameObject& self = GetObject();
        const bool off = !self.ActiveInHierarchy() || self.IsDestroying();
        seen.push_back(std::string(kind) + " " + other.name + (off ? " while-off" : ""));
        if (reaction == "destroy-self") self.Destroy();
        if (reaction == "destroy-other") other.Destroy();
        if (reaction == "deactivate-other") other.SetActive(false);
    }
};

inline void RegisterContactRecorder(Registry& registry) {
    RT_COMPONENT(ContactRecorder, RT_FIELD(reaction));
}

}  // namespace rt::testing
