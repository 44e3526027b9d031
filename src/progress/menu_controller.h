// The owner of the main menu's coin label: the shop writes the balance into it and parses it back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>

class MenuControllor : public rt::Component {
public:
    /// The most recently created instance; its label is the coin label.
    static inline rt::Keep<MenuControllor> menuControllor;
    /// The coin label.
    rt::Ref<rt::Text> coin;
    /// The stored balance "coin" as read when the menu was created.
    int32_t coinsL = 0;

    /// Becomes the static instance, reads "coin" and shows it on the label at once, so that everything starting in
    /// the menu's first frame (the shop) reads the real balance from it.
    void OnCreate() override;
    /// Logs the balance read.
    void OnStart() override;
};
