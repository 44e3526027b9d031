// The window's side of text entry: which keys reach a field as edits, Ctrl+V pasting the clipboard, and SDL's text
// input following whether a field wants the keyboard.
#include "platform/input/text_input.h"
#include "platform/render/window_text.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace rt::testing {
namespace {

// SDL's video on its dummy driver: no window, but text input and a clipboard of SDL's own.
class WindowText : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its driver when video starts, so this has to come before the init call. The
        // last argument replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Edits are dropped while no field wants the keyboard, so without this the key tests would
        // see nothing.
        text.Want(true);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    static SDL_Keysym KeyOf(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
        SDL_Keysym key{};
        key.sym = code;
        key.mod = mod;
        return key;
    }

    TextInput text;
};

TEST_F(WindowText, EditingKeysBecomeEditsAndOtherKeysNothing) {
    struct Case {
        SDL_Keycode code;
        // An empty value means the key must produce no edit at all.
        std::optional<TextKey> edit;
    };
    const Case cases[] = {{SDLK_BACKSPACE, TextKey::Backspace},
                          {SDLK_DELETE, TextKey::Delete},
                          {SDLK_LEFT, TextKey::Left},
                          {SDLK_RIGHT, TextKey::Right},
                          {SDLK_HOME, TextKey::Home},
                          {SDLK_END, TextKey::End},
                          {SDLK_RETURN, TextKey::Enter},
                          {SDLK_KP_ENTER, TextKey::Enter},
                          {SDLK_ESCAPE, TextKey::Escape},
                          {SDLK_UP, std::nullopt},
                          {SDLK_SPACE, std::nullopt},
                          {SDLK_a, std::nullopt},
                          {SDLK_v, std::nullopt}};
    for (const Case& c : cases) {
        FeedTextKey(text, KeyOf(c.code));
        // Take hands over the pending edits and leaves none behind, so each key is judged on its
        // own.
        const auto edits = text.Take();
        if (!c.edit) {
            EXPECT_TRUE(edits.empty()) << SDL_GetKeyName(c.code);
            continue;
        }
        ASSERT_EQ(edits.size(), 1u) << SDL_GetKeyName(c.code);
        EXPECT_EQ(edits[0].key, c.edit) << SDL_GetKeyName(c.code);
    }
}

TEST_F(WindowText, CtrlVPastesTheClipboardAsTypedText) {
    // The literal is in two pieces because a hex escape swallows every hex digit after it, and the
    // following e would count as one.
    ASSERT_EQ(SDL_SetClipboardText("d\xD1\x83"
                                   "el"),
              0)
        << SDL_GetError();
    for (const Uint16 ctrl : {KMOD_LCTRL, KMOD_RCTRL}) {
        FeedTextKey(text, KeyOf(SDLK_v, ctrl));
        const auto edits = text.Take();
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].text,
                  "d\xD1\x83"
                  "el");
        // A paste arrives as text without a key, so a field can tell it from an editing key.
        EXPECT_FALSE(edits[0].key);
    }
    ASSERT_EQ(SDL_SetClipboardText(""), 0);
    FeedTextKey(text, KeyOf(SDLK_v, KMOD_LCTRL));
    EXPECT_TRUE(text.Take().empty()) << "an empty clipboard pastes nothing";
}

TEST_F(WindowText, SdlTextInputRunsWhileAFieldWantsTheKeyboard) {
    FollowTextInput(text);
    EXPECT_TRUE(SDL_IsTextInputActive());
    text.Want(false);
    // A change of Want reaches SDL only through this call, so it is repeated after the field lets
    // go.
    FollowTextInput(text);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Neither a key nor typed text may be queued now, or it would reach the next field that asks.
    FeedTextKey(text, KeyOf(SDLK_BACKSPACE));
    text.Type("x");
    EXPECT_TRUE(text.Take().empty()) << "nobody wants the edits";
}

}  // namespace
}  // namespace rt::testing
