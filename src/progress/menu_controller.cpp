/*
 * Reads the stored coin balance on creation, to fill the label, and again on start, where the new
 * value is kept and logged but the label is not rewritten.
 */
#include "progress/menu_controller.h"

#include "catalogue/prefs.h"
#include "platform/base/log.h"
#include "platform/storage/preferences.h"

#include <string>

void MenuControllor::OnCreate() {
    menuControllor = this;
    coinsL = Prefs().GetInt(catalogue::kCoin.key, catalogue::kCoin.fallback);
    if (rt::Text* label = coin.Get()) label->text = std::to_string(coinsL);
}

void MenuControllor::OnStart() {
    coinsL = Prefs().GetInt(catalogue::kCoin.key, catalogue::kCoin.fallback);
    Logger().Info(std::to_string(coinsL));
}
