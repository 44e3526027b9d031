// Switches between the lobby's menu panels: at most the panels of one name are open at a time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <string>
#include <vector>

class Menu;

class MenuManager : public rt::Component {
public:
    /// The most recently created MenuManager.
    static inline rt::Keep<MenuManager> Instance;
    /// Every menu panel of the lobby, in the scene data's order.
    std::vector<rt::Ref<Menu>> menus;

    void OnCreate() override;

    /// Opens every panel of that name and closes every other open panel (control: the name is the argument).
    void OpenMenu(const std::string& menuName);
    /// Closes every open panel, then opens `menu`.
    void OpenMenu(Menu& menu);
    /// Closes `menu`.
    void CloseMenu(Menu& menu);
};
