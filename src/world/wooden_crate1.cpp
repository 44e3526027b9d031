#include "world/wooden_crate1.h"

#include "hero/player_m.h"
#include "platform/core/runtime.h"
#include "world/weapon_counter.h"

#include <array>
#include <string>

namespace {

using Holder = rt::Ref<rt::GameObject> PlayerM::*;

// Extra holders 2, 3 and 4 of one weapon type.
using ExtraHolders = std::array<Holder, 3>;

constexpr ExtraHolders kPistolExtras{&PlayerM::gunholder2, &PlayerM::gunHolder3, &PlayerM::gunHolder4};
constexpr ExtraHolders kRifleExtras{&PlayerM::rifleHolder2, &PlayerM::rifleHolder3, &PlayerM::rifleHolder4};
constexpr ExtraHolders kShotgunExtras{&PlayerM::shotGun2, &PlayerM::shotGun3, &PlayerM::shotGun4};
constexpr ExtraHolders kKnifeExtras{&PlayerM::knifeHolder2, &PlayerM::knifeHolder3, &PlayerM::knifeHolder4};

bool On(const rt::Ref<rt::GameObject>& holder) {
    return holder->ActiveSelf();
}

// Switches on the extra holder that crate `number` gives (1 → holder 2), unless it is on already.
void GiveExtra(PlayerM& player, const ExtraHolders& extras, int32_t number) {
    const rt::Ref<rt::GameObject>& holder = player.*extras[static_cast<size_t>(number - 1)];
    if (!On(holder)) holder->SetActive(true);
}

}  // namespace

void WoodenCrate1::OnPlayerTouch() {
    if (!WeoponCounter::weoponCounter.Alive() || !PlayerM::playerM.Alive()) return;
    WeoponCounter& counting = WeoponCounter::weoponCounter.Live();
    PlayerM& player = PlayerM::playerM.Live();

    const int32_t n = counting.weaponsCurrent;
    counting.weaponsCurrent = n + 1;
    counter = n;
    Logger().Info(std::to_string(n));

    if (n >= kFirstGivingCrate && n <= kLastGivingCrate) {
        // Four tests, each on its own: the held type is read from the primary holders.
        if (On(player.gun1)) GiveExtra(player, kPistolExtras, n);
        if (!On(player.gun1) && !On(player.shotGun1) && !On(player.knifeHolder1)) GiveExtra(player, kRifleExtras, n);
        if (!On(player.gun1) && !On(player.rifleHolder1) && !On(player.knifeHolder1))
            GiveExtra(player, kShotgunExtras, n);
        if (!On(player.gun1) && !On(player.rifleHolder1) && !On(player.shotGun1)) GiveExtra(player, kKnifeExtras, n);
    }
    GetObject().Destroy();
}
