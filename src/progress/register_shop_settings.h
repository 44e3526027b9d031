// Registration of the shop, the settings screen and the two control-layout components of the game scenes.
#pragma once

namespace rt {
class Registry;
}

/// Registers Shop, SettingsMenu, JoyController and JoySTickSize.
void RegisterShopAndSettings(rt::Registry& registry);
