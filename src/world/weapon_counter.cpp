/*
 * Makes the latest counter created the one that numbers the crates.
 */
#include "world/weapon_counter.h"

void WeoponCounter::OnCreate() {
    weoponCounter = this;
}
