// The nickname label over a body: hidden over the local player's own body, the owner's nickname otherwise.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/net/network_view.h"
#include "platform/ui/text.h"

class UserNameDisplay final : public rt::Component {
public:
    /// The labelled body's network view.
    rt::Ref<rt::NetworkView> view;
    /// The label.
    rt::Ref<rt::Text> playerNameText;

    /// Hides the label on the own body; the label shows the view owner's nickname.
    void OnStart() override;
};
