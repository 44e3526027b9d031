/*
 * Keeps one weak reference to the field being edited and passes typed edits to it. Focused is the
 * gate for all other methods: a field that is gone, destroyed or no longer editing counts as none.
 * Every change of focus ends with Tell, which keeps TextInput's wish for the keyboard in line with
 * that answer.
 */
#include "platform/ui/field_focus.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_system.h"

namespace rt {

InputField* FieldFocus::Focused() const {
    // The downcast holds because Focus is the only place that fills the reference, and it takes an
    // InputField.
    auto* current = static_cast<InputField*>(field.lock().get());
    if (!current || current->IsDestroyed() || !current->IsFocused()) return nullptr;
    return current;
}

void FieldFocus::Focus(InputField& next) {
    InputField* current = Focused();
    if (current == &next) return;
    // The old field ends its edit while it is still the recorded one; the reference moves on
    // afterwards.
    if (current) current->GetRuntime().Guard(*current, "EndEdit", [&] { current->EndEdit(); });
    field = next.weak_from_this();
    next.TakeFocus();
    Tell(next.GetRuntime());
}

void FieldFocus::Leave() {
    InputField* current = Focused();
    // Cleared before EndEdit, so a binding that calls Leave again finds no field and returns.
    field.reset();
    if (!current) return;
    current->GetRuntime().Guard(*current, "EndEdit", [&] { current->EndEdit(); });
    Tell(current->GetRuntime());
}

void FieldFocus::Tell(Runtime& runtime) const {
    if (auto* text = runtime.GetSystem<TextInput>()) text->Want(Focused() != nullptr);
}

void FieldFocus::ReadInput(Runtime& runtime) {
    auto* text = runtime.GetSystem<TextInput>();
    if (InputField* current = Focused(); current && text) {
        for (const TextEdit& edit : text->Take()) {
            // An edit may end the focus (Enter, Escape) or switch the field off through its binding.
            if (Focused() != current || !current->Enabled()) break;
            runtime.Guard(*current, "Apply", [&] { current->Apply(edit); });
        }
    }
    const Input* input = runtime.GetSystem<Input>();
    const UiSystem* ui = runtime.GetSystem<UiSystem>();
    if (InputField* current = Focused(); current && input) {
        for (const Pointer& pointer : input->Pointers()) {
            if (!pointer.pressedThisFrame) continue;
            const GameObject* target = ui ? ui->TopmostAt(runtime, pointer.position) : nullptr;
            // Without a UiSystem the target is null, so any new press ends the edit.
            if (target != &current->GetObject()) {
                Leave();  // the field's binding may feed the input state: stop walking it
                break;
            }
        }
    }
    if (!Focused()) field.reset();
    Tell(runtime);
}

}  // namespace rt
