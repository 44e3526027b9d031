/*
 * Describes the progress components to the registry, naming for each the members it exposes:
 * fields, statics shared by all instances, and operations, the methods that controls can call.
 * Lifecycle overrides such as OnCreate and OnFrame are not listed. The same registry is then
 * passed on to RegisterShopAndSettings.
 */
#include "progress/register_progress.h"

#include "platform/core/registry.h"
#include "progress/animator_level.h"
#include "progress/camera_controller.h"
#include "progress/camera_follow_behaviour.h"
#include "progress/game_over_tu.h"
#include "progress/level_loader.h"
#include "progress/main_game_high_score_saver.h"
#include "progress/main_menu.h"
#include "progress/menu_controller.h"
#include "progress/modes_shop.h"
#include "progress/pause_menu.h"
#include "progress/play_option.h"
#include "progress/register_shop_settings.h"
#include "progress/saving_numbers.h"
#include "progress/scene2.h"

void RegisterProgress(rt::Registry& registry) {
    // The three fields are inherited from CameraFollowBehaviour; its private `followsWorldSteps`
    // is set in OnCreate and stays out of the list.
    RT_COMPONENT(CameraFollow, RT_FIELD(target), RT_FIELD(offset), RT_FIELD(smoothFactor));
    // A type of its own with the same inherited fields, so a field added to the shared base has to
    // be listed in both places.
    RT_COMPONENT(CameraFollowTutorial, RT_FIELD(target), RT_FIELD(offset), RT_FIELD(smoothFactor));
    // A `cameraX` set before the start is overwritten by OnStart.
    RT_COMPONENT(CamerController, RT_FIELD(speed), RT_FIELD(clampLeft), RT_FIELD(clampRight), RT_FIELD(cameraX));
    RT_COMPONENT(SavingNumbers, RT_STATIC(savingNumbers), RT_FIELD(sum), RT_FIELD(currentlevelT), RT_FIELD(moneyCoin),
                 RT_FIELD(coinsL), RT_FIELD(death), RT_FIELD(width), RT_FIELD(activatorDataInt), RT_FIELD(length),
                 RT_FIELD(money), RT_FIELD(weaponRiflePurchased), RT_FIELD(coinsSumShopMenu),
                 RT_FIELD(currentWeaponOccupied), RT_FIELD(currentWeaponOccupied2), RT_FIELD(currentWeaponOccupied3),
                 RT_FIELD(currentWeaponOccupied4), RT_FIELD(weaponUsingIt), RT_OPERATION(SavePlayer),
                 RT_OPERATION(SaveP), RT_OPERATION(SaveP1), RT_OPERATION(SaveP2), RT_OPERATION(SaveP3),
                 RT_OPERATION(SaveP4), RT_OPERATION(SavePP), RT_OPERATION(SavePWeapon));
    // `coinsL` is likewise replaced from the preferences in OnCreate and OnStart.
    RT_COMPONENT(MenuControllor, RT_STATIC(menuControllor), RT_FIELD(coin), RT_FIELD(coinsL));
    RT_COMPONENT(MainMenu, RT_OPERATION(PlayGame), RT_OPERATION(Settings), RT_OPERATION(Modes), RT_OPERATION(QuitGame),
                 RT_OPERATION(AddCoins));
    RT_COMPONENT(PlayOption, RT_OPERATION(Easy), RT_OPERATION(Medium), RT_OPERATION(Hard));
    RT_COMPONENT(ModesShop, RT_OPERATION(Multiplayer));
    // LoadLeveler takes a scene index, unlike the menu operations above, which take no argument.
    // The private routine behind it is not listed.
    RT_COMPONENT(LevelLoader, RT_FIELD(loadingScreen), RT_FIELD(slider), RT_FIELD(progressText),
                 RT_OPERATION(LoadLeveler));
    RT_COMPONENT(AnimatorLevel, RT_FIELD(animator), RT_OPERATION(FadeToLevel));
    // `coin` holds the score only once the panel has been enabled; OnEnable replaces whatever it
    // held.
    RT_COMPONENT(GameOverTu, RT_STATIC(gameOverTu), RT_FIELD(coins), RT_FIELD(highScoreT), RT_FIELD(coin),
                 RT_FIELD(fSystem), RT_FIELD(sSystem), RT_FIELD(gameOverDeathUi), RT_OPERATION(RestartTutorail),
                 RT_OPERATION(RestartGameMain), RT_OPERATION(RestartMGM), RT_OPERATION(RestartMGH),
                 RT_OPERATION(MainMenuTe));
    // `GameIsPaused` is a static member, so it goes in as RT_STATIC. The operation MainMenu here
    // is PauseMenu's own method, not the component of that name.
    RT_COMPONENT(PauseMenu, RT_STATIC(GameIsPaused), RT_FIELD(pauseMenuUi), RT_OPERATION(Pause),
                 RT_OPERATION(PauseButton), RT_OPERATION(Resume), RT_OPERATION(MainMenu), RT_OPERATION(Quit));
    RT_COMPONENT(Scene2, RT_FIELD(saving));
    RT_COMPONENT(MainGameHighScoreSaver, RT_FIELD(score), RT_FIELD(death), RT_FIELD(highScoreS));
    RegisterShopAndSettings(registry);
}
