// The first tutorial's instruction.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <string_view>

class GameControllerT1 : public rt::Component {
public:
    /// The label that shows the instruction; optional.
    rt::Ref<rt::Text> m_MyText;

    /// The instruction shown before the first frame.
    static constexpr std::string_view kInstruction = "Grab the gun";

    /// Shows kInstruction.
    void OnStart() override;
};
