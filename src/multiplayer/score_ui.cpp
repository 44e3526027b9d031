#include "multiplayer/score_ui.h"

#include "multiplayer/duel_ledger.h"
#include "multiplayer/rooms.h"
#include "multiplayer/row_ui.h"
#include "platform/base/error.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/net/room_client.h"
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The room member's nickname; empty when no member has that actor number.
std::string ScoreUiNickname(const rt::RoomClient& client, int actor) {
    const rt::RoomMember* member = client.Member(actor);
    return member ? member->nickname : std::string();
}

}  // namespace

void ScoreUi::OnStart() {
    const rt::RoomClient& client = multiplayer::Rooms(GetRuntime());
    const size_t members = client.Members().size();
    Logger().Info(std::to_string(members));
    // A member's room score (as this game counts it) counts its deaths: paired with the other member's name it counts
    // that one's kills.
    if (members == 1) {
        // The one member left, whatever its actor number: when actor 1 has gone, its empty name and score of 0
        // would stand on the board in place of the player looking at it.
        const int actor = client.Members().front().actor;
        scoreManager->AddScore(
            Score(ScoreUiNickname(client, actor), static_cast<float>(multiplayer::CheckedScore(GetRuntime(), actor))));
    } else if (members == 2) {
        scoreManager->AddScore(
            Score(ScoreUiNickname(client, 1), static_cast<float>(multiplayer::CheckedScore(GetRuntime(), 2))));
        scoreManager->AddScore(
            Score(ScoreUiNickname(client, 2), static_cast<float>(multiplayer::CheckedScore(GetRuntime(), 1))));
    }
    const std::vector<Score> ranked = scoreManager->GetHighScores();
    for (size_t i = 0; i < ranked.size(); ++i) {
        rt::GameObject& row = GetRuntime().Clone(rowUi, GetTransform().Position(), 0.0f, &GetObject());
        row.name += std::to_string(i);  // "Row0", "Row1": each row has a path of its own
        if (auto* place = row.GetComponent<rt::RectTransform>())
            place->position.y += kRowSpacing * static_cast<float>(i);
        auto* labels = row.GetComponent<RowUi>();
        if (!labels) throw rt::MissingReference("ScoreUi: the row template carries no RowUi");
        labels->rank->text = std::to_string(i);
        labels->name->text = ranked[i].name;
        labels->score->text = std::to_string(static_cast<long long>(std::llround(ranked[i].score)));
    }
}
