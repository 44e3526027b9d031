// A small canvas with one of every control, test components that record what reaches them, and helpers to drive
// them through the input state and input scripts.
#pragma once

#include "platform/app/input_script.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_listener.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace rt::testing {

/// Stands in for the game's touch buttons: counts pointer downs and ups and keeps a Pressed flag.
class PointerCounter : public Component, public PointerListener {
public:
    int downs = 0;
    int ups = 0;
    bool Pressed = false;
    void OnPointerDown() override {
        ++downs;
        Pressed = true;
    }
    void OnPointerUp() override {
        ++ups;
        Pressed = false;
    }
};

/// The target of the controls' bindings: remembers what each binding delivered.
class Recorder : public Component {
public:
    int clicks = 0;
    int calls = 0;
    float lastFloat = std::numeric_limits<float>::quiet_NaN();
    int lastInt = -1;
    std::string lastText;
    void Click() { ++clicks; }
    void Float(float v) {
        ++calls;
        lastFloat = v;
    }
    void Int(int v) {
        ++calls;
        lastInt = v;
    }
    void Text(std::string v) {
        ++calls;
        lastText = std::move(v);
    }
    int submits = 0;
    std::string submitted;
    void Submit(std::string v) {
        ++submits;
        submitted = std::move(v);
    }
};

inline void RegisterUiTestComponents(Registry& registry) {
    RT_COMPONENT(PointerCounter, RT_FIELD(downs), RT_FIELD(ups), RT_FIELD(Pressed));
    RT_COMPONENT(Recorder, RT_FIELD(clicks), RT_FIELD(calls), RT_FIELD(lastInt), RT_FIELD(lastText), RT_FIELD(submits),
                 RT_FIELD(submitted), RT_OPERATION(Click), RT_OPERATION(Float), RT_OPERATION(Int), RT_OPERATION(Text),
                 RT_OPERATION(Submit));
}

/// The canvas. Rectangles (canvas units, y down): Fire centred at (1130, 570), 160 across; the joystick centred
/// at (200, 520) with radius 120; the arrows at (500, 620) and (700, 620); Under and Over both centred at
/// (640, 100), Over drawn later and so on top; the entry fields RoomName at (640, 200) (8 characters) and Nickname
/// at (1040, 200) (8 bytes).
inline std::string UiScene() {
    using nlohmann::json;
    // A RectTransform anchored at `anchor` (both corners), or with no anchors where `anchor` is null.
    const auto rect = [](json anchor, json position, json size) {
        json fields{{"position", std::move(position)}, {"size", std::move(size)}};
        if (!anchor.is_null()) fields.update({{"anchorMin", anchor}, {"anchorMax", anchor}});
        return ComponentEntry("RectTransform", std::move(fields));
    };
    const auto pointerButton = [&](const std::string& name, json children = json::array()) {
        return ObjectEntry(
            name, {rect({0.5, 0}, {0, 100}, {200, 80}), ComponentEntry("Button"), ComponentEntry("PointerCounter")},
            children.get<std::vector<json>>());
    };
    const auto arrow = [&](const std::string& name, int x, int value) {
        return ObjectEntry(name, {rect({0, 1}, {x, -100}, {120, 120}),
                                  ComponentEntry("AxisButton", {{"axis", "Horizontal"}, {"value", value}})});
    };
    const json gradient{{"keys", {{{"time", 0}, {"color", {1, 0, 0}}}, {{"time", 1}, {"color", {0, 1, 0}}}}}};
    const json settings = ObjectEntry(
        "Settings", {ComponentEntry("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}})},
        {ObjectEntry("Volume", {rect(nullptr, {0, -60}, {400, 40}),
                                ComponentEntry("Slider", {{"minValue", -80},
                                                          {"maxValue", 0},
                                                          {"value", -10},
                                                          {"onValueChanged", "@Log:Recorder.Float"},
                                                          {"fillGradient", gradient}})}),
         ObjectEntry("Quality", {rect(nullptr, {0, 0}, {300, 50}),
                                 ComponentEntry("Dropdown", {{"options", {"Low", "Medium", "High"}},
                                                             {"onValueChanged", "@Log:Recorder.Int"}})}),
         ObjectEntry("RoomName", {rect(nullptr, {0, -160}, {300, 50}),
                                  ComponentEntry("InputField", {{"placeholder", "room"},
                                                                {"characterLimit", 8},
                                                                {"onEndEdit", "@Log:Recorder.Text"},
                                                                {"onSubmit", "@Log:Recorder.Submit"}})}),
         ObjectEntry("Nickname",
                     {rect(nullptr, {400, -160}, {300, 50}), ComponentEntry("InputField", {{"byteLimit", 8}})})});
    return SceneText(
        "Ui",
        {ObjectEntry("Log", {ComponentEntry("Recorder")}),
         ObjectEntry(
             "Canvas", {ComponentEntry("Canvas")},
             {ObjectEntry("Fire", {rect({1, 1}, {-150, -150}, {160, 160}),
                                   ComponentEntry("Button", {{"shape", "circle"}, {"onClick", "@Log:Recorder.Click"}}),
                                   ComponentEntry("PointerCounter")}),
              ObjectEntry("Fixed Joystick", {rect({0, 1}, {200, -200}, {240, 240}), ComponentEntry("Joystick")}),
              arrow("ArrowLeft", 500, -1), arrow("ArrowRight", 700, 1), pointerButton("Under"),
              pointerButton("Over", json::array({ObjectEntry("Label", {ComponentEntry("Text", {{"text", "Over"}})})})),
              settings})});
}

class UiTest : public ::testing::Test {
protected:
    UiTest() : h(RegisterUiTestComponents) {}

    void OpenUi() { h.Open(UiScene()); }
    /// Plays an input script from the next frame on (frame numbers in it are absolute).
    void Script(const std::string& json) { h.Rt().GetSystem<InputScript>()->Load(nlohmann::json::parse(json), "test"); }
    Input& In() { return *h.Rt().GetSystem<Input>(); }
    template <class T>
    T& On(std::string_view path) {
        T* c = h.At(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(path));
        return *c;
    }
    [[nodiscard]] int64_t Frame() { return h.Rt().GetClock().FrameCount(); }

    Harness h;
};

}  // namespace rt::testing
