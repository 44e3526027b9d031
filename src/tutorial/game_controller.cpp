#include "tutorial/game_controller.h"

#include "platform/core/game_object.h"

#include <array>
#include <cstddef>

namespace {

// One step of the sequence: the message it shows, the object it activates (if any), then its wait.
struct TutorialMessage {
    std::string_view text;
    rt::Ref<rt::GameObject> GameController::*shown;
    float waitSeconds;
};

// After the opening message's 3 seconds; "Kill the enemy" comes 17 seconds after the first frame.
constexpr std::array<TutorialMessage, 6> kTutorialMessages{{
    {"Now lets try something new", nullptr, 4.0f},
    {"Check the wooden crate", &GameController::wooden_Crate, 3.0f},
    {"Every time you obtain a chest", nullptr, 2.0f},
    {"You will get a new gun till 4 guns", nullptr, 2.0f},
    {"Now lets give you your Fighting system", &GameController::fightS, 3.0f},
    {"Kill the enemy", &GameController::enemy, 0.0f},
}};

constexpr std::string_view kOpeningMessage = "Nice Job on the first tutorial";
constexpr float kOpeningSeconds = 3.0f;

}  // namespace

void GameController::OnStart() {
    Say(kOpeningMessage);
    StartRoutine(Sequence());
}

rt::Routine GameController::Sequence() {
    co_await rt::Seconds(kOpeningSeconds);
    for (std::size_t step = 0; step < kTutorialMessages.size(); ++step) {
        const float wait = ShowStep(step);
        if (wait > 0.0f) co_await rt::Seconds(wait);
    }
}

float GameController::ShowStep(std::size_t step) {
    const TutorialMessage& message = kTutorialMessages[step];
    Say(message.text);
    if (message.shown && this->*message.shown) (this->*message.shown)->SetActive(true);
    return message.waitSeconds;
}

void GameController::Say(std::string_view message) {
    if (m_MyText) m_MyText->text = message;
}
