// Keys held by two sources, a frame's edges, pointers, virtual axes and the text field's keyboard.
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/input/virtual_axes.h"

#include "harness.h"
#include <gtest/gtest.h>

#include <string>

namespace rt::testing {
namespace {

// Each source's hold is tracked on its own. The key counts as down while at least one source holds
// it, and a press is recorded only when the count of holders goes from none to one.
TEST(Input, AKeyStaysDownWhileEitherSourceHoldsIt) {
    Harness h;
    Input input;
    input.SetKey(Key::Space, true, KeySource::Keyboard);
    input.SetKey(Key::Space, true, KeySource::Gamepad);
    EXPECT_TRUE(input.WasKeyPressed(Key::Space));
    // Render ends the frame and clears the recorded press, so the WasKeyPressed check further down
    // can only see a press made after this point.
    input.Render(h.Rt());
    input.SetKey(Key::Space, false, KeySource::Keyboard);
    EXPECT_TRUE(input.IsKeyDown(Key::Space)) << "the pad still holds it";
    input.SetKey(Key::Space, true, KeySource::Keyboard);
    EXPECT_FALSE(input.WasKeyPressed(Key::Space)) << "held all along: no second press";
    input.SetKey(Key::Space, false, KeySource::Keyboard);
    input.SetKey(Key::Space, false, KeySource::Gamepad);
    EXPECT_FALSE(input.IsKeyDown(Key::Space));
    input.SetKey(Key::Count, true);  // not a key: ignored
}

TEST(Input, APressLastsUntilTheFrameEnds) {
    Harness h;
    Input input;
    input.SetKey(Key::Left, true);
    // The press and the release both arrive before a Render. The press survives the release
    // because the end of the frame clears it, not the key going up.
    input.SetKey(Key::Left, false);
    EXPECT_TRUE(input.WasKeyPressed(Key::Left)) << "a tap between two frames still counts";
    EXPECT_FALSE(input.IsKeyDown(Key::Left));
    input.SetFocused(false);
    EXPECT_TRUE(input.LostFocus());
    EXPECT_FALSE(input.HasFocus());
    input.Render(h.Rt());
    EXPECT_FALSE(input.WasKeyPressed(Key::Left));
    EXPECT_FALSE(input.LostFocus());
}

TEST(Input, KeyNamesMapBothWays) {
    const struct {
        const char* name;
        Key key;
    } cases[] = {{"left", Key::Left},   {"right", Key::Right},   {"up", Key::Up},       {"down", Key::Down},
                 {"space", Key::Space}, {"escape", Key::Escape}, {"a", Key::A},         {"d", Key::D},
                 {"w", Key::W},         {"tab", Key::Tab},       {"shift", Key::Shift}, {"enter", Key::Enter},
                 {"Left", Key::Count},  {"", Key::Count},        {"jump", Key::Count}};
    for (const auto& c : cases)
        EXPECT_EQ(Input::KeyFromName(c.name), c.key) << '"' << c.name << '"';
}

// An entry appears on the press, stays for the frame in which it is released, and is removed by
// the Render after that. A move for an id that was not pressed creates no entry.
TEST(Input, APointerLivesFromItsPressToTheFrameAfterItsRelease) {
    Harness h;
    Input input;
    input.PointerDown(1, {10, 20});
    input.PointerMove(2, {0, 0});  // unknown: ignored
    ASSERT_EQ(input.Pointers().size(), 1u);
    EXPECT_TRUE(input.Pointers()[0].pressedThisFrame);
    input.Render(h.Rt());
    input.PointerMove(1, {30, 40});
    EXPECT_FALSE(input.Pointers()[0].pressedThisFrame);
    EXPECT_EQ(input.Pointers()[0].position, (Vec2{30, 40}));
    input.PointerUp(1, {35, 45});
    ASSERT_EQ(input.Pointers().size(), 1u) << "a released pointer is seen for its last frame";
    EXPECT_TRUE(input.Pointers()[0].releasedThisFrame);
    EXPECT_FALSE(input.Pointers()[0].down);
    input.Render(h.Rt());
    EXPECT_TRUE(input.Pointers().empty());
}

TEST(VirtualAxes, SumTheirSourcesClamped) {
    VirtualAxes axes;
    // Only the addresses of these three matter: each stands for one source, and the zero values
    // are not read.
    const int left = 0;
    const int right = 0;
    const int script = 0;
    EXPECT_EQ(axes.Get("Horizontal"), 0.0f);
    axes.Set("Horizontal", &left, -1.0f);
    axes.Set("Horizontal", &right, 1.0f);
    EXPECT_EQ(axes.Get("Horizontal"), 0.0f) << "left and right together cancel";
    // Each source is limited to the range -1 to 1 by itself, not only the sum. The 5 counts as 1,
    // so -1 + 1 + 1 reads 1, and taking the right source away leaves -1 + 1 = 0. With a raw 5 the
    // result would still be 1.
    axes.Set("Horizontal", &script, 5.0f);
    EXPECT_EQ(axes.Get("Horizontal"), 1.0f);
    axes.Remove(&right);
    EXPECT_EQ(axes.Get("Horizontal"), 0.0f);
    axes.Set("Horizontal", &script, NAN);  // not a value: the source goes
    EXPECT_EQ(axes.Get("Horizontal"), -1.0f);
    axes.Set("Horizontal", &left, 0.0f);
    EXPECT_EQ(axes.Get("Horizontal"), 0.0f);
    EXPECT_EQ(axes.Get("Vertical"), 0.0f);
}

TEST(TextInput, KeepsEditsOnlyWhileAFieldWantsTheKeyboard) {
    TextInput text;
    text.Type("lost");
    text.Press(TextKey::Enter);
    EXPECT_TRUE(text.Take().empty());
    text.Want(true);
    text.Type("ab");
    // Empty text makes no edit, so the three calls here leave two.
    text.Type("");
    text.Press(TextKey::Backspace);
    const auto edits = text.Take();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].text, "ab");
    EXPECT_EQ(edits[1].key, TextKey::Backspace);
    EXPECT_TRUE(text.Take().empty());
    text.Type("dropped");
    // Want(false) discards the queue at once, and turning it on again starts empty, so a later
    // field does not receive text typed for an earlier one.
    text.Want(false);
    text.Want(true);
    EXPECT_TRUE(text.Take().empty()) << "edits nobody read are dropped when the field lets go";
    EXPECT_EQ(TextInput::KeyFromName("home"), TextKey::Home);
    // An unknown name gives nullopt here, while Input::KeyFromName answers Key::Count.
    EXPECT_EQ(TextInput::KeyFromName("tab"), std::nullopt);
}

}  // namespace
}  // namespace rt::testing
