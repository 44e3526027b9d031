/*
 * The buttons lean on menu_feedback, which skips the click when the scene has no sound manager and
 * the interstitial when no ad manager lives, so neither is required here.
 */
#include "progress/main_menu.h"

#include "progress/menu_feedback.h"

void MainMenu::PlayGame() {
    menu_feedback::PlayButtonClick(GetRuntime());
    menu_feedback::ShowInterstitial();
}

void MainMenu::Settings() {
    menu_feedback::PlayButtonClick(GetRuntime());
    menu_feedback::ShowInterstitial();
}

void MainMenu::Modes() {
    menu_feedback::PlayButtonClick(GetRuntime());
    menu_feedback::ShowInterstitial();
}

void MainMenu::QuitGame() {
    menu_feedback::PlayButtonClick(GetRuntime());
    GetRuntime().Quit();
    menu_feedback::ShowInterstitial();
}

void MainMenu::AddCoins() {}
