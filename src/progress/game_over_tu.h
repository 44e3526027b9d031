// The game-over panel: shows the run's score and coins, hands the coins to the progress component for banking, and
// offers the restart and menu buttons.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/ui/text.h"

#include <cstdint>

class GameOverTu : public rt::Component {
public:
    /// The most recently created instance.
    static inline rt::Keep<GameOverTu> gameOverTu;
    /// Shows "Coins Earned: " and the number.
    rt::Ref<rt::Text> coins;
    /// Shows the run's score followed by a blank.
    rt::Ref<rt::Text> highScoreT;
    /// Coins earned in the run (equal to the score).
    int32_t coin = 0;
    /// Hidden while the game-over panel shows in "MainGame".
    rt::Ref<rt::GameObject> fSystem, sSystem;
    /// The game-over panel whose visibility is tested.
    rt::Ref<rt::GameObject> gameOverDeathUi;

    /// Operations for controls: load "Tutorial2", "MainGame", "MainGameMediumL", "MainGameHardL", "MainMenus".
    void RestartTutorail();
    void RestartGameMain();
    void RestartMGM();
    void RestartMGH();
    void MainMenuTe();

    /// Becomes the static instance.
    void OnCreate() override;
    /// Takes the run's score on every showing of the panel, so that kills after a revive are paid too.
    void OnEnable() override;
    /// In "MainGame", hides `fSystem` and `sSystem` while the panel shows.
    void OnFrame() override;
};
