// Typing into a field: the keyboard focus, the edits the window and scripts feed, the limits in whole characters,
// Enter, Escape, a press elsewhere, the blinking caret, and keys kept from the game while a field has them.
#include "platform/input/text_input.h"
#include "platform/render/painter.h"
#include "platform/ui/field_focus.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_editing.h"

#include "ui_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::testing {
namespace {

// Cyrillic letters, two bytes each in UTF-8.
const std::string kZhe = "\xD0\x96";  // Ж
const std::string kYa = "\xD1\x8F";   // я

TEST(TextEditing, CutsToCharacterAndByteLimitsBetweenWholeCharacters) {
    struct Case {
        std::string text;
        int characters;
        int bytes;
        std::string cut;
    };
    std::string cyrillic22;
    for (int i = 0; i < 22; ++i)
        cyrillic22 += kYa;
    const std::vector<Case> cases = {
        {"duel", 0, 0, "duel"},
        {"duel", 3, 0, "due"},
        {"duel", 0, 3, "due"},
        {kZhe + kZhe + kZhe, 0, 5, kZhe + kZhe},  // the third letter would be cut in half
        {"a" + kZhe, 0, 2, "a"},
        {kZhe + "ab", 2, 3, kZhe + "a"},
        {cyrillic22, 24, 32, cyrillic22.substr(0, 32)},  // 16 letters: what the wire takes
        {"\xE2\x82\xAC", 0, 2, ""},                      // a three-byte euro sign does not fit two bytes
        {"", 4, 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutToLimits(c.text, c.characters, c.bytes), c.cut)
            << c.text << " / " << c.characters << " / " << c.bytes;
}

TEST(TextEditing, TypedTextKeepsOnlyWholePrintableCharacters) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::vector<Case> cases = {
        {"duel", "duel"},
        {"du\nel\t", "duel"},  // line breaks and tabs have no place in one line
        {"a\x7F"
         "b",
         "ab"},  // delete
        {"a\xC2\x85"
         "b",
         "ab"},                        // a C1 control (next line)
        {"a\xFF" + kZhe, "a" + kZhe},  // a broken byte alone goes
        {"\xC0\xAF"
         "x",
         "x"},  // an overlong '/'
        {"\xED\xA0\x80"
         "x",
         "x"},                                     // a surrogate
        {kZhe.substr(0, 1), ""},                   // a character cut short
        {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},  // four bytes are fine
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanTypedText(c.typed), c.kept) << c.typed;
}

class TextEntry : public UiTest {
protected:
    void SetUp() override {
        OpenUi();
        h.Step();
    }
    TextInput& Text() { return *h.Rt().GetSystem<TextInput>(); }
    InputField& Room() { return On<InputField>("Canvas/Settings/RoomName"); }
    InputField& Nick() { return On<InputField>("Canvas/Settings/Nickname"); }
    void Tap(Vec2 at) {
        In().PointerDown(1, at);
        In().PointerUp(1, at);
        h.Step();
    }
    void TapRoom() { Tap({640, 200}); }
};

// One edit as the window feeds it: a text, or a key.
struct Edit {
    std::string text;
    std::optional<TextKey> key;
};
Edit T(std::string text) {
    return {std::move(text), std::nullopt};
}
Edit K(TextKey key) {
    return {{}, key};
}

struct EditCase {
    const char* what;
    bool nickname;  // the 8-byte field, else the 8-character one
    std::vector<Edit> edits;
    std::string text;
    size_t caret;
};

class TextEdits : public TextEntry, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextEdits, ChangeTheTextAtTheCaret) {
    Tap(GetParam().nickname ? Vec2{1040, 200} : Vec2{640, 200});
    InputField& field = GetParam().nickname ? Nick() : Room();
    ASSERT_TRUE(field.IsFocused());
    for (const Edit& e : GetParam().edits) {
        if (e.key) {
            Text().Press(*e.key);
        } else {
            Text().Type(e.text);
        }
    }
    h.Step();
    EXPECT_EQ(field.text, GetParam().text);
    EXPECT_EQ(field.Caret(), GetParam().caret);
    EXPECT_TRUE(field.IsFocused());
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

using enum TextKey;
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEdits,
    ::testing::Values(EditCase{"Typed", false, {T("du"), T("el")}, "duel", 4},
                      EditCase{"BackspaceTakesTheLastCharacter", false, {T("duel"), K(Backspace)}, "due", 3},
                      EditCase{"BackspaceTakesAWholeCyrillicLetter", false, {T("a" + kZhe), K(Backspace)}, "a", 1},
                      EditCase{"BackspaceAtTheStartDoesNothing", false, {T("ab"), K(Home), K(Backspace)}, "ab", 0},
                      EditCase{"LeftThenTypeInserts", false, {T("dul"), K(Left), T("e")}, "duel", 3},
                      EditCase{"LeftOverACyrillicLetter", false, {T(kZhe + kYa), K(Left), T("-")}, kZhe + "-" + kYa, 3},
                      EditCase{"HomeThenDelete", false, {T("xduel"), K(Home), K(Delete)}, "duel", 0},
                      EditCase{"DeleteAtTheEndDoesNothing", false, {T("duel"), K(Delete)}, "duel", 4},
                      EditCase{"EndAfterHome", false, {T("duel"), K(Home), K(Right), K(End)}, "duel", 4},
                      EditCase{"RightPastTheEndStays", false, {T("ab"), K(Right)}, "ab", 2},
                      EditCase{"CharacterLimitStopsTyping", false, {T("abcdefghij")}, "abcdefgh", 8},
                      EditCase{"CharacterLimitCountsLetters",
                               false,
                               {T(kZhe + kZhe + kZhe + kZhe + kZhe + kZhe + kZhe + "ab")},
                               kZhe + kZhe + kZhe + kZhe + kZhe + kZhe + kZhe + "a",
                               15},
                      EditCase{
                          "ByteLimitCutsBetweenLetters", true, {T("abc" + kZhe + kZhe + kZhe)}, "abc" + kZhe + kZhe, 7},
                      EditCase{"ByteLimitFullRefusesMore", true, {T("abcdefgh"), K(Home), T("x")}, "abcdefgh", 0},
                      EditCase{"ByteLimitLeavesRoomForAOneByteLetter",
                               true,
                               {T("abc" + kZhe + kZhe + kZhe), T("z")},
                               "abc" + kZhe + kZhe + "z",
                               8},
                      EditCase{"PastedTextIsCleanedAndCut", true, {T("one\ntwo three")}, "onetwo t", 8}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TextEntry, EnterSubmitsEndingTheEdit) {
    TapRoom();
    Text().Type("duel");
    Text().Press(TextKey::Enter);
    Text().Type("x");  // after the field let go: nobody's
    h.Step();
    auto& log = On<Recorder>("Log");
    EXPECT_FALSE(Room().IsFocused());
    EXPECT_EQ(Room().text, "duel");
    EXPECT_EQ(log.lastText, "duel") << "end of edit";
    EXPECT_EQ(log.submits, 1);
    EXPECT_EQ(log.submitted, "duel");
    EXPECT_FALSE(Text().Wanted());
}

TEST_F(TextEntry, EscapeLeavesTheFieldEndingTheEditWithoutSubmitting) {
    Room().SetTextAsTyped("old");
    TapRoom();
    Text().Type("er");
    Text().Press(TextKey::Escape);
    Text().Type("x");  // after the field let go: nobody's
    h.Step();
    auto& log = On<Recorder>("Log");
    EXPECT_FALSE(Room().IsFocused());
    EXPECT_EQ(Room().text, "older");
    EXPECT_EQ(log.lastText, "older");
    EXPECT_EQ(log.submits, 0);
    EXPECT_FALSE(Text().Wanted());
}

TEST_F(TextEntry, APressElsewhereEndsTheEditAndAnotherFieldTakesTheKeyboard) {
    TapRoom();
    Text().Type("duel");
    h.Step();
    Tap({1040, 200});  // the other field
    EXPECT_FALSE(Room().IsFocused());
    EXPECT_TRUE(Nick().IsFocused());
    EXPECT_EQ(On<Recorder>("Log").lastText, "duel");
    EXPECT_EQ(On<Recorder>("Log").submits, 0) << "only Enter submits";
    Text().Type("Zed");
    h.Step();
    EXPECT_EQ(Nick().text, "Zed");
    EXPECT_EQ(Room().text, "duel");
    Tap({100, 100});  // nothing there
    EXPECT_FALSE(Nick().IsFocused());
    EXPECT_FALSE(Text().Wanted());
}

TEST_F(TextEntry, AFieldSwitchedOffLetsGoOfTheKeyboard) {
    TapRoom();
    EXPECT_TRUE(Text().Wanted());
    h.At("Canvas/Settings/RoomName").SetActive(false);
    h.Step();
    EXPECT_FALSE(Text().Wanted());
    EXPECT_EQ(h.Rt().GetSystem<FieldFocus>()->Focused(), nullptr);
}

TEST_F(TextEntry, WhileAFieldHasTheKeyboardScriptedKeysEditItAndReachNothingElse) {
    TapRoom();
    Script(R"([{"frame": 3, "type": "RoomName", "text": "duel"},
               {"frame": 4, "click": "RoomName"},
               {"frame": 5, "key": "backspace"}, {"frame": 5, "key": "left"}, {"frame": 5, "key": "space"},
               {"frame": 6, "key": "escape"}, {"frame": 7, "key": "escape"}])");
    h.Step();  // frame 3: typed and the edit ended
    EXPECT_EQ(Room().text, "duel");
    EXPECT_FALSE(Room().IsFocused());
    h.Step(2);  // frame 5: tapped again, then backspace and left; space is the field's, so nobody's
    EXPECT_EQ(Room().text, "due");
    EXPECT_EQ(Room().Caret(), 2u);
    EXPECT_FALSE(In().IsKeyDown(Key::Left));
    EXPECT_FALSE(In().IsKeyDown(Key::Space));
    h.Step();  // frame 6: escape leaves the field, and does not reach the game
    EXPECT_FALSE(Room().IsFocused());
    EXPECT_FALSE(In().IsKeyDown(Key::Escape));
    h.Step();  // frame 7: no field: the game's escape
    EXPECT_TRUE(In().IsKeyDown(Key::Escape));
    EXPECT_TRUE(h.Errors().empty()) << h.Errors().front();
}

TEST_F(TextEntry, ScriptedTypingGoesThroughTheFieldsLimits) {
    Script(R"([{"frame": 2, "type": "Nickname", "text": "ab\u0416\u0416\u0416\u0416"},
               {"frame": 3, "key": "backspace"}])");
    h.Step();
    EXPECT_EQ(Nick().text, "ab" + kZhe + kZhe + kZhe);
    EXPECT_FALSE(Nick().IsFocused());
    h.Step();
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_NE(h.Errors().front().find("no field has the keyboard for \"backspace\""), std::string::npos)
        << h.Errors().front();
    EXPECT_EQ(Nick().text, "ab" + kZhe + kZhe + kZhe);
}

// Notes the caret: the one narrow filled rectangle a focused field draws.
class CaretPainter : public Painter {
public:
    int carets = 0;
    void FillRect(Rect r, Color, float) override {
        if (r.w < 4.0f) ++carets;
    }
    void StrokeRect(Rect, Color, float, float) override {}
    void FillCircle(Vec2, float, Color) override {}
    void FillPolygon(std::span<const Vec2>, Color) override {}
    void DrawText(std::string_view, Rect, float, Color, TextAlign, Color) override {}
    [[nodiscard]] Vec2 MeasureText(std::string_view text, float fontSize) override {
        return {static_cast<float>(text.size()) * fontSize * 0.5f, fontSize};
    }
};

TEST_F(TextEntry, TheCaretBlinksAndShowsAtOnceAfterAnEdit) {
    const auto caretShown = [&] {
        CaretPainter painter;
        Room().DrawOnCanvas(painter);
        return painter.carets == 1;
    };
    EXPECT_FALSE(caretShown()) << "no caret without the keyboard";
    TapRoom();
    EXPECT_TRUE(caretShown());
    // Frames of 1/60 s: hidden after the first half period, shown again after the second.
    const int half = static_cast<int>(InputField::kCaretBlinkSeconds * 60.0) + 2;
    h.Step(half);
    EXPECT_FALSE(caretShown());
    h.Step(half);
    EXPECT_TRUE(caretShown());
    h.Step(half);
    ASSERT_FALSE(caretShown());
    Text().Type("d");
    h.Step();
    EXPECT_TRUE(caretShown()) << "typing shows the caret";
}

}  // namespace
}  // namespace rt::testing
