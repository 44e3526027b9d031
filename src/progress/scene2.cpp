/*
 * Counts frames, not seconds, into the progress component wired as `saving`.
 */
#include "progress/scene2.h"

void Scene2::OnFrame() {
    ++saving->currentlevelT;
}
