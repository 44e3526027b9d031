/*
 * Adds straight to the health field and applies no cap here.
 */
#include "world/health_box.h"

void HealthBox::OnPlayerTouch() {
    playerHealth->currentHealth += kHeal;
}
