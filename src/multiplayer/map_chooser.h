// Shows the map chosen in the lobby when the match scene starts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class MapChooser : public rt::Component {
public:
    /// The map choice: 1 first map, 2 second map, 3 one of the two at random; 0 (no choice) shows the first map.
    static inline int mapInt = 0;
    /// The two map objects, both inactive in the scene data.
    rt::Ref<rt::GameObject> map1;
    rt::Ref<rt::GameObject> map2;

    void OnStart() override;
    /// Shows the map `mapInt` asks for (a draw of 1 or 2 for choice 3; nothing for 4 or more).
    void MapChooserSettings();
    /// Shows the second map.
    void ChooseSpecific();
};
