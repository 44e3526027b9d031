// Which text field holds the keyboard. A press on a field gives it the keyboard (one field at a time); a press
// anywhere else ends its edit. Each frame the typed text and editing keys the window or a script fed to
// rt::TextInput go to that field, and TextInput is told whether a field wants the keyboard, so that other key
// handling leaves those keys alone.
#pragma once

#include "platform/core/system.h"

#include <memory>

namespace rt {

class Component;
class InputField;

class FieldFocus : public System {
public:
    /// Gives a field the keyboard; the field that had it ends its edit first.
    void Focus(InputField& field);
    /// The field with the keyboard ends its edit, as a press elsewhere does.
    void Leave();
    /// The field that has the keyboard, or nullptr.
    [[nodiscard]] InputField* Focused() const;

    /// Runs after the input state and the script are fed and before pointers are routed: hands the edits to the
    /// field, then lets a press outside it end its edit.
    void ReadInput(Runtime& runtime) override;

private:
    void Tell(Runtime& runtime) const;

    std::weak_ptr<Component> field;
};

}  // namespace rt
