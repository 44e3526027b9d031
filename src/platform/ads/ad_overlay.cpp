/*
 * Passes the close click to the provider while that still exists.
 */
#include "platform/ads/ad_overlay.h"

#include "platform/ads/ad_provider.h"

namespace rt {

void AdOverlay::Close() {
    if (auto shown = provider.lock()) shown->RequestClose(*this);
}

}  // namespace rt
