// Where FIRE was while a reload hides it: a ring that fills over the reload's 3 seconds of game time, with the word
// "RELOAD" in it. It sits on its own object over FIRE's place and draws only while FIRE is hidden; the gun's
// reload is untouched (the ring counts its own time from the moment FIRE went, as the reload does).
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/painter.h"

class ReloadRing : public rt::Component, public rt::CanvasDrawable {
public:
    /// The fire button's object, hidden by the gun while it reloads.
    rt::Ref<rt::GameObject> button;
    /// The reload's length, game seconds.
    float seconds = 3.0f;

    void OnFrame() override;
    void DrawOnCanvas(rt::Painter& painter) override;

private:
    float elapsed = 0.0f;  // game seconds since FIRE was hidden; 0 while it shows
};
