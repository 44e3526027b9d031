// A game controller's sticks, D-pad, buttons and trigger as the keys the controls listen to.
#include "platform/input/gamepad_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Feeds controller states to GamepadKeys and checks the complete set of keys it reports as held.
// Each case starts from a default state, lets move change it, and names the keys expected; the
// test then goes through every key, so a key too many fails just like a missing one. upIsAControl
// is passed along with the state and decides whether the A button means Up or Enter.
struct PadKeys {
    const char* name;
    std::function<void(GamepadState&)> move;
    std::vector<Key> held;
    bool upIsAControl = true;  // a run's jump button listens to the up key
};

class GamepadKeysTest : public ::testing::TestWithParam<PadKeys> {};

TEST_P(GamepadKeysTest, HoldExactlyTheirKeys) {
    GamepadState state;
    GetParam().move(state);
    const HeldKeys held = GamepadKeys(state, GetParam().upIsAControl);
    for (size_t k = 0; k < held.size(); ++k) {
        // The position in the result is the numeric value of the key, so the index is cast back to
        // look it up. A case with an empty list expects every key to be up.
        const bool wanted =
            std::find(GetParam().held.begin(), GetParam().held.end(), static_cast<Key>(k)) != GetParam().held.end();
        EXPECT_EQ(held[k], wanted) << "key " << k;
    }
}

// The cases pin both sides of the limits: the stick counts at 0.5 but not at 0.49, the trigger at
// 0.5 but not at 0.2. They also pin that only the A button depends on the flag, while D-pad up
// stays Up without it, and that Start and B share one key.
INSTANTIATE_TEST_SUITE_P(
    Cases, GamepadKeysTest,
    ::testing::Values(PadKeys{"AtRest", [](GamepadState&) {}, {}},
                      PadKeys{"StickHalfWayRight", [](GamepadState& s) { s.leftX = 0.5f; }, {Key::Right}},
                      PadKeys{"StickJustShortOfHalfWay", [](GamepadState& s) { s.leftX = -0.49f; }, {}},
                      PadKeys{"StickFullLeft", [](GamepadState& s) { s.leftX = -1.0f; }, {Key::Left}},
                      PadKeys{"DpadIsTheArrows",
                              [](GamepadState& s) { s.dpadLeft = s.dpadUp = s.dpadDown = true; },
                              {Key::Left, Key::Up, Key::Down}},
                      PadKeys{"AJumpsWhereAControlListensToUp", [](GamepadState& s) { s.a = true; }, {Key::Up}},
                      PadKeys{
                          "AClicksTheFocusedButtonElsewhere", [](GamepadState& s) { s.a = true; }, {Key::Enter}, false},
                      PadKeys{"DpadUpStaysUpInMenus", [](GamepadState& s) { s.dpadUp = true; }, {Key::Up}, false},
                      PadKeys{"XFires", [](GamepadState& s) { s.x = true; }, {Key::Space}},
                      PadKeys{"TriggerHalfWayFires", [](GamepadState& s) { s.rightTrigger = 0.5f; }, {Key::Space}},
                      PadKeys{"TriggerLightlyTouched", [](GamepadState& s) { s.rightTrigger = 0.2f; }, {}},
                      PadKeys{"StartAndBAreEscape", [](GamepadState& s) { s.start = s.b = true; }, {Key::Escape}},
                      PadKeys{"StickAndDpadTogether",
                              [](GamepadState& s) {
                                  // Two inputs for the same direction must merge into one held
                                  // key, neither cancelling each other nor adding another.
                                  s.leftX = 1.0f;
                                  s.dpadRight = true;
                              },
                              {Key::Right}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rt::testing
