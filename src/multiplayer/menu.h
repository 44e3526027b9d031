// One panel of the lobby's menus, opened and closed by name through the MenuManager.
#pragma once

#include "platform/core/component.h"

#include <string>

class Menu : public rt::Component {
public:
    /// The panel's name ("title", "loading", "room", "error"), compared exactly.
    std::string menuNam;
    /// Whether the panel is open; its first value comes from the scene data.
    bool open = false;

    /// Marks the panel open and shows its object.
    void Open();
    /// Marks the panel closed and hides its object.
    void Close();
};
