/*
 * Plays the user-interface steps of a script, each a JSON object that names its target and values.
 * Presses, clicks, keys and axes are fed to the input state, while joystick, type, choose and
 * slide act on the control itself. Each step looks up its object and checks the action first, then
 * acts. A mistake in the action throws std::invalid_argument and a missing system
 * std::logic_error; the first derives from the second, so a caller that tells them apart must
 * catch it first.
 */
#include "platform/ui/ui_actions.h"

#include "platform/core/component_as.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/field_focus.h"
#include "platform/ui/input_field.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rt {
namespace {

using nlohmann::json;

// The result points into `action`, so it is good only as long as the action lives. An action that
// is not a JSON object has no keys to find and gets the same "needs" error.
const json& Require(const json& action, const char* key) {
    const auto found = action.find(key);
    if (found == action.end()) throw std::invalid_argument(std::string("needs \"") + key + "\"");
    return *found;
}

std::string RequireText(const json& action, const char* key) {
    const json& v = Require(action, key);
    if (!v.is_string()) throw std::invalid_argument(std::string("\"") + key + "\" takes a text");
    return v.get<std::string>();
}

float RequireNumber(const json& action, const char* key) {
    const json& v = Require(action, key);
    if (!v.is_number()) throw std::invalid_argument(std::string("\"") + key + "\" takes a number");
    const double d = v.get<double>();
    // Checked as a double, because converting a number beyond float's range is undefined: 1e39 is
    // refused here and never reaches the cast.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
    return static_cast<float>(d);
}

// The fallback stands in for a missing key only; a key that is present with a null or a text still
// throws.
float OptionalNumber(const json& action, const char* key, float fallback) {
    return action.contains(key) ? RequireNumber(action, key) : fallback;
}

/// The object an action names: a path with '/', else a name (an active object first, then a root of that name).
GameObject& Named(Runtime& runtime, const std::string& name) {
    // A path skips the search by name, and a plain name that finds nothing there still gets its
    // try as a path.
    GameObject* object = name.find('/') == std::string::npos ? runtime.FindByName(name) : nullptr;
    if (!object) object = runtime.FindPath(name);
    if (!object) throw std::invalid_argument("no object \"" + name + "\"");
    return *object;
}

// `what` is the component's name for the error message; the object keeps ownership of the
// component returned.
template <class T>
T& Control(GameObject& object, const char* what) {
    T* control = object.GetComponent<T>();
    if (!control) throw std::invalid_argument(object.Path() + " has no " + what);
    return *control;
}

void RequireActive(const GameObject& object) {
    if (!object.ActiveInHierarchy()) throw std::invalid_argument(object.Path() + " is not active");
}

Input& InputOf(Runtime& runtime) {
    Input* input = runtime.GetSystem<Input>();
    if (!input) throw std::logic_error("this build has no input state");
    return *input;
}

UiSystem& UiOf(Runtime& runtime) {
    UiSystem* ui = runtime.GetSystem<UiSystem>();
    if (!ui) throw std::logic_error("this build has no user-interface system");
    return *ui;
}

// Looks only at which interfaces the components implement. Whether a control accepts a pointer at
// the moment is left to PressPoint.
bool TakesPointers(const GameObject& object) {
    for (const auto& c : object.Components()) {
        if (ComponentAs<PointerHandler>(c.get()) || ComponentAs<PointerListener>(c.get())) return true;
    }
    return false;
}

/// The object a scripted pointer acts on, and where: its centre, which nothing else may cover.
Vec2 PressPoint(Runtime& runtime, GameObject& object) {
    if (!TakesPointers(object)) throw std::invalid_argument(object.Path() + " has no button or pointer listener");
    RequireActive(object);
    if (!IsOnCanvas(object)) throw std::invalid_argument(object.Path() + " is not on a canvas");
    const Vec2 centre = CanvasRect(object).Center();
    // A control that refuses pointers (not interactable) lets the press through, as it would a finger's.
    const GameObject* topmost = UiOf(runtime).TopmostAt(runtime, centre);
    // Being covered is an error only if the object would have taken the pointer itself. A disabled
    // button with a panel behind it passes, and the press goes to the panel.
    if (topmost && topmost != &object && UiSystem::TakesPointerAt(object, centre))
        throw std::invalid_argument(object.Path() + " is covered by " + topmost->Path() + " at its centre");
    return centre;
}

void PlayPress(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "press"));
    const Vec2 at = PressPoint(runtime, object);
    UiSystem& ui = UiOf(runtime);
    // The UI system remembers the pointer id of the object's scripted press, and a negative id
    // means there was none. The old press has to be ended before a new one begins, or its pointer
    // would never be lifted.
    const int previous = ui.EndScriptPress(object);
    if (previous >= 0) InputOf(runtime).PointerUp(previous, at);  // pressed again: the old press ends first
    InputOf(runtime).PointerDown(ui.BeginScriptPress(object), at);
}

void PlayRelease(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "release"));
    // Unlike a press, a release does not ask whether the object is active or uncovered, so a press
    // can still be ended after the object was hidden. The finger lifts at the object's present
    // centre, which may have moved since the press.
    const int id = UiOf(runtime).EndScriptPress(object);
    if (id < 0) throw std::invalid_argument(object.Path() + " was not pressed by the script");
    InputOf(runtime).PointerUp(id, CanvasRect(object).Center());
}

void PlayClick(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "click"));
    const Vec2 at = PressPoint(runtime, object);
    UiSystem& ui = UiOf(runtime);
    const int id = ui.BeginScriptPress(object);
    // The id is all a click needs, so the record of the press is closed at once and no "release"
    // has to follow.
    ui.EndScriptPress(object);
    InputOf(runtime).PointerDown(id, at);
    InputOf(runtime).PointerUp(id, at);
}

void PlayAxis(Runtime& runtime, const json& action) {
    const std::string axis = RequireText(action, "axis");
    const float value = RequireNumber(action, "value");
    // Values outside the range are refused, not clamped. NaN would slip past both comparisons, but
    // RequireNumber has already turned it away.
    if (value < -1.0f || value > 1.0f) throw std::invalid_argument("\"value\" is not in −1..1");
    // The script is one source of its own, beside any arrow control held at the same time.
    InputOf(runtime).Axes().Set(axis, &UiOf(runtime), value);
}

void PlayKey(Runtime& runtime, const json& action) {
    const std::string name = RequireText(action, "key");
    bool down = true;
    // Asked first because reading a missing key from a const JSON object with [] is undefined.
    if (action.contains("down")) {
        if (!action["down"].is_boolean()) throw std::invalid_argument("\"down\" takes true or false");
        down = action["down"].get<bool>();
    }
    // While a field has the keyboard, its editing keys go to it as the window's keys do.
    TextInput* text = runtime.GetSystem<TextInput>();
    const auto editing = TextInput::KeyFromName(name);
    // Editing keys are tried before the game's keys. Only the press is passed on; the release is
    // accepted and does nothing, so a script may send both.
    if (text && text->Wanted() && editing) {
        if (down) text->Press(*editing);
        return;
    }
    const Key key = Input::KeyFromName(name);
    // Two messages: the name is an editing key with no field to receive it, or it is no key at
    // all.
    if (key == Key::Count) {
        if (editing) throw std::invalid_argument("no field has the keyboard for \"" + name + "\"");
        throw std::invalid_argument("no key \"" + name + "\"");
    }
    // Only presses are held back. The release of a key that does no editing goes through, so one
    // that was down before the field took the keyboard does not stay down.
    if (text && text->Wanted() && down) return;  // the field owns the keyboard
    InputOf(runtime).SetKey(key, down);
}

void PlayJoystick(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "joystick"));
    Joystick& joystick = Control<Joystick>(object, "Joystick");
    RequireActive(object);
    // A missing axis counts as 0, so an action with neither x nor y lets the stick go.
    const float x = OptionalNumber(action, "x", 0.0f);
    const float y = OptionalNumber(action, "y", 0.0f);
    if (x < -1.0f || x > 1.0f || y < -1.0f || y > 1.0f) throw std::invalid_argument("\"x\" and \"y\" are in −1..1");
    // No pointer is involved, so the direction stays until something sets or resets it. The corner
    // (1, 1) passes the range check and is scaled by SetDirection to about (0.71, 0.71).
    joystick.SetDirection({x, y});
}

void PlayType(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "type"));
    InputField& field = Control<InputField>(object, "InputField");
    RequireActive(object);
    if (!field.interactable) throw std::invalid_argument(object.Path() + " is not interactable");
    // Read before the field is focused, so an action without a text fails with the focus and the
    // field's content untouched.
    const std::string typed = RequireText(action, "text");
    FieldFocus* focus = runtime.GetSystem<FieldFocus>();
    if (!focus) throw std::logic_error("this build has no text entry");
    // As a person would: tap the field, replace its text by typing, then tap elsewhere to end the edit.
    focus->Focus(field);
    field.SetTextAsTyped({});
    field.Apply({typed, std::nullopt});
    focus->Leave();
}

void PlayChoose(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "choose"));
    Dropdown& dropdown = Control<Dropdown>(object, "Dropdown");
    RequireActive(object);
    const json& index = Require(action, "index");
    if (!index.is_number_integer()) throw std::invalid_argument("\"index\" takes a whole number");
    const auto i = index.get<int64_t>();
    // The range is checked on the 64-bit value, before the cast to int could cut it. With three
    // options 0 to 2 pass, while -1 and 3 are refused; an empty list refuses every index.
    if (i < 0 || i >= static_cast<int64_t>(dropdown.options.size()))
        throw std::invalid_argument("index " + index.dump() + " is not one of the " +
                                    std::to_string(dropdown.options.size()) + " options of " + object.Path());
    dropdown.Choose(static_cast<int>(i));
}

void PlaySlide(Runtime& runtime, const json& action) {
    GameObject& object = Named(runtime, RequireText(action, "slide"));
    Slider& slider = Control<Slider>(object, "Slider");
    RequireActive(object);
    // A value outside the slider's range is no error: SetValue clamps it, so 5 on a slider from 0
    // to 1 gives 1. `interactable` is not asked, so a display bar can be set too.
    slider.SetValue(RequireNumber(action, "value"));
}

}  // namespace

// Each name here is also the key its function reads the target from, so renaming an action means
// changing both places.
std::vector<ScriptAction> UiScriptActions() {
    return {{"press", PlayPress}, {"release", PlayRelease}, {"click", PlayClick},
            {"axis", PlayAxis},   {"key", PlayKey},         {"joystick", PlayJoystick},
            {"type", PlayType},   {"choose", PlayChoose},   {"slide", PlaySlide}};
}

}  // namespace rt
