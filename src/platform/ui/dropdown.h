// A list chooser: shows the chosen option; a press opens the list, a press on an entry chooses it. While open, the
// list is drawn over and takes pointers before every other control of its canvas; a press outside closes it.
#pragma once

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/render/painter.h"
#include "platform/ui/pointer_listener.h"
#include "platform/ui/ui_style.h"

#include <string>
#include <vector>

namespace rt {

class Dropdown : public Component, public CanvasDrawable, public PointerHandler {
public:
    std::vector<std::string> options;
    /// The chosen option's index.
    int value = 0;
    bool interactable = true;
    float fontSize = ui_style::kLabelFontSize;  ///< canvas units
    /// Called with the chosen index (an int) whenever the choice changes.
    Binding onValueChanged;

    /// Chooses an option; the binding runs when the choice changed. Throws std::out_of_range for a bad index.
    void Choose(int index);
    /// True while the list of options is open.
    [[nodiscard]] bool IsOpen() const { return open; }

    void DrawOnCanvas(Painter& painter) override;
    [[nodiscard]] bool AcceptsPointers() const override { return interactable; }
    [[nodiscard]] bool HitTest(Vec2 point) const override;
    void OnPress(Vec2) override {}
    void OnRelease(Vec2 position, bool over) override;
    [[nodiscard]] bool TakesPointersFirst() const override { return open; }
    void OnPressElsewhere() override { open = false; }
    [[nodiscard]] bool DrawsOnTop() const override { return open; }
    void OnDisable() override { open = false; }

private:
    /// The option under a point of the open list, or −1.
    [[nodiscard]] int OptionAt(Vec2 point) const;
    [[nodiscard]] Rect OptionRect(const Rect& header, size_t index) const;
    bool open = false;
};

}  // namespace rt
