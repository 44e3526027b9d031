// Audio: what synthesising the clips costs at start-up, and one frame of voice bookkeeping.
#include "platform/audio/audio_clips.h"
#include "platform/audio/resample.h"
#include "sound/game_clips.h"

#include <benchmark/benchmark.h>

namespace {

// The set is returned by value, so the caller must keep it alive while it uses samples from it.
rt::AudioClips GameClips() {
    rt::AudioClips clips;
    sounds::AddGameClips(clips);
    return clips;
}

// A new clip set is built inside the timed loop, so each iteration pays for adding the clips as
// well as for reading one. The name must be one that AddGameClips adds, as the result of Find is
// dereferenced unchecked.
void SynthesiseClip(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        const rt::AudioClips clips = GameClips();
        benchmark::DoNotOptimize(clips.Find(name)->Samples().data());
    }
}
BENCHMARK_CAPTURE(SynthesiseClip, PistolShot, "PistolShot")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesiseClip, Theme, "Theme")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SynthesiseClip, Themee, "Themee")->Unit(benchmark::kMillisecond);

void ResampleTheme(benchmark::State& state) {
    // Built before the timed loop, so only resampling is measured; `samples` refers into this set.
    const rt::AudioClips clips = GameClips();
    const auto& samples = clips.Find("Theme")->Samples();
    for (auto _ : state)
        benchmark::DoNotOptimize(rt::ResampleStereo(samples, 1.1f, true).data());
}
BENCHMARK(ResampleTheme)->Unit(benchmark::kMillisecond);

}  // namespace
