// The two themes' scores. Both are eight bars of 4/4 in a minor key, fast enough for running and shooting.
#include "sound/game_clips.h"

#include <array>
#include <initializer_list>

namespace sounds {

using namespace rt;  // scores are written in the synthesiser's terms

namespace {

using Voicing = std::array<int, 3>;

/// Notes of one bar, beats counted from the bar's start.
void AddBar(std::vector<ScoreNote>& part, int bar, int beatsPerBar, std::initializer_list<ScoreNote> notes) {
    // Each note is taken by value because the list's elements are const; only the copy is shifted.
    // In bar 3 of a four-beat score, a note at beat 1.5 is stored at 13.5.
    for (ScoreNote n : notes) {
        n.beat += static_cast<float>(bar * beatsPerBar);
        part.push_back(n);
    }
}

// Adds the voicing as three notes that share start, length and velocity, so they sound as one
// chord.
void AddChord(std::vector<ScoreNote>& part, float beat, float beats, const Voicing& voicing, float velocity) {
    for (int note : voicing)
        part.push_back({beat, beats, note, velocity});
}

// Bars count from 0, so with four beats to the bar, bar 7 starts at beat 28. Both themes write
// positions up to 3.75 within a bar and rely on beatsPerBar being 4.
float BarStart(int bar, const ThemeScore& score) {
    return static_cast<float>(bar * score.beatsPerBar);
}

}  // namespace

// Fills each part of the score separately, with every position counted in beats from the start of
// the loop. Eight bars of four beats at 140 beats per minute last about 13.7 seconds.
ThemeScore ActionTheme() {
    ThemeScore s;
    s.name = "Theme";
    s.bpm = 140.0f;
    // The loops below index eight-element tables by bar without a check, so a larger count needs
    // longer tables and more lead bars.
    s.bars = 8;
    s.seed = 0x7E3Eu;
    s.leadEchoBeats = 0.75f;

    // Am F C G | Am F G E: the E major of the last bar leads back into the first.
    constexpr std::array<int, 8> kRoots = {45, 41, 48, 43, 45, 41, 43, 40};
    // The triads are inverted so that neighbouring chords share notes: from the first bar to the
    // second only 64 moves, to 65.
    constexpr std::array<Voicing, 8> kChords = {{{57, 60, 64},
                                                 {57, 60, 65},
                                                 {55, 60, 64},
                                                 {55, 59, 62},
                                                 {57, 60, 64},
                                                 {57, 60, 65},
                                                 {55, 59, 62},
                                                 {56, 59, 64}}};

    // A driving eighth-note bass: root, octave and fifth.
    constexpr std::array<int, 8> kBassSteps = {0, 0, 12, 0, 0, 7, 12, 7};
    // Read with the same step index as kBassSteps, so both tables need one entry per eighth note.
    constexpr std::array<float, 8> kBassAccents = {1.0f, 0.7f, 0.85f, 0.7f, 1.0f, 0.7f, 0.85f, 0.75f};
    // Bar 0 plays 45, 45, 57, 45, 45, 52, 57, 52. Each note lasts 0.4 of its 0.5 beat, which
    // leaves a short gap between repeated notes.
    for (int bar = 0; bar < s.bars; ++bar) {
        for (int step = 0; step < 8; ++step)
            s.bass.push_back({BarStart(bar, s) + 0.5f * static_cast<float>(step), 0.4f, kRoots[bar] + kBassSteps[step],
                              kBassAccents[step]});
    }

    // Syncopated chord stabs; the last bar holds its chord to build up to the loop.
    for (int bar = 0; bar < s.bars; ++bar) {
        const float at = BarStart(bar, s);
        // In bar 7 the second chord runs from beat 29.5 to 31.75, so a quarter beat stays free
        // before the loop restarts.
        if (bar == s.bars - 1) {
            AddChord(s.chords, at, 1.25f, kChords[bar], 0.9f);
            AddChord(s.chords, at + 1.5f, 2.25f, kChords[bar], 1.0f);
        } else {
            // The stabs sound at 0, 1.5 and 2.5 of the bar, and each ends before the next begins.
            AddChord(s.chords, at, 1.25f, kChords[bar], 0.9f);
            AddChord(s.chords, at + 1.5f, 0.5f, kChords[bar], 0.75f);
            AddChord(s.chords, at + 2.5f, 1.25f, kChords[bar], 0.85f);
        }
    }

    // The hook: two-bar phrases answered higher the second time.
    const int b = s.beatsPerBar;
    // Each entry gives start, length, note and velocity. Starts are relative to the bar; the last
    // note here begins at 3.75 and ends exactly on the bar line.
    AddBar(s.lead, 0, b,
           {{0.0f, 0.5f, 69, 0.9f},
            {0.5f, 0.5f, 72, 0.8f},
            {1.0f, 1.0f, 76, 1.0f},
            {2.0f, 0.5f, 74, 0.8f},
            {2.5f, 0.5f, 72, 0.8f},
            {3.0f, 0.75f, 74, 0.9f},
            {3.75f, 0.25f, 76, 0.7f}});
    AddBar(s.lead, 1, b,
           {{0.0f, 1.5f, 72, 1.0f},
            {1.5f, 0.5f, 69, 0.8f},
            {2.0f, 0.5f, 72, 0.8f},
            {2.5f, 0.5f, 69, 0.8f},
            {3.0f, 1.0f, 67, 0.9f}});
    AddBar(s.lead, 2, b,
           {{0.0f, 0.5f, 76, 0.9f},
            {0.5f, 0.5f, 79, 0.9f},
            {1.0f, 0.5f, 76, 0.8f},
            {1.5f, 0.5f, 74, 0.8f},
            {2.0f, 1.0f, 72, 1.0f},
            {3.0f, 0.5f, 74, 0.8f},
            {3.5f, 0.5f, 76, 0.8f}});
    // Nothing sounds from beat 3 to 3.5, the one rest in this melody; the short 71 then leads into
    // the second half.
    AddBar(s.lead, 3, b,
           {{0.0f, 1.5f, 74, 1.0f}, {1.5f, 0.5f, 71, 0.8f}, {2.0f, 1.0f, 67, 0.9f}, {3.5f, 0.5f, 71, 0.7f}});
    // Opens with the same three notes as bar 0, then leaps to 81 where bar 0 fell to 74.
    AddBar(s.lead, 4, b,
           {{0.0f, 0.5f, 69, 0.9f},
            {0.5f, 0.5f, 72, 0.8f},
            {1.0f, 1.0f, 76, 1.0f},
            {2.0f, 0.5f, 81, 1.0f},
            {2.5f, 0.5f, 79, 0.9f},
            {3.0f, 0.75f, 76, 0.9f},
            {3.75f, 0.25f, 74, 0.7f}});
    AddBar(s.lead, 5, b,
           {{0.0f, 0.5f, 72, 0.9f},
            {0.5f, 0.5f, 74, 0.8f},
            {1.0f, 0.5f, 72, 0.8f},
            {1.5f, 1.0f, 69, 0.9f},
            {2.5f, 0.5f, 72, 0.8f},
            {3.0f, 1.0f, 77, 1.0f}});
    // The notes 71, 74 and 79 belong to this bar's chord, raised by one or two octaves; 77 only
    // passes between them.
    AddBar(s.lead, 6, b,
           {{0.0f, 1.0f, 74, 1.0f},
            {1.0f, 0.5f, 71, 0.8f},
            {1.5f, 0.5f, 74, 0.8f},
            {2.0f, 1.0f, 79, 1.0f},
            {3.0f, 0.5f, 77, 0.8f},
            {3.5f, 0.5f, 74, 0.8f}});
    // The closing 68 lies a semitone below the 69 that opens bar 0, so the melody pulls back into
    // the loop.
    AddBar(s.lead, 7, b,
           {{0.0f, 1.5f, 76, 1.0f},
            {1.5f, 0.5f, 68, 0.8f},
            {2.0f, 0.5f, 71, 0.8f},
            {2.5f, 0.5f, 74, 0.8f},
            {3.0f, 0.5f, 71, 0.8f},
            {3.5f, 0.5f, 68, 0.8f}});

    // Kick on one, three and the and of three; snare on two and four; eighth hats; a snare fill into the loop.
    for (int bar = 0; bar < s.bars; ++bar) {
        const float at = BarStart(bar, s);
        // The exact comparison with 0.0f is sound because beat holds the listed literal itself,
        // not a computed value.
        for (float beat : {0.0f, 2.0f, 2.5f})
            s.kicks.push_back({at + beat, beat == 0.0f ? 1.0f : 0.85f});
        s.snares.push_back({at + 1.0f, 1.0f});
        s.snares.push_back({at + 3.0f, 1.0f});
        for (int step = 0; step < 8; ++step) {
            // The last eighth of every second bar is open: bars 1, 3, 5 and 7, first at beat 7.5.
            const bool open = step == 7 && bar % 2 == 1;
            s.hats.push_back({at + 0.5f * static_cast<float>(step), step % 2 == 0 ? 1.0f : 0.6f, open});
        }
    }
    // The fill follows the regular snare at beat 31 with hits at 31.25, 31.5 and 31.75, each
    // louder than the last.
    const float fill = BarStart(s.bars - 1, s);
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type.
    for (auto [beat, velocity] : {std::pair{3.25f, 0.6f}, {3.5f, 0.75f}, {3.75f, 0.9f}})
        s.snares.push_back({fill + beat, velocity});
    return s;
}

// Built like ActionTheme, with an arpeggio part added. Its 32 beats at 150 beats per minute last
// 12.8 seconds.
ThemeScore MenuTheme() {
    ThemeScore s;
    s.name = "Themee";
    s.bpm = 150.0f;
    s.bars = 8;
    s.seed = 0x3E3Eu;
    s.leadEchoBeats = 0.5f;

    // Em C G D | Em C D B: the B major of the last bar leads back into the first.
    constexpr std::array<int, 8> kRoots = {40, 36, 43, 38, 40, 36, 38, 35};
    // Inverted to keep the voices close: from the first chord to the second only the middle note
    // moves, from 59 to 60. One entry per bar, as in kRoots.
    constexpr std::array<Voicing, 8> kChords = {{{55, 59, 64},
                                                 {55, 60, 64},
                                                 {55, 59, 62},
                                                 {54, 57, 62},
                                                 {55, 59, 64},
                                                 {55, 60, 64},
                                                 {54, 57, 62},
                                                 {54, 59, 63}}};

    for (int bar = 0; bar < s.bars; ++bar) {
        const float at = BarStart(bar, s);
        // A galloping bass: an eighth and two sixteenths per beat, the last one an octave up.
        for (int beat = 0; beat < s.beatsPerBar; ++beat) {
            // For beat 1 of bar 1 this is 5, so the bass plays 36 at 5 and 5.5, then 48 at 5.75.
            const float on = at + static_cast<float>(beat);
            s.bass.push_back({on, 0.4f, kRoots[bar], 1.0f});
            s.bass.push_back({on + 0.5f, 0.2f, kRoots[bar], 0.6f});
            s.bass.push_back({on + 0.75f, 0.2f, kRoots[bar] + 12, 0.7f});
        }
        // Held chords, twice a bar.
        AddChord(s.chords, at, 1.75f, kChords[bar], 0.8f);
        // Each held chord stops a quarter beat before the next one starts, which separates them
        // even when the notes repeat.
        AddChord(s.chords, at + 2.0f, 1.75f, kChords[bar], 0.7f);
        // A sixteenth-note arpeggio over the chord, an octave up.
        const std::array<int, 4> tones = {kChords[bar][0] + 12, kChords[bar][1] + 12, kChords[bar][2] + 12,
                                          kChords[bar][0] + 24};
        // Indexes into tones, so values must stay within 0 to 3. Over the first chord it gives 67,
        // 71, 76, 79, 76, 71, 76, 71, played twice per bar.
        constexpr std::array<int, 8> kPattern = {0, 1, 2, 3, 2, 1, 2, 1};
        for (int step = 0; step < 16; ++step)
            s.arpeggio.push_back({at + 0.25f * static_cast<float>(step), 0.2f, tones[kPattern[step % 8]],
                                  step % 4 == 0 ? 0.85f : 0.55f});
    }

    const int b = s.beatsPerBar;
    // The notes of each bar in this melody join up and fill all four beats, so a changed length
    // needs its neighbours adjusted.
    AddBar(s.lead, 0, b,
           {{0.0f, 0.5f, 71, 0.9f},
            {0.5f, 0.5f, 76, 0.9f},
            {1.0f, 1.5f, 79, 1.0f},
            {2.5f, 0.5f, 78, 0.8f},
            {3.0f, 0.5f, 76, 0.8f},
            {3.5f, 0.5f, 74, 0.8f}});
    AddBar(s.lead, 1, b,
           {{0.0f, 2.0f, 76, 1.0f}, {2.0f, 0.5f, 79, 0.8f}, {2.5f, 0.5f, 76, 0.8f}, {3.0f, 1.0f, 72, 0.9f}});
    AddBar(s.lead, 2, b,
           {{0.0f, 0.5f, 74, 0.9f},
            {0.5f, 0.5f, 71, 0.8f},
            {1.0f, 0.5f, 74, 0.8f},
            {1.5f, 1.0f, 79, 1.0f},
            {2.5f, 0.5f, 78, 0.8f},
            {3.0f, 1.0f, 74, 0.9f}});
    AddBar(s.lead, 3, b,
           {{0.0f, 1.5f, 69, 0.9f},
            {1.5f, 0.5f, 74, 0.8f},
            {2.0f, 1.0f, 78, 1.0f},
            {3.0f, 0.5f, 76, 0.8f},
            {3.5f, 0.5f, 74, 0.8f}});
    // Repeats the rhythm of bar 0 with every note higher: 71 becomes 76, and the long 79 becomes
    // 83.
    AddBar(s.lead, 4, b,
           {{0.0f, 0.5f, 76, 0.9f},
            {0.5f, 0.5f, 79, 0.9f},
            {1.0f, 1.5f, 83, 1.0f},
            {2.5f, 0.5f, 81, 0.8f},
            {3.0f, 0.5f, 79, 0.8f},
            {3.5f, 0.5f, 78, 0.8f}});
    AddBar(s.lead, 5, b,
           {{0.0f, 1.0f, 79, 1.0f},
            {1.0f, 1.0f, 76, 0.9f},
            {2.0f, 0.5f, 72, 0.8f},
            {2.5f, 0.5f, 76, 0.8f},
            {3.0f, 1.0f, 79, 1.0f}});
    AddBar(s.lead, 6, b,
           {{0.0f, 1.5f, 78, 1.0f},
            {1.5f, 0.5f, 81, 0.9f},
            {2.0f, 0.5f, 78, 0.8f},
            {2.5f, 0.5f, 74, 0.8f},
            {3.0f, 1.0f, 69, 0.9f}});
    // Climbs the last chord's notes, 71, 75 and 78, and falls back to 71, the note that opens bar
    // 0.
    AddBar(s.lead, 7, b,
           {{0.0f, 1.0f, 71, 0.9f},
            {1.0f, 1.0f, 75, 0.9f},
            {2.0f, 1.0f, 78, 1.0f},
            {3.0f, 0.5f, 75, 0.8f},
            {3.5f, 0.5f, 71, 0.8f}});

    // Four on the floor, snare on two and four, offbeat hats over quiet sixteenths, a fill into the loop.
    for (int bar = 0; bar < s.bars; ++bar) {
        const float at = BarStart(bar, s);
        for (int beat = 0; beat < s.beatsPerBar; ++beat) {
            const float on = at + static_cast<float>(beat);
            s.kicks.push_back({on, beat == 0 ? 1.0f : 0.85f});
            // Only the last offbeat of bars 3 and 7 is open, at beats 15.5 and 31.5.
            const bool open = beat == 3 && bar % 4 == 3;
            // The offbeat is stored before the sixteenth that precedes it, so the hats are not in
            // time order.
            s.hats.push_back({on + 0.5f, 1.0f, open});
            s.hats.push_back({on + 0.25f, 0.35f});
            s.hats.push_back({on + 0.75f, 0.35f});
        }
        s.snares.push_back({at + 1.0f, 1.0f});
        s.snares.push_back({at + 3.0f, 1.0f});
    }
    const float fill = BarStart(s.bars - 1, s);
    // These land at 30.5, 30.75, 31.5 and 31.75, around the regular snare at 31 that is already
    // stored, so the snares are not in time order either.
    for (auto [beat, velocity] : {std::pair{2.5f, 0.5f}, {2.75f, 0.6f}, {3.5f, 0.8f}, {3.75f, 0.95f}})
        s.snares.push_back({fill + beat, velocity});
    return s;
}

}  // namespace sounds
