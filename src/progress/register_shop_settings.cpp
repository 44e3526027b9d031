#include "progress/register_shop_settings.h"

#include "platform/core/registry.h"

void RegisterShopAndSettings(rt::Registry& registry) { (void)registry; }
