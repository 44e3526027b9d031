// The back end of headless runs: nothing is heard; the mixer still tracks every voice.
#pragma once

#include "platform/audio/audio_backend.h"

namespace rt {

class SilentBackend final : public AudioBackend {
public:
    void Start(VoiceId, const AudioClip&, float, bool, float) override {}
    void Stop(VoiceId) override {}
    void SetGain(VoiceId, float) override {}
    void Release(VoiceId) override {}
    [[nodiscard]] std::string_view Name() const override { return "silent"; }
};

}  // namespace rt
