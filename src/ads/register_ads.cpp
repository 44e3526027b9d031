#include "ads/register_ads.h"

#include "platform/core/registry.h"

void RegisterAds(rt::Registry& registry) { (void)registry; }
