// Tells the player that the match's link to the room service has gone quiet and the game is waiting for it or
// reconnecting; the overlay goes once the link is back, and gives way to the connection-lost panel at the end.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class ReconnectingOverlay : public rt::Component {
public:
    /// The overlay, hidden at first.
    rt::Ref<rt::GameObject> overlay;

    /// Listens for the link going quiet and coming back; shows the overlay at once if it is quiet already.
    void OnCreate() override;

private:
    void Show(bool on);
};
