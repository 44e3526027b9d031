/*
 * Counts kills of the three difficulties in one shared score, which OnFrame() copies to the label.
 */
#include "enemies/score_counter.h"

#include <string>

void ScoreCounter::CheckerE() {
    ++score;
}

void ScoreCounter::CheckerM() {
    ++score;
}

void ScoreCounter::CheckerH() {
    ++score;
}

void ScoreCounter::OnCreate() {
    scoreCounter = this;
}

void ScoreCounter::OnFrame() {
    if (scoreT) scoreT->text = std::to_string(score);
}
