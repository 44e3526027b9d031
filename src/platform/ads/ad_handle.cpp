/*
 * Forwards each operation to the provider that made the ad, reached through a weak pointer. An
 * empty handle, or a provider that is gone, makes loading and showing do nothing.
 */
#include "platform/ads/ad_handle.h"

#include "platform/ads/ad_provider.h"

namespace rt {

void AdHandle::Load(const AdRequest&) {
    if (!unit) return;
    if (auto provider = unit->provider.lock()) provider->Load(unit);
}

bool AdHandle::IsLoaded() const {
    return unit && unit->phase == AdUnit::Phase::Loaded;
}

void AdHandle::Show() {
    if (!unit) return;
    if (auto provider = unit->provider.lock()) provider->Show(unit);
}

void AdHandle::Destroy() {
    if (!unit) return;
    if (auto provider = unit->provider.lock()) {
        provider->Destroy(*unit);
    } else {
        // Without a provider the phase still changes, so every copy of the handle reports
        // destroyed.
        unit->phase = AdUnit::Phase::Destroyed;
    }
}

bool AdHandle::IsDestroyed() const {
    return unit && unit->phase == AdUnit::Phase::Destroyed;
}

const std::string& AdHandle::UnitId() const {
    // Static, because the function returns a reference.
    static const std::string kNone;
    return unit ? unit->unitId : kNone;
}

}  // namespace rt
