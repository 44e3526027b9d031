/*
 * Publishes each new counter as the shared instance; a later one replaces it.
 */
#include "world/weopon_counter.h"

void WeoponCounter::OnCreate() {
    weoponCounter = this;
}
