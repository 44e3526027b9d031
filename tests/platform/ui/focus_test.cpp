// The keyboard focus: Tab, Shift+Tab and free arrow keys move it through the front panel's buttons, Enter clicks
// the focused one, Escape closes an open list or clicks the front panel's cancel button; open lists take pointers
// and draw over the controls below them; the window losing the focus clicks a ClickOnFocusLoss button.
#include "platform/render/frame_drawer.h"
#include "platform/ui/button.h"
#include "platform/ui/click_on_focus_loss.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/focus_navigation.h"
#include "platform/ui/input_field.h"
#include "platform/ui/key_control.h"

#include "scene_json.h"
#include "ui_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Centres (canvas units, y down): Play (640, 160), Shop (640, 260), Off (640, 360, not interactable), Quit (640,
// 460, cancel); the list Quality's header at (240, 160), its rows below it 50 high (Medium at y 260), and the button
// Below at (240, 260), under the open list's Medium row and later in drawing order; the text field Name at (640,
// 620). Panel, when shown, dims the whole canvas and holds Yes and No (cancel).
std::string FocusScene() {
    using nlohmann::json;
    const auto rect = [](json position, json size) {
        return ComponentEntry("RectTransform", {{"position", std::move(position)}, {"size", std::move(size)}});
    };
    // A 200 × 60 button at `position` whose click records its name; `fields` go on the Button.
    const auto button = [&](const std::string& name, json position, json fields = json::object()) {
        fields["onClick"] = "@Log:Recorder.Text(" + name + ")";
        return ObjectEntry(name, {rect(std::move(position), {200, 60}), ComponentEntry("Button", std::move(fields))});
    };
    return SceneText(
        "Focus",
        {ObjectEntry("Log", {ComponentEntry("Recorder")}),
         ObjectEntry(
             "Canvas", {ComponentEntry("Canvas")},
             {button("Play", {0, -200}), button("Shop", {0, -100}), button("Off", {0, 0}, {{"interactable", false}}),
              button("Quit", {0, 100}, {{"cancel", true}}),
              ObjectEntry("Quality", {rect({-400, -200}, {200, 50}),
                                      ComponentEntry("Dropdown", {{"options", {"Low", "Medium", "High"}},
                                                                  {"onValueChanged", "@Log:Recorder.Int"}})}),
              ObjectEntry("Below", {rect({-400, -100}, {200, 50}),
                                    ComponentEntry("Button", {{"onClick", "@Log:Recorder.Text(Below)"}})}),
              ObjectEntry("Name", {rect({0, 260}, {300, 50}), ComponentEntry("InputField")}),
              ObjectEntry(
                  "Panel",
                  {ComponentEntry("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}),
                   ComponentEntry("Image", {{"color", {0, 0, 0, 0.7}}})},
                  {button("Yes", {-120, 0}), button("No", {120, 0}, {{"cancel", true}})}, {{"active", false}})})});
}

class Focus : public UiTest {
protected:
    void SetUp() override {
        h.Open(FocusScene());
        h.Step();
    }
    FocusNavigation& Nav() { return *h.Rt().GetSystem<FocusNavigation>(); }
    /// Presses and releases a key ("shift+tab" holds Shift around Tab), a frame each.
    void Tap(const std::string& name) {
        const bool shifted = name.rfind("shift+", 0) == 0;
        const Key key = Input::KeyFromName(shifted ? name.substr(6) : name);
        ASSERT_NE(key, Key::Count) << name;
        if (shifted) In().SetKey(Key::Shift, true);
        In().SetKey(key, true);
        h.Step();
        In().SetKey(key, false);
        In().SetKey(Key::Shift, false);
        h.Step();
    }
    void Click(Vec2 at) {
        In().PointerDown(7, at);
        h.Step();
        In().PointerUp(7, at);
        h.Step();
    }
    std::string FocusedName() {
        const GameObject* focused = Nav().Focused();
        return focused ? focused->name : "";
    }
    std::string Clicked() { return On<Recorder>("Log").lastText; }
};

TEST_F(Focus, KeysMoveThroughTheInteractableButtonsInDrawingOrderAndWrapAround) {
    struct Case {
        std::vector<std::string> keys;
        std::string focused;
    };
    const Case cases[] = {
        {{"tab"}, "Play"},
        {{"tab", "tab"}, "Shop"},
        {{"tab", "tab", "tab"}, "Quit"},  // Off is not interactable
        {{"tab", "tab", "tab", "tab", "tab"}, "Play"},
        {{"shift+tab"}, "Below"},
        {{"tab", "shift+tab"}, "Below"},
        {{"down", "down"}, "Shop"},
        {{"right"}, "Play"},
        {{"up"}, "Below"},
        {{"tab", "left"}, "Below"},
        {{"tab", "a", "d", "w"}, "Play"},  // the second set of run controls moves nothing
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const auto& k : c.keys)
            keys += k + " ";
        SCOPED_TRACE(keys);
        h.Open(FocusScene());
        h.Step();
        EXPECT_EQ(FocusedName(), "");
        for (const auto& k : c.keys)
            Tap(k);
        EXPECT_EQ(FocusedName(), c.focused);
        EXPECT_TRUE(On<Button>("Canvas/" + c.focused).Enabled());
    }
    EXPECT_EQ(On<Recorder>("Log").calls, 0) << "moving the focus clicks nothing";
}

// The first Enter comes before anything is focused and must click nothing. The final count of 1
// shows that the Enter on Shop clicked once, although the key was held over a step.
TEST_F(Focus, EnterClicksTheFocusedButtonAndNothingWithoutFocus) {
    Tap("enter");
    EXPECT_EQ(On<Recorder>("Log").calls, 0);
    Tap("tab");
    Tap("tab");
    Tap("enter");
    EXPECT_EQ(Clicked(), "Shop");
    EXPECT_EQ(On<Recorder>("Log").calls, 1);
}

TEST_F(Focus, APanelInFrontTakesTheFocusAndEscapeClicksItsCancelButton) {
    // Escape needs no focused button: it looks for the cancel button in front, which is Quit while
    // the panel is hidden.
    Tap("escape");
    EXPECT_EQ(Clicked(), "Quit") << "without the panel, the menu's cancel button";
    Tap("tab");
    Tap("tab");
    ASSERT_EQ(FocusedName(), "Shop");
    h.At("Canvas/Panel").SetActive(true);
    // The focus is moved during a step, so showing the panel is not enough by itself.
    h.Step();
    EXPECT_EQ(FocusedName(), "Yes") << "the covered button gave the focus to the front panel";
    std::vector<std::string> front;
    // The menu's buttons are still active and interactable under the panel. They drop out because
    // the panel's image covers the whole canvas, which leaves the panel's own two in drawing
    // order.
    for (const Button* b : FocusNavigation::FrontButtons(h.Rt()))
        front.push_back(b->GetObject().name);
    EXPECT_EQ(front, (std::vector<std::string>{"Yes", "No"}));
    Tap("tab");
    EXPECT_EQ(FocusedName(), "No");
    Tap("escape");
    EXPECT_EQ(Clicked(), "No") << "the front panel's cancel button, not the covered Quit";
    // The focus was on Shop before the panel came, but that is not remembered: once No is hidden,
    // the first button of the menu gets it.
    h.At("Canvas/Panel").SetActive(false);
    h.Step();
    EXPECT_EQ(FocusedName(), "Play") << "back on the menu, the focus starts over";
}

TEST_F(Focus, KeysGoToATextFieldWhileItTakesTheTypingAndOneFrameAfter) {
    Tap("tab");
    ASSERT_EQ(FocusedName(), "Play");
    Click({640, 620});  // the Name field
    ASSERT_TRUE(On<InputField>("Canvas/Name").IsFocused());
    // Each of these keys would otherwise move the focus, click Play or click Quit. While the field
    // takes the typing they must do none of that, and Play keeps the focus it had.
    for (const char* key : {"tab", "down", "enter", "escape"})
        Tap(key);
    EXPECT_EQ(FocusedName(), "Play");
    EXPECT_EQ(On<Recorder>("Log").lastText, "") << "nothing clicked while typing";
    // The field's edit ends in the same frame as a key goes down: that key is still the field's.
    In().SetKey(Key::Escape, true);
    // The order matters: Escape is already down when the edit ends, and both happen before the
    // step. When the navigation runs, the field no longer has the focus, yet the key must still
    // count as the field's.
    On<InputField>("Canvas/Name").EndEdit();
    h.Step();
    In().SetKey(Key::Escape, false);
    h.Step();
    EXPECT_EQ(On<Recorder>("Log").lastText, "") << "the Escape that ended the edit closes nothing";
    // A new press in a later frame belongs to the menu again and reaches its cancel button.
    Tap("escape");
    EXPECT_EQ(On<Recorder>("Log").lastText, "Quit");
}

// A KeyControl bound to "down" takes that key away from the navigation. The other arrows and Tab
// are not bound, so they still move the focus.
TEST_F(Focus, ArrowKeysThatARunControlHoldsLeaveTheFocusAlone) {
    auto& control = h.At("Canvas/Below").AddComponent<KeyControl>();
    control.key = "down";
    h.Step();
    Tap("down");
    EXPECT_EQ(FocusedName(), "");
    Tap("right");
    EXPECT_EQ(FocusedName(), "Play");
    Tap("tab");
    EXPECT_EQ(FocusedName(), "Shop");
}

TEST_F(Focus, AnOpenListTakesPointersAndDrawsOverTheControlsBelowIt) {
    const Vec2 header{240, 160};
    // The header's lower edge is at y 185 and the rows are 50 high, so Medium spans 235..285,
    // exactly the height that Below covers.
    const Vec2 medium{240, 260};  // also the centre of Below
    auto& quality = On<Dropdown>("Canvas/Quality");
    Click(header);
    ASSERT_TRUE(quality.IsOpen());
    // Quality stands before Below and Name in the scene, so being last in this list can only come
    // from its being open.
    const std::vector<CanvasItem> items = CanvasItemsInDrawOrder(h.Rt());
    EXPECT_EQ(items.back().component, &quality) << "the open list is drawn last";
    Click(medium);
    EXPECT_FALSE(quality.IsOpen());
    EXPECT_EQ(quality.value, 1);
    EXPECT_EQ(Clicked(), "") << "the button under the list heard nothing";
    EXPECT_NE(CanvasItemsInDrawOrder(h.Rt()).back().component, &quality) << "closed, it keeps its place";
    // The same point as before now reaches Below, so the earlier silence came from the open list
    // and not from a button that could not be pressed.
    Click(medium);
    EXPECT_EQ(Clicked(), "Below") << "with the list closed the button is there again";
}

TEST_F(Focus, APressOutsideOrEscapeClosesAnOpenListAndDoesNothingElse) {
    auto& quality = On<Dropdown>("Canvas/Quality");
    auto& log = On<Recorder>("Log");
    Click({240, 160});
    ASSERT_TRUE(quality.IsOpen());
    // The press lands on a working button outside the list. It is used up by closing the list, so
    // Play must not hear it, nor the release that follows.
    Click({640, 160});  // on Play
    EXPECT_FALSE(quality.IsOpen());
    EXPECT_EQ(log.calls, 0) << "the press that closed the list went no further";
    Click({240, 160});
    ASSERT_TRUE(quality.IsOpen());
    // An open list comes before the cancel button: this Escape closes the list, and Quit is not
    // clicked. The value stays 0, since closing this way chooses nothing.
    Tap("escape");
    EXPECT_FALSE(quality.IsOpen());
    EXPECT_EQ(log.calls, 0) << "Escape closed the list, not the menu";
    EXPECT_EQ(quality.value, 0);
    Click({640, 160});
    EXPECT_EQ(Clicked(), "Play");
}

TEST_F(Focus, LosingTheWindowFocusClicksTheButtonOnlyWhileItIsInFront) {
    h.At("Canvas/Play").AddComponent<ClickOnFocusLoss>();
    auto& log = On<Recorder>("Log");
    struct Case {
        bool panel;
        int clicks;
    };
    // Both cases share one scene and one Recorder, so each compares the call count with the one at
    // its own start. The second case covers Play with the panel, and a covered button must not be
    // clicked.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.panel ? "covered" : "in front");
        const int before = log.calls;
        h.At("Canvas/Panel").SetActive(c.panel);
        h.Step();
        In().SetFocused(false);
        // Several steps without the window focus must still give one click, because the click
        // belongs to the moment of loss and not to the time spent away.
        h.Step(3);
        In().SetFocused(false);  // still away: no second loss
        h.Step();
        EXPECT_EQ(log.calls - before, c.clicks);
        // The focus has to come back before the next case, or that case would have no loss to
        // react to.
        In().SetFocused(true);
        h.Step();
        EXPECT_EQ(log.calls - before, c.clicks) << "coming back clicks nothing";
    }
}

}  // namespace
}  // namespace rt::testing
