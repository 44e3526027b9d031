// Registration of the advertisement components.
#pragma once

namespace rt {
class Registry;
}

/// Registers AdsManager.
void RegisterAds(rt::Registry& registry);
