// Moving through the buttons of the front panel without a pointer: the keyboard focus.
//
// The front panel's buttons are the interactable buttons no later-drawn picture covers (a panel's dimmed backdrop
// hides what lies under it), in drawing order. Four actions drive the focus, for any input to call: next,
// previous, activate (clicks the focused button) and back (closes an open list, else clicks the front panel's
// cancel button: a Back, Resume or Close). Each frame the keyboard calls them: Tab and Shift+Tab, the arrow keys
// no run control holds, Enter and Escape, unless a text field is taking the typing. A focused button is drawn with a
// mark around it.
#pragma once

#include "platform/core/system.h"

#include <memory>
#include <vector>

namespace rt {

class Button;
class GameObject;

class FocusNavigation : public System {
public:
    /// Moves the focus to the next button of the front panel (the first when none has it), wrapping around.
    void Next(Runtime& runtime);
    /// Moves the focus to the previous button (the last when none has it), wrapping around.
    void Previous(Runtime& runtime);
    /// Clicks the focused button, when it is still on the front panel.
    void Activate(Runtime& runtime);
    /// Closes an open list; else clicks the front panel's last cancel button. False when there was neither.
    bool Back(Runtime& runtime);

    /// The focused object, or nullptr.
    [[nodiscard]] GameObject* Focused() const;
    /// True when the object holds the focus (its button draws the mark).
    [[nodiscard]] bool IsFocused(const GameObject& object) const;
    /// The buttons the focus moves between, in drawing order.
    [[nodiscard]] static std::vector<Button*> FrontButtons(Runtime& runtime);

    /// Keeps the focus on the front panel (a panel that opened takes it over) and plays the keyboard's actions.
    void ReadInput(Runtime& runtime) override;

private:
    void Step(Runtime& runtime, int direction);
    std::weak_ptr<GameObject> focused;
    bool typing = false;  // a text field held the keyboard at the last frame's input
};

}  // namespace rt
