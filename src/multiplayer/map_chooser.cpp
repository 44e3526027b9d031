/*
 * Activates one of two map objects at start, going by the static choice mapInt.
 */
#include "multiplayer/map_chooser.h"

#include "platform/base/random.h"
#include "platform/core/game_object.h"

void MapChooser::OnStart() {
    MapChooserSettings();
}

void MapChooser::MapChooserSettings() {
    int shown = mapInt;
    // The upper bound is left out of the draw, so shown becomes 1 or 2; a 3 would match neither
    // branch below and show no map.
    if (mapInt == 3) shown = Rand().Range(1, 3);  // each member draws for itself
    if (shown <= 1) {
        map1->SetActive(true);
    } else if (shown == 2) {
        map2->SetActive(true);
    }
}

void MapChooser::ChooseSpecific() {
    map2->SetActive(true);
}
