// tangle-synth-sounds OUTDIR: writes every clip the game plays, and the music loop
// "BGM", as 16-bit mono WAV files into OUTDIR (the build's assets/Audio).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "Synth.h"

using namespace tangle::sounds;

namespace {

// Semitones from A4 of a few notes, to keep the clip recipes readable.
enum Note {
    // The values are plain offsets, so recipes can do sums with them: G6 + 1 is 23, a semitone
    // above G6, and G4 - 12 is the G an octave lower.
    C4 = -9,
    D4 = -7,
    E4 = -5,
    F4 = -4,
    G4 = -2,
    A4 = 0,
    B4 = 2,
    C5 = 3,
    D5 = 5,
    E5 = 7,
    F5 = 8,
    G5 = 10,
    A5 = 12,
    B5 = 14,
    C6 = 15,
    E6 = 19,
    G6 = 22,
    C7 = 27
};

// A decay of 70 per second brings the tone to about 1.5% by its end at 0.06 s, while the noise
// colours only the first 0.02 s.
Buffer Click() {
    Buffer b;
    AddTone(b, 0, 0.06f, 1400, 0.6f, 70, 0.2f, 0.001f);
    AddNoise(b, 0, 0.02f, 0.25f, 200, 0.6f, 0.9f, 7);
    return b;
}

// The wheel's peg passing the pointer: short, dry and woody, so a fast run of them blurs
// into a rattle instead of a tone.
Buffer Tick() {
    Buffer b;
    AddTone(b, 0, 0.05f, 2100, 0.45f, 140, 0.1f, 0.0005f);
    AddNoise(b, 0, 0.015f, 0.3f, 300, 0.5f, 0.85f, 11);
    return b;
}

// Two notes four semitones apart, E6 and G6 + 1; the second enters at 0.09 s while the first still
// rings.
Buffer Buy() {
    Buffer b;
    AddTone(b, 0.00f, 0.30f, NoteHz(E6), 0.5f, 12, 0.4f);
    AddTone(b, 0.09f, 0.40f, NoteHz(G6 + 1), 0.5f, 9, 0.4f);
    AddNoise(b, 0.0f, 0.05f, 0.15f, 60, 0.5f, 0.95f, 3);
    return b;
}

Buffer Coins() {
    Buffer b;
    // The gaps are uneven, from 0.06 to 0.11 s, so the notes spill rather than keep time. Both
    // arrays and the loop count must stay at six.
    const float times[] = {0.00f, 0.07f, 0.13f, 0.22f, 0.30f, 0.41f};
    const int notes[] = {E6, G6, E6 + 2, C7, G6 + 2, C7 + 4};
    for (int i = 0; i < 6; ++i)
        AddTone(b, times[i], 0.18f, NoteHz(notes[i]), 0.4f, 22, 0.6f, 0.001f);
    return b;
}

Buffer Toast() {
    Buffer b;
    AddGlide(b, 0, 0.14f, 500, 900, 0.6f);
    AddTone(b, 0.03f, 0.12f, NoteHz(A5), 0.2f, 30, 0.2f);
    return b;
}

// The second note lies five semitones below the first and decays more slowly, so the clip sinks
// and lingers.
Buffer Retry() {
    Buffer b;
    AddTone(b, 0.00f, 0.35f, NoteHz(G4), 0.5f, 6, 0.35f, 0.01f);
    AddTone(b, 0.22f, 0.55f, NoteHz(D4), 0.5f, 4, 0.35f, 0.01f);
    return b;
}

Buffer Win() {
    Buffer b;
    // Each note starts 0.12 s later but lasts 0.1 s less, so the four end almost together, between
    // 0.90 and 0.96 s. The closing pair enters at 0.48 s, one step after the last.
    const int notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i)
        AddTone(b, i * 0.12f, 0.9f - i * 0.1f, NoteHz(notes[i]), 0.4f, 4, 0.5f);
    AddTone(b, 0.48f, 0.9f, NoteHz(E6), 0.25f, 3, 0.6f);
    AddTone(b, 0.48f, 0.9f, NoteHz(G5), 0.25f, 3, 0.3f);
    return b;
}

Buffer Key() {
    Buffer b;
    AddTone(b, 0.00f, 0.16f, 2400, 0.35f, 25, 0.1f, 0.001f);
    AddTone(b, 0.05f, 0.20f, 3150, 0.3f, 25, 0.1f, 0.001f);
    AddTone(b, 0.11f, 0.22f, 2700, 0.25f, 20, 0.1f, 0.001f);
    return b;
}

// The noise and the low tone are over by 0.05 s, just before the rising glide starts at 0.06 s, so
// a knock is heard first and then the sweep.
Buffer Unlock() {
    Buffer b;
    AddNoise(b, 0, 0.04f, 0.4f, 120, 0.5f, 0.9f, 11);
    AddTone(b, 0.0f, 0.05f, 900, 0.4f, 80, 0.1f, 0.001f);
    AddGlide(b, 0.06f, 0.30f, 600, 1500, 0.45f);
    return b;
}

// Two falling notes, C7 then G6, follow the upward glide; the first begins 0.02 s before the glide
// ends, which leaves no gap.
Buffer RollDestroy() {
    Buffer b;
    AddGlide(b, 0, 0.12f, 300, 1100, 0.6f);
    AddTone(b, 0.10f, 0.25f, NoteHz(C7), 0.2f, 18, 0.5f, 0.001f);
    AddTone(b, 0.16f, 0.22f, NoteHz(G6), 0.15f, 18, 0.5f, 0.001f);
    return b;
}

Buffer RollSpawn() {
    Buffer b;
    // The low lowpass value of 0.15 dulls the noise to a rush of air under the glide.
    AddNoise(b, 0, 0.25f, 0.35f, 10, 0.15f, 0.98f, 5);
    AddGlide(b, 0, 0.22f, 220, 520, 0.45f, 0.03f);
    return b;
}

Buffer RollMove() {
    Buffer b;
    AddGlide(b, 0, 0.11f, 420, 820, 0.6f);
    return b;
}

Buffer RollMoved() {
    Buffer b;
    AddTone(b, 0, 0.16f, 130, 0.7f, 25, 0.2f, 0.002f);
    AddNoise(b, 0, 0.03f, 0.2f, 150, 0.3f, 0.9f, 9);
    return b;
}

Buffer IceBreak() {
    Buffer b;
    // The bursts use different seeds; with the same one, both would run through the same noise
    // sequence.
    AddNoise(b, 0.00f, 0.28f, 0.6f, 14, 0.7f, 0.985f, 21);
    AddNoise(b, 0.05f, 0.18f, 0.4f, 20, 0.8f, 0.99f, 22);
    AddTone(b, 0.0f, 0.12f, 3400, 0.15f, 35, 0.0f, 0.001f);
    return b;
}

Buffer Reward() {
    Buffer b;
    // Five notes 0.09 s apart; the closing E6 and its bright noise enter at 0.45 s, on the sixth
    // step.
    const int notes[] = {G4, C5, E5, G5, C6};
    for (int i = 0; i < 5; ++i)
        AddTone(b, i * 0.09f, 0.6f, NoteHz(notes[i]), 0.35f, 5, 0.5f);
    AddTone(b, 0.45f, 0.8f, NoteHz(E6), 0.3f, 3, 0.6f);
    AddNoise(b, 0.45f, 0.5f, 0.1f, 6, 0.9f, 0.995f, 4);
    return b;
}

// A calm 8-bar loop: pads on C–G–Am–F, a soft bass and a plucked arpeggio melody.
Buffer Music() {
    // At 96 beats a minute a beat lasts 0.625 s, a bar 2.5 s and the eight bars 20 s.
    const float beat = 60.f / 96.f;
    const float bar = 4 * beat;
    const int roots[] = {C4, G4 - 12, A4 - 12, F4};
    const int chords[4][3] = {
        {C4, E4, G4}, {G4 - 12, B4 - 12, D4}, {A4 - 12, C4, E4}, {F4 - 12, A4 - 12, C4}};
    const int melodyA[8] = {E5, G5, C6, G5, E5, G5, D5, G5};
    const int melodyB[8] = {C5, E5, G5, E5, D5, E5, C5, E5};
    Buffer b;
    for (int barIndex = 0; barIndex < 8; ++barIndex) {
        int c = barIndex % 4;
        float t0 = barIndex * bar;
        // Each pad runs 0.5 s into the next bar, so its fade-out overlaps the next pad's fade-in
        // and the chords blend.
        for (int n : chords[c])
            AddPad(b, t0, bar + 0.5f, NoteHz(n), 0.10f);
        // The bass plays on the first and third beats, an octave below the listed root, the second
        // time a little softer.
        AddTone(b, t0, beat * 1.8f, NoteHz(roots[c] - 12), 0.22f, 2.0f, 0.2f, 0.01f);
        AddTone(b, t0 + 2 * beat, beat * 1.8f, NoteHz(roots[c] - 12), 0.18f, 2.0f, 0.2f, 0.01f);
        const int* mel = (barIndex < 4) ? melodyA : melodyB;
        for (int i = 0; i < 8; ++i) {
            // The shift is the chord's lowest note relative to C4: 0 for C, -3 for A minor and -7
            // for F. The G bars use -1 in place of the -5 this gives.
            int shift = chords[c][0] - C4; // follow the chord
            if (c == 1) shift = -1;        // keep the melody inside G major's notes
            AddTone(b, t0 + i * beat / 2, beat * 0.9f, NoteHz(mel[i] + shift), 0.08f, 3.5f, 0.4f);
        }
    }
    // The last bar's pads ring past 20 s; folding that part onto the start lets it sound under the
    // first bar when the loop repeats.
    WrapTail(b, 8 * bar);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists. Asking for help exits
    // with 0, a wrong argument count with 2.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: tangle-synth-sounds OUTDIR\n");
        return argc == 2 ? 0 : 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code is not checked here; if the folder cannot be made, the first WriteWav fails
    // to open its file and reports that.
    std::filesystem::create_directories(dir, ec);
    // The keys become the file names, so a new clip needs an entry here to be written.
    const std::map<std::string, std::function<Buffer()>> clips = {
        {"Click", Click},
        {"Buy", Buy},
        {"Coins", Coins},
        {"Toast", Toast},
        {"Retry", Retry},
        {"Win", Win},
        {"Key", Key},
        {"Unlock", Unlock},
        {"RollDestroy", RollDestroy},
        {"RollSpawn", RollSpawn},
        {"RollMove", RollMove},
        {"RollMoved", RollMoved},
        {"IceBreak", IceBreak},
        {"Reward", Reward},
        {"Tick", Tick},
        {"BGM", Music},
    };
    for (auto& [name, make] : clips) {
        Buffer b = make();
        // Every clip is scaled to a fixed peak, so gains in a recipe matter only relative to each
        // other. The music gets a lower peak than the effects.
        Normalize(b, name == "BGM" ? 0.6f : 0.8f);
        std::string error;
        // The first failure ends the run; clips already written stay in the folder.
        if (!WriteWav((dir / (name + ".wav")).string(), b, &error)) {
            std::fprintf(stderr, "tangle-synth-sounds: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
