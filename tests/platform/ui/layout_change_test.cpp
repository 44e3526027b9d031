// Canvas rectangles kept between frames: each change a game makes to a layout (its own fields, a parent's, an
// ancestor's, the hierarchy, the components that fix a rectangle) shows in the very next read, and the kept
// rectangle is bit for bit the one a walk from scratch gives.
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

#include "harness.h"
#include "scene_json.h"
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <ostream>

namespace rt::testing {
namespace {

// Canvas rectangles: Frame fills the canvas; Panel {440, 260, 400, 200} in it; Holder (no RectTransform) fills
// Panel; Child {440, 260, 100, 50} at Holder's top-left corner; Other {1080, 520, 200, 200}.
std::string LayoutScene() {
    // Fields left out of the JSON stay at the component's defaults. Panel gives only a size and
    // comes out centred on the 1280 × 720 canvas: (1280 - 400) / 2 = 440 and (720 - 200) / 2 =
    // 260.
    const auto rect = [](nlohmann::json fields) { return ComponentEntry("RectTransform", std::move(fields)); };
    // The chain above Child has one of each kind of link: a plain parent without a rectangle, a
    // sized element, a stretched one and the canvas. Position runs from the anchor to the
    // element's centre, so Child's left edge is 440 + 50 - 100 / 2 = 440.
    return SceneText(
        "L",
        {ObjectEntry("Canvas", {ComponentEntry("Canvas")},
                     {ObjectEntry("Frame", {rect({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}})},
                                  {ObjectEntry("Panel", {rect({{"size", {400, 200}}})},
                                               {ObjectEntry("Holder", {},
                                                            {ObjectEntry("Child", {rect({{"anchorMin", {0, 0}},
                                                                                         {"anchorMax", {0, 0}},
                                                                                         {"position", {50, 25}},
                                                                                         {"size", {100, 50}}})})})})}),
                      ObjectEntry("Other", {rect({{"anchorMin", {1, 1}},
                                                  {"anchorMax", {1, 1}},
                                                  {"position", {-100, -100}},
                                                  {"size", {200, 200}}})})})});
}

// The rectangle worked out from the layout fields alone, every time, up the whole chain.
Rect FromScratch(const GameObject& object) {
    // An object with neither component is stepped over, so Holder gives the rectangle of Panel,
    // its nearest ancestor that has one.
    for (const GameObject* o = &object; o; o = o->Parent()) {
        // The Canvas test has to come before the RectTransform test: in the case
        // ParentBecomesACanvas, Panel carries both, and the canvas bounds must win over its 400 ×
        // 200 rectangle.
        if (o->GetComponent<Canvas>()) return CanvasBounds();
        // The recursion resolves the parent's rectangle first, since anchors and position only
        // mean something inside it.
        if (const auto* rect = o->GetComponent<RectTransform>())
            return rect->RectIn(o->Parent() ? FromScratch(*o->Parent()) : CanvasBounds());
    }
    // Reached when neither the object nor any ancestor has a Canvas or a RectTransform.
    return CanvasBounds();
}

// Compares representations, not values: 0.0 and -0.0 are equal under == but differ here, and so
// does a last-bit rounding difference that EXPECT_FLOAT_EQ would let pass.
bool SameBits(const Rect& a, const Rect& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.w) == std::bit_cast<uint32_t>(b.w) &&
           std::bit_cast<uint32_t>(a.h) == std::bit_cast<uint32_t>(b.h);
}

struct LayoutChange {
    // Also becomes the test's name, so it must be unique among the cases and hold only characters
    // GoogleTest accepts in a name.
    const char* what;
    std::function<void(Harness&)> change;
    Rect child;  // Child's rectangle after the change
    // GoogleTest finds this through argument-dependent lookup and prints the case by name in its
    // messages, instead of dumping the bytes of the struct.
    friend void PrintTo(const LayoutChange& c, std::ostream* os) { *os << c.what; }
};

class KeptLayout : public ::testing::TestWithParam<LayoutChange> {};

// The expected numbers catch a wrong layout, while the comparison with FromScratch catches a kept
// rectangle that is stale or was computed by a different route.
TEST_P(KeptLayout, AChangeShowsInTheNextReadAndMatchesAWalkFromScratch) {
    Harness h;
    h.Open(LayoutScene());
    GameObject& child = h.At("Canvas/Frame/Panel/Holder/Child");
    const Rect before = CanvasRect(child);  // made and kept
    ASSERT_TRUE(SameBits(before, Rect{440, 260, 100, 50}));
    h.Step();
    // No Step follows the change, so the read below has to notice it without help from a frame
    // update.
    GetParam().change(h);
    for (int read = 0; read < 2; ++read) {  // the first read remakes it, the second finds it kept
        const Rect got = CanvasRect(child);
        EXPECT_FLOAT_EQ(got.x, GetParam().child.x) << read;
        EXPECT_FLOAT_EQ(got.y, GetParam().child.y) << read;
        EXPECT_FLOAT_EQ(got.w, GetParam().child.w) << read;
        EXPECT_FLOAT_EQ(got.h, GetParam().child.h) << read;
        EXPECT_TRUE(SameBits(got, FromScratch(child))) << read;
        // The component's own Rect() must agree with CanvasRect, whichever of the two a caller
        // uses.
        EXPECT_TRUE(SameBits(child.GetComponent<RectTransform>()->Rect(), got)) << read;
    }
}

// The path must name an object that has a RectTransform, as the result is dereferenced unchecked;
// Holder has none in the opened scene.
RectTransform& Layout(Harness& h, std::string_view path) {
    return *h.At(path).GetComponent<RectTransform>();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptLayout,
    ::testing::Values(LayoutChange{"SameValuesWritten",
                                   [](Harness& h) {
                                       // Writing equal values must leave the result alone, whether
                                       // or not the write causes the rectangle to be worked out
                                       // again.
                                       Layout(h, "Canvas/Frame/Panel").size = {400, 200};
                                       Layout(h, "Canvas/Frame/Panel/Holder/Child").size = {100, 50};
                                   },
                                   {440, 260, 100, 50}},
                      LayoutChange{"OwnPositionWritten",
                                   [](Harness& h) {
                                       Layout(h, "Canvas/Frame/Panel/Holder/Child").position = {150, 25};
                                   },
                                   {540, 260, 100, 50}},
                      LayoutChange{"ParentResized",
                                   [](Harness& h) {
                                       // Panel stays centred while it grows, so its corner moves
                                       // to (1280 - 600) / 2 = 340 and (720 - 300) / 2 = 210, and
                                       // Child follows the corner with its size unchanged.
                                       Layout(h, "Canvas/Frame/Panel").size = {600, 300};
                                   },
                                   {340, 210, 100, 50}},
                      LayoutChange{"GrandparentMoved",
                                   [](Harness& h) {
                                       // Frame is stretched over the canvas, so its position
                                       // shifts the whole rectangle, and everything under it moves
                                       // by (20, 10).
                                       Layout(h, "Canvas/Frame").position = {20, 10};
                                   },
                                   {460, 270, 100, 50}},
                      LayoutChange{"ReparentedUnderAnotherElement",
                                   [](Harness& h) {
                                       // Child's layout fields stay as they are and are read
                                       // against the new parent: 1080 + 50 - 50 = 1080 and 520 +
                                       // 25 - 25 = 520.
                                       h.At("Canvas/Frame/Panel/Holder/Child").SetParent(&h.At("Canvas/Other"), false);
                                   },
                                   {1080, 520, 100, 50}},
                      LayoutChange{
                          "ReparentedOntoTheCanvas",
                          [](Harness& h) { h.At("Canvas/Frame/Panel/Holder/Child").SetParent(&h.At("Canvas"), false); },
                          {0, 0, 100, 50}},
                      LayoutChange{"RectTransformAddedInBetween",
                                   [](Harness& h) { h.At("Canvas/Frame/Panel/Holder").AddComponent<RectTransform>(); },
                                   {590, 310, 100, 50}},
                      LayoutChange{"ParentBecomesACanvas",
                                   [](Harness& h) { h.At("Canvas/Frame/Panel").AddComponent<Canvas>(); },
                                   {0, 0, 100, 50}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace rt::testing
