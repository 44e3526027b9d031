// The base of the things that react when the player touches them. A touch is a contact with a solid box or the
// player's shape entering the box when the scene data made it a trigger; each contact event is one touch. A pair of
// shapes gives either a contact or a trigger entry, never both, and an object marked for destruction (a crate that
// has vanished) hears no further events, so one crate opens once.
#pragma once

#include "platform/core/component.h"

class PlayerTouch : public rt::Component {
public:
    void OnContactBegin(const rt::Contact& contact) override;
    void OnTriggerEnter(rt::Collider& other) override;

protected:
    /// What the touch by the player does.
    virtual void OnPlayerTouch() = 0;

private:
    void Touched(const rt::GameObject* other);
};
