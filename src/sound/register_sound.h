// Registers the sound managers and their Sound record.
#pragma once

namespace rt {
class Registry;
}

/// Registers Sound, AudioManager, AudioManagerGameMAin, AudioManagerMain and AudioMangerMulti.
void RegisterSound(rt::Registry& registry);
