// Scene files: every field form, references and bindings, and one clear line for every kind of broken file.
#include "platform/core/dump.h"

#include "harness.h"
#include "scene_json.h"
#include "test_components.h"
#include <gtest/gtest.h>

namespace rt::testing {
namespace {

// Writes scene and template files through the harness, loads them, and checks either the objects
// that result or the exact text of the LoadError. Good scenes are read back through component
// fields, and in one test through the state dump as well. Broken ones come from a table that pairs
// file text with its one expected line. The last tests cover templates: which file an error names,
// where references inside an instance point, and what the placing scene may override.
TEST(Loader, ReadsEveryFieldForm) {
    Harness h(RegisterTestComponents);
    // The raw string needs the js delimiter because the binding "@R:Recorder.Add(5)" contains a
    // closing bracket followed by a quote, which would end a plain R"(...)" literal early.
    h.Open(R"js({"name": "S", "templates": {"Shot": {"name": "Shot"}}, "objects": [
        {"name": "R", "layer": "Ground", "components": [{"type": "Recorder", "id": "r"}]},
        {"name": "E", "components": [{"type": "Everything", "flag": true, "number": -3, "real": 2.5,
          "precise": 0.125, "text": "hi", "size": [1, 2], "place": [1, 2, 3], "tint": [1, 0.5, 0],
          "list": [1, 2, 3], "mask": ["Default", "Ground"], "shot": "template:Shot",
          "onClick": ["@R:Recorder.Bump", "@R:Recorder.Add(5)"], "other": "@R", "recorder": "@R:Recorder",
          "sample": {"count": 2, "label": "x"}, "samples": [{"count": 1}, {"label": "y"}]}]}]})js");
    auto* e = h.At("E").GetComponent<Everything>();
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->number, -3);
    EXPECT_FLOAT_EQ(e->real, 2.5f);
    EXPECT_EQ(e->text, "hi");
    EXPECT_EQ(e->size, (Vec2{1, 2}));
    EXPECT_EQ(e->place, (Vec3{1, 2, 3}));
    // The file gives three channels; the missing fourth is filled with 1, so [1, 0.5, 0] becomes
    // {1, 0.5, 0, 1}.
    EXPECT_EQ(e->tint, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(e->list, (std::vector<int>{1, 2, 3}));
    // A mask has one bit per layer index: Default is 0 and Ground is 8, so the bits are 1 + 256 =
    // 257. The same index 8 is expected below as R's own layer.
    EXPECT_EQ(e->mask.bits, (1u << 0) | (1u << 8));
    EXPECT_TRUE(e->shot.IsSet());
    EXPECT_EQ(e->other.Get(), &h.At("R"));
    EXPECT_EQ(e->recorder.Get(), h.At("R").GetComponent<Recorder>());
    EXPECT_EQ(e->sample.count, 2);
    EXPECT_EQ(e->samples[1].label, "y");
    EXPECT_EQ(h.At("R").layer, 8);

    // Both bindings have to run, the one without an argument and the one with the fixed 5, to
    // bring R's value to 6.
    e->onClick.Invoke(h.Rt());
    EXPECT_EQ(h.At("R").GetComponent<Recorder>()->value, 6);

    const Json dump = DumpState(h.Rt());
    EXPECT_EQ(dump["labels"]["R"], 6);
    // Index 1 is E, the second object in the file, and its only component is Everything. The dump
    // turns references, bindings and masks back into the notation of scene files, joins several
    // bindings with a comma, and writes the colour with its filled-in fourth channel.
    const Json& fields = dump["objects"][1]["components"][0]["fields"];
    EXPECT_EQ(fields["recorder"], "@R:Recorder");
    EXPECT_EQ(fields["onClick"], "@R:Recorder.Bump, @R:Recorder.Add(5)");
    EXPECT_EQ(fields["tint"], Json::parse("[1, 0.5, 0, 1]"));
    EXPECT_EQ(fields["mask"], Json::parse(R"(["Default", "Ground"])"));
    EXPECT_TRUE(h.Errors().empty());
}

struct BrokenCase {
    const char* what;
    // Raw file text instead of a built JSON value, so that a case can also hold text that does not
    // parse.
    const char* scene;
    const char* expected;  // the whole error line after the file name
};

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScene, FailsWithOneLineNamingFileObjectAndField) {
    Harness h(RegisterTestComponents);
    const auto file = h.WriteScene("broken.json", GetParam().scene);
    try {
        h.Rt().Scenes().OpenFile(file);
        // FAIL returns from the test, so the check for leftover objects below is reached only
        // after a LoadError was caught. An exception of another type escapes this handler and
        // fails the test as well.
        FAIL() << "loaded a broken scene";
    } catch (const LoadError& e) {
        const std::string line = e.what();
        // Compares the whole line, so a change to any wording in the loader's messages, or in the
        // JSON library's syntax error text, needs the table changed with it.
        EXPECT_EQ(line, file.string() + ": " + GetParam().expected);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // The error can come after earlier objects were already read, as when A is fine and B has the
    // bad tag. Even then the active scene has to end up empty.
    EXPECT_EQ(h.Rt().Scenes().Active().Objects().size(), 0u) << "nothing of a broken scene is left";
}

// Objects are named by their path, such as A/B, and list entries count from 0, so "entry 1" is the
// second sample. The cases with a good object before the bad one check that the message names the
// object and field being read, not those read earlier. 4294967296 is 2^32, one more than 32 bits
// can hold. In the blow-up each template holds the previous one twice plus itself: T0 builds 1
// object, T1 builds 3, T2 builds 7, and T17 would build 2^18 - 1 = 262143, over the limit of
// 100000.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScene,
    ::testing::Values(BrokenCase{"unknown component", R"({"name": "S", "objects": [{"name": "A", "children": [
            {"name": "B", "components": [{"type": "Nope"}]}]}]})",
                                 "A/B: unknown component Nope"},
                      BrokenCase{"unknown field", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Recorder", "idd": "x"}]}]})",
                                 "A: unknown field Recorder.idd"},
                      BrokenCase{"wrong type", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "number": "12"}]}]})",
                                 R"(A: Everything.number: expected a whole number, got a text "12")"},
                      BrokenCase{"fraction for an int", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "number": 1.5}]}]})",
                                 "A: Everything.number: expected a whole number, got a number 1.5"},
                      BrokenCase{"too big for an int", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "number": 4294967296}]}]})",
                                 "A: Everything.number: the number 4294967296 does not fit a 32-bit integer"},
                      BrokenCase{"missing object", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Recorder", "target": "@Nobody/Here"}]}]})",
                                 "A: Recorder.target: no object at @Nobody/Here"},
                      BrokenCase{"missing component",
                                 R"({"name": "S", "objects": [{"name": "A"}, {"name": "B", "components": [
            {"type": "Everything", "recorder": "@A"}]}]})",
                                 "B: Everything.recorder: @A has no component of the field's class"},
                      BrokenCase{"missing operation", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Recorder"}, {"type": "Everything", "onClick": "@A:Recorder.Jump"}]}]})",
                                 "A: Everything.onClick: Recorder has no operation Jump"},
                      BrokenCase{"wrong fixed argument", R"js({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Recorder"}, {"type": "Everything", "onClick": "@A:Recorder.Add(many)"}]}]})js",
                                 R"(A: Everything.onClick: Recorder.Add takes int, not "many")"},
                      BrokenCase{"missing template", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "shot": "template:Ghost"}]}]})",
                                 "A: Everything.shot: unknown template Ghost"},
                      BrokenCase{"unknown layer", R"({"name": "S", "objects": [{"name": "A", "layer": "Lava"}]})",
                                 R"(A: layer: unknown layer "Lava")"},
                      BrokenCase{"colour out of range", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "tint": [2, 0, 0]}]}]})",
                                 "A: Everything.tint: colour channels lie in 0..1"},
                      BrokenCase{"record field", R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "samples": [{"count": 1}, {"cont": 2}]}]}]})",
                                 "A: Everything.samples: entry 1: unknown field Sample.cont"},
                      BrokenCase{"bad tag", R"({"name": "S", "objects": [{"name": "A", "tag": 5}]})",
                                 "A: tag: expected a text, got a whole number 5"},
                      BrokenCase{"bad tag after another object's position",
                                 R"({"name": "S", "objects": [{"name": "A", "position": [1, 2, 3]},
            {"name": "B", "tag": 5}]})",
                                 "B: tag: expected a text, got a whole number 5"},
                      BrokenCase{"bad tag after another object's field",
                                 R"({"name": "S", "objects": [{"name": "A", "components": [
            {"type": "Everything", "number": 1}]}, {"name": "B", "tag": [5]}]})",
                                 "B: tag: expected a text, got a list [5]"},
                      BrokenCase{"bad scale on the second object",
                                 R"({"name": "S", "objects": [{"name": "A", "layer": "Ground"},
            {"name": "B", "scale": "big"}]})",
                                 R"(B: scale: expected [x, y, z], got a text "big")"},
                      BrokenCase{"unknown object key", R"({"name": "S", "objects": [{"name": "A", "compnents": []}]})",
                                 R"(A: unknown key "compnents")"},
                      BrokenCase{"template cycle", R"({"name": "S", "templates": {"Loop": {"template": "Loop"}},
            "objects": [{"template": "Loop"}]})",
                                 "(root): template Loop contains itself"},
                      BrokenCase{"bad JSON", "{\"name\": \"S\",\n \"objects\": [}",
                                 "line 2, column 14: invalid JSON: "
                                 "syntax error while parsing value - unexpected "
                                 "'}'; expected '[', '{', or a literal"},
                      BrokenCase{"no name", R"({"objects": []})", "the scene needs \"name\": \"SceneName\""},
                      BrokenCase{"number out of range",
                                 R"({"name": "S", "objects": [{"name": "A", "position": [1e400, 0]}]})",
                                 "invalid JSON: a number is out of range"},
                      BrokenCase{"template blow-up", R"({"name": "S", "templates": {
            "T0": {"name": "L"}, "T1": {"name": "L", "children": [{"template": "T0"}, {"template": "T0"}]},
            "T2": {"name": "L", "children": [{"template": "T1"}, {"template": "T1"}]},
            "T3": {"name": "L", "children": [{"template": "T2"}, {"template": "T2"}]},
            "T4": {"name": "L", "children": [{"template": "T3"}, {"template": "T3"}]},
            "T5": {"name": "L", "children": [{"template": "T4"}, {"template": "T4"}]},
            "T6": {"name": "L", "children": [{"template": "T5"}, {"template": "T5"}]},
            "T7": {"name": "L", "children": [{"template": "T6"}, {"template": "T6"}]},
            "T8": {"name": "L", "children": [{"template": "T7"}, {"template": "T7"}]},
            "T9": {"name": "L", "children": [{"template": "T8"}, {"template": "T8"}]},
            "T10": {"name": "L", "children": [{"template": "T9"}, {"template": "T9"}]},
            "T11": {"name": "L", "children": [{"template": "T10"}, {"template": "T10"}]},
            "T12": {"name": "L", "children": [{"template": "T11"}, {"template": "T11"}]},
            "T13": {"name": "L", "children": [{"template": "T12"}, {"template": "T12"}]},
            "T14": {"name": "L", "children": [{"template": "T13"}, {"template": "T13"}]},
            "T15": {"name": "L", "children": [{"template": "T14"}, {"template": "T14"}]},
            "T16": {"name": "L", "children": [{"template": "T15"}, {"template": "T15"}]},
            "T17": {"name": "L", "children": [{"template": "T16"}, {"template": "T16"}]}},
            "objects": [{"template": "T17"}]})",
                                 "(root): the file builds more than 100000 objects"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name and needs
        // each name to be unique. Descriptions must therefore still differ once their spaces and
        // signs have become underscores.
        std::string name = info.param.what;
        for (char& c : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(Loader, ABrokenTemplateFailsTheSceneThatNamesIt) {
    Harness h(RegisterTestComponents);
    // Bullet has no child named Tip, so its own reference cannot be resolved.
    h.WriteTemplate("Bullet", ObjectEntry("Bullet", {ComponentEntry("Recorder", {{"target", "@Bullet/Tip"}})}).dump());
    // Gun only names the template in a field and places no instance. The load still has to fail
    // here, not later when the first shot is cloned.
    const auto file = h.WriteScene(
        "s.json", SceneText("S", {ObjectEntry("Gun", {ComponentEntry("Everything", {{"shot", "template:Bullet"}})})}));
    try {
        h.Rt().Scenes().OpenFile(file);
        FAIL() << "loaded a scene with a broken template";
    } catch (const LoadError& e) {
        // The message starts with the template's file and not the scene's, and the object path
        // starts at the template's root. That leads the reader to the file that needs the change.
        EXPECT_EQ(std::string(e.what()), (h.Content() / "templates" / "Bullet.json").string() +
                                             ": Bullet: Recorder.target: no object at @Bullet/Tip");
    }
}

TEST(Loader, ReferencesInsideAPlacedTemplatePointIntoThatInstance) {
    Harness h(RegisterTestComponents);
    // The path begins with the root's name as the template file writes it. Both instances below
    // are renamed, so @Gun/Muzzle has to be resolved within the instance and not by searching the
    // scene for an object called Gun.
    h.WriteTemplate(
        "Gun",
        ObjectEntry("Gun", {ComponentEntry("Recorder", {{"target", "@Gun/Muzzle"}})}, {ObjectEntry("Muzzle")}).dump());
    h.Open(SceneText(
        "S", {ObjectEntry("Player", {},
                          {TemplateEntry("Gun", {{"name", "Left"}}), TemplateEntry("Gun", {{"name", "Right"}})})}));
    // Each side must point at its own Muzzle; a reference shared between the instances would make
    // one of these two checks fail.
    EXPECT_EQ(h.At("Player/Left").GetComponent<Recorder>()->target.Get(), &h.At("Player/Left/Muzzle"));
    EXPECT_EQ(h.At("Player/Right").GetComponent<Recorder>()->target.Get(), &h.At("Player/Right/Muzzle"));
}

TEST(Loader, TemplateInstancesTakeTheirPlacementFromTheScene) {
    Harness h(RegisterTestComponents);
    h.WriteTemplate("Crate",
                    ObjectEntry("Crate", {}, {ObjectEntry("Lid")}, {{"tag", "Box"}, {"position", {9, 9, 0}}}).dump());
    // The first entry replaces the template's name and its position (9, 9, 0), while the tag and
    // the child Lid still come from the template. The second gives no name and so keeps "Crate",
    // which is how it is found below.
    h.Open(SceneText("S", {TemplateEntry("Crate", {{"name", "Crate A"}, {"position", {1, 2, 0}}}),
                           TemplateEntry("Crate", {{"active", false}})}));
    EXPECT_EQ(h.At("Crate A").transform.Position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(h.At("Crate A").tag, "Box");
    EXPECT_NE(h.Rt().FindPath("Crate A/Lid"), nullptr);
    EXPECT_FALSE(h.At("Crate").ActiveSelf());
}

TEST(Loader, ASlashPathLetsATemplateNameTheScenesObjects) {
    Harness h(RegisterTestComponents);
    // The slash after the @ starts the path at the scene's top level. Without it, as in
    // @Gun/Muzzle, the path starts at the template's own root.
    const std::string crate = ObjectEntry("Crate", {ComponentEntry("Recorder", {{"target", "@/Canvas/Fire"}})}).dump();
    // Kept in a variable because both scenes use it: it names the Crate template in a field
    // without placing a Crate.
    const nlohmann::json spawner = ObjectEntry("Spawner", {ComponentEntry("Everything", {{"shot", "template:Crate"}})});
    h.WriteTemplate("Crate", crate);
    h.Open(SceneText("S", {ObjectEntry("Canvas", {}, {ObjectEntry("Fire")}),
                           TemplateEntry("Crate", {{"name", "Placed"}}), spawner}));
    EXPECT_EQ(h.At("Placed").GetComponent<Recorder>()->target.Get(), &h.At("Canvas/Fire"));
    // A clone made while the scene runs has to find the scene's Fire just as the placed instance
    // did during loading.
    GameObject& clone = h.Rt().Clone("Crate", Vec3{}, 0.0f);
    EXPECT_EQ(clone.GetComponent<Recorder>()->target.Get(), &h.At("Canvas/Fire"));

    // A scene without the object fails its load, naming the template.
    Harness other(RegisterTestComponents);
    // The template is written again because this harness does not share the first one's files.
    other.WriteTemplate("Crate", crate);
    // The scene has neither a Canvas nor a placed Crate, so the failure can come only from the
    // template that the spawner's field names.
    const auto file = other.WriteScene("s.json", SceneText("S", {spawner}));
    EXPECT_THROW(other.Rt().Scenes().OpenFile(file), LoadError);
}

}  // namespace
}  // namespace rt::testing
