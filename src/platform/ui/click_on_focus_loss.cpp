/*
 * Asks the input each frame whether the window lost focus, and if so clicks the button beside it,
 * provided the list used for keyboard navigation contains that button.
 */
#include "platform/ui/click_on_focus_loss.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigation.h"

#include <algorithm>

namespace rt {

void ClickOnFocusLoss::OnFrame() {
    const Input* input = GetRuntime().GetSystem<Input>();
    Button* button = GetComponent<Button>();
    if (!input || !input->LostFocus() || !button) return;
    const std::vector<Button*> front = FocusNavigation::FrontButtons(GetRuntime());
    if (std::find(front.begin(), front.end(), button) != front.end()) button->Click();
}

}  // namespace rt
