/*
 * Writes the fixed instruction to the label once at the start, or does nothing without a label.
 */
#include "tutorial/game_controller_t1.h"

void GameControllerT1::OnStart() {
    if (m_MyText) m_MyText->text = kInstruction;
}
