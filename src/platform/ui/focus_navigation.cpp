/*
 * Moves a keyboard focus among the canvas buttons that no later picture hides, and clicks them.
 * The lasting state is a weak reference to the focused object and a flag for text typing; the list
 * of reachable buttons is rebuilt from the canvas draw order whenever it is needed, so it follows
 * panels as they open and close. ReadInput first repairs the focus, then gives way to a text
 * field, and only then turns key presses into steps and clicks.
 */
#include "platform/ui/focus_navigation.h"

#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/frame_drawer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/field_focus.h"
#include "platform/ui/image.h"
#include "platform/ui/key_control.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

namespace rt {

namespace {

// A picture at least this opaque hides the controls it covers from the keyboard (a panel's dimmed backdrop).
constexpr float kCoveringAlpha = 0.5f;

// An object counts as within itself, which Covers relies on for a picture on the button's own
// object.
bool Within(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (o == &ancestor) return true;
    }
    return false;
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// One picture must contain the whole button rectangle to hide it; a partial overlap leaves the
// button reachable. Pictures on the button's object or its descendants are exempt, otherwise its
// own face or icon could remove it from the list.
bool Covers(const CanvasItem& later, const Button& button, const Rect& rect) {
    const auto* image = ComponentAs<Image>(later.component);
    return image && image->color.a >= kCoveringAlpha && !Within(image->GetObject(), button.GetObject()) &&
           Contains(image->DrawRect(), rect);
}

bool AFieldIsFocused(Runtime& runtime) {
    const FieldFocus* fields = runtime.GetSystem<FieldFocus>();
    return fields && fields->Focused() != nullptr;
}

}  // namespace

std::vector<Button*> FocusNavigation::FrontButtons(Runtime& runtime) {
    const std::vector<CanvasItem> items = CanvasItemsInDrawOrder(runtime);
    std::vector<Button*> front;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = ComponentAs<Button>(items[i].component);
        if (!button || !button->interactable) continue;
        const Rect rect = CanvasRect(button->GetObject());
        const bool covered = std::any_of(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                                         [&](const CanvasItem& later) { return Covers(later, *button, rect); });
        if (!covered) front.push_back(button);
    }
    return front;
}

GameObject* FocusNavigation::Focused() const {
    // The object may still be owned elsewhere after it is deactivated or destroyed, so a live weak
    // reference alone does not count as focus. The returned pointer does not keep the object
    // alive.
    GameObject* object = focused.lock().get();
    return object && object->ActiveInHierarchy() && !object->IsDestroyed() ? object : nullptr;
}

bool FocusNavigation::IsFocused(const GameObject& object) const {
    return Focused() == &object;
}

void FocusNavigation::Step(Runtime& runtime, int direction) {
    const std::vector<Button*> front = FrontButtons(runtime);
    if (front.empty()) {
        focused.reset();
        return;
    }
    const GameObject* current = Focused();
    const auto at =
        std::find_if(front.begin(), front.end(), [&](const Button* b) { return &b->GetObject() == current; });
    const auto count = static_cast<std::ptrdiff_t>(front.size());
    std::ptrdiff_t index = direction > 0 ? 0 : count - 1;
    // Adding count keeps the remainder from going negative: with 3 buttons, stepping back from
    // index 0 gives (0 - 1 + 3) % 3 = 2, the last one.
    if (at != front.end()) index = ((at - front.begin()) + direction + count) % count;
    focused = front[static_cast<size_t>(index)]->GetObject().weak_from_this();
}

void FocusNavigation::Next(Runtime& runtime) {
    Step(runtime, 1);
}

void FocusNavigation::Previous(Runtime& runtime) {
    Step(runtime, -1);
}

void FocusNavigation::Activate(Runtime& runtime) {
    const GameObject* current = Focused();
    if (!current) return;
    // The list is rebuilt because the focused button may have been covered or disabled since it
    // took the focus; then nothing is clicked.
    for (Button* button : FrontButtons(runtime)) {
        if (&button->GetObject() == current) {
            runtime.Guard(*button, "Click", [&] { button->Click(); });
            return;
        }
    }
}

bool FocusNavigation::Back(Runtime& runtime) {
    if (auto* ui = runtime.GetSystem<UiSystem>(); ui && ui->DismissPopups(runtime, nullptr)) return true;
    const std::vector<Button*> front = FrontButtons(runtime);
    // Searching from the end picks the cancel button drawn last when several are reachable.
    const auto cancel = std::find_if(front.rbegin(), front.rend(), [](const Button* b) { return b->cancel; });
    if (cancel == front.rend()) return false;
    Button* button = *cancel;
    runtime.Guard(*button, "Click", [&] { button->Click(); });
    return true;
}

void FocusNavigation::ReadInput(Runtime& runtime) {
    const Input* input = runtime.GetSystem<Input>();
    if (!input) return;
    // The focused button left the front (its panel closed, another opened over it): the front panel takes over.
    if (!focused.expired()) {
        const std::vector<Button*> front = FrontButtons(runtime);
        const GameObject* current = Focused();
        // An inactive or destroyed focus gives a null current, which matches no button, so it is
        // replaced too.
        if (std::none_of(front.begin(), front.end(), [&](const Button* b) { return &b->GetObject() == current; })) {
            focused.reset();
            if (!front.empty()) focused = front.front()->GetObject().weak_from_this();
        }
    }
    // While a text field takes the typing (or took it last frame: Enter and Escape may have just ended the edit),
    // its keys are its own.
    const bool typed = typing;
    // Updated before the early return, so the keys work again on the second frame after an edit
    // ends.
    typing = AFieldIsFocused(runtime);
    if (typed || typing) return;
    const KeyControls* keys = runtime.GetSystem<KeyControls>();
    const auto free = [&](Key key) { return input->WasKeyPressed(key) && !(keys && keys->Binds(key)); };
    if (input->WasKeyPressed(Key::Tab)) Step(runtime, input->IsKeyDown(Key::Shift) ? -1 : 1);
    if (free(Key::Down) || free(Key::Right)) Next(runtime);
    if (free(Key::Up) || free(Key::Left)) Previous(runtime);
    // Runs after the steps, so Tab and Enter in one frame click the newly focused button.
    if (input->WasKeyPressed(Key::Enter)) Activate(runtime);
    if (input->WasKeyPressed(Key::Escape)) Back(runtime);
}

}  // namespace rt
