// Puts the stored player name back into the lobby's name field, and makes it the nickname, on a later visit.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rt {
class InputField;
}

class PlayerNameManager : public rt::Component {
public:
    /// The lobby's player-name field (the one the Launcher reads).
    rt::Ref<rt::InputField> userNameInput;

    /// With "userName" stored: the field shows it and the nickname becomes it.
    void OnStart() override;
};
