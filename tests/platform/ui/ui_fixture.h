// A small canvas with one of every control, test components that record what reaches them, and helpers to drive
// them through the input state and input scripts.
#pragma once

#include "platform/app/input_script.h"
#include "platform/core/registry.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_listener.h"

#include "harness.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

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
inline constexpr const char* kUiScene = R"({"name": "Ui", "objects": [
  {"name": "Log", "components": [{"type": "Recorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Fire", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "position": [-150, -150], "size": [160, 160]},
      {"type": "Button", "shape": "circle", "onClick": "@Log:Recorder.Click"},
      {"type": "PointerCounter"}]},
    {"name": "Fixed Joystick", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "position": [200, -200], "size": [240, 240]},
      {"type": "Joystick"}]},
    {"name": "ArrowLeft", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "position": [500, -100], "size": [120, 120]},
      {"type": "AxisButton", "axis": "Horizontal", "value": -1}]},
    {"name": "ArrowRight", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "position": [700, -100], "size": [120, 120]},
      {"type": "AxisButton", "axis": "Horizontal", "value": 1}]},
    {"name": "Under", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "position": [0, 100], "size": [200, 80]},
      {"type": "Button"}, {"type": "PointerCounter"}]},
    {"name": "Over", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "position": [0, 100], "size": [200, 80]},
      {"type": "Button"}, {"type": "PointerCounter"}],
      "children": [{"name": "Label", "components": [{"type": "Text", "text": "Over"}]}]},
    {"name": "Settings", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                         "size": [0, 0]}], "children": [
      {"name": "Volume", "components": [
        {"type": "RectTransform", "position": [0, -60], "size": [400, 40]},
        {"type": "Slider", "minValue": -80, "maxValue": 0, "value": -10, "onValueChanged": "@Log:Recorder.Float",
         "fillGradient": {"keys": [{"time": 0, "color": [1, 0, 0]}, {"time": 1, "color": [0, 1, 0]}]}}]},
      {"name": "Quality", "components": [
        {"type": "RectTransform", "position": [0, 0], "size": [300, 50]},
        {"type": "Dropdown", "options": ["Low", "Medium", "High"], "onValueChanged": "@Log:Recorder.Int"}]},
      {"name": "RoomName", "components": [
        {"type": "RectTransform", "position": [0, -160], "size": [300, 50]},
        {"type": "InputField", "placeholder": "room", "characterLimit": 8, "onEndEdit": "@Log:Recorder.Text",
         "onSubmit": "@Log:Recorder.Submit"}]},
      {"name": "Nickname", "components": [
        {"type": "RectTransform", "position": [400, -160], "size": [300, 50]},
        {"type": "InputField", "byteLimit": 8}]}]}]}]})";

class UiTest : public ::testing::Test {
protected:
    UiTest() : h(RegisterUiTestComponents) {}

    void OpenUi() { h.Open(kUiScene); }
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
