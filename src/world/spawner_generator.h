// Puts varied content on the run: once, before its first frame, clones one of its templates picked at random at its
// own place, as a free object that neither follows nor dies with the spawner.
#pragma once

#include "platform/core/component.h"
#include "platform/core/template.h"

#include <vector>

class SpawnerGenrator : public rt::Component {
public:
    /// The choices; an empty list clones nothing.
    std::vector<rt::Template> objects;

    void OnStart() override;
};
