// Marks a spawn point of the match: its object's position and rotation are where a body starts.
#pragma once

#include "platform/core/component.h"

class SpawnPoints final : public rt::Component {};
