/*
 * Describes the match's components to the registry by listing, for each type, the members to be
 * registered. Instance fields, static members and operations each go through a macro of their own,
 * and plain data structs are registered as records instead of components. The score types nest:
 * ScoreManager's sd is a ScoreData, whose scores are Score entries.
 */
#include "multiplayer/connection_lost_panel.h"
#include "multiplayer/game_resetter.h"
#include "multiplayer/opponent_left_panel.h"
#include "multiplayer/pause_m.h"
#include "multiplayer/reconnecting_overlay.h"
#include "multiplayer/register_multiplayer.h"
#include "multiplayer/respawn_notice.h"
#include "multiplayer/row_ui.h"
#include "multiplayer/score.h"
#include "multiplayer/score_board_buttons.h"
#include "multiplayer/score_data.h"
#include "multiplayer/score_manager.h"
#include "multiplayer/score_ui.h"
#include "multiplayer/timer.h"
#include "platform/core/registry.h"
#include "platform/net/network_view.h"

void RegisterMatch(rt::Registry& registry) {
    // CustomeValue and the private started flag are left out of this list, and TimerRPC is bound
    // in Timer's own OnCreate instead.
    RT_COMPONENT(Timer, RT_STATIC(timer), RT_STATIC(timerScript), RT_FIELD(startTimer), RT_FIELD(startTime),
                 RT_FIELD(timerIncrementValue), RT_FIELD(view), RT_FIELD(timerUI), RT_FIELD(scoreBoard),
                 RT_FIELD(scoreManager), RT_OPERATION(EndGame));
    RT_RECORD(Score, RT_FIELD(name), RT_FIELD(score));
    RT_RECORD(ScoreData, RT_FIELD(scores));
    RT_COMPONENT(ScoreManager, RT_FIELD(sd), RT_OPERATION(SaveScore));
    RT_COMPONENT(RowUi, RT_FIELD(rank), RT_FIELD(name), RT_FIELD(score));
    RT_COMPONENT(ScoreUi, RT_FIELD(rowUi), RT_FIELD(scoreManager));
    RT_COMPONENT(ScoreBoardButtons, RT_STATIC(survivor), RT_OPERATION(MainMenu));
    RT_COMPONENT(PauseM, RT_FIELD(pauseMenuUi), RT_OPERATION(PauseButton), RT_OPERATION(Pause), RT_OPERATION(Resume),
                 RT_OPERATION(MainMenu), RT_OPERATION(Quit));
    RT_COMPONENT(GameResseter);
    RT_COMPONENT(ConnectionLostPanel, RT_FIELD(panel), RT_FIELD(message), RT_OPERATION(MainMenu));
    RT_COMPONENT(OpponentLeftPanel, RT_FIELD(panel), RT_FIELD(message));
    RT_COMPONENT(ReconnectingOverlay, RT_FIELD(overlay));
    // own, hadBody and deadFor stay unlisted: they are working state that the component builds up
    // from its defaults.
    RT_COMPONENT(RespawnNotice, RT_FIELD(notice), RT_FIELD(message));
}
