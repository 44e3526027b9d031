// Components that the core tests put into fixture scenes.
#pragma once

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace rt::testing {

/// Writes "id.Hook" to a shared journal for every hook it gets.
class Recorder : public Component {
public:
    // Shared by all recorders and never emptied here, so a test clears it before the part whose
    // hooks it wants to compare.
    static inline std::vector<std::string> journal;
    // The recorder created most recently. It is registered with RT_STATIC, which lets the
    // registry's ResetStatics unset it.
    static inline Keep<Recorder> last;

    std::string id;
    std::string throwIn;  ///< the name of a hook that throws
    Ref<GameObject> target;
    Ref<Recorder> peer;
    int value = 0;

    void OnCreate() override {
        // Stored before the note is made, so last is set even when OnCreate is the hook told to
        // throw.
        last = this;
        Note("OnCreate");
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnStart() override { Note("OnStart"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Bump() { ++value; }
    void Add(int amount) { value += amount; }

private:
    void Note(const char* hook) {
        // The entry goes in before the throw, so a failing hook still shows in the journal. With
        // id "a" and throwIn "OnStart", the journal gets "a.OnStart" and the error reads "boom in
        // a".
        journal.push_back(id + "." + hook);
        if (throwIn == hook) throw std::runtime_error("boom in " + id);
    }
};

/// Every frame reads the last Recorder's value, then adds `amount` to it through the kept handle.
class Changer : public Component {
public:
    static inline std::vector<int> seen;
    int amount = 5;

    void OnFrame() override {
        seen.push_back(Recorder::last->value);
        Recorder::last.Live().Add(amount);
    }
};

/// Every kind of field the scene format knows.
struct Sample {
    int count = 0;
    std::string label;
};

// Has one field for each kind of value, with Sample both on its own and in a list, so a single
// component can exercise the whole scene format.
class Everything : public Component {
public:
    bool flag = false;
    int number = 0;
    float real = 0.0f;
    double precise = 0.0;
    std::string text;
    Vec2 size;
    Vec3 place;
    Color tint;
    std::vector<int> list;
    LayerMask mask;
    Template shot;
    Binding onClick;
    Ref<GameObject> other;
    Ref<Recorder> recorder;
    Sample sample;
    std::vector<Sample> samples;
};

inline void RegisterTestComponents(Registry& registry) {
    registry.Layers().Define(8, "Ground");
    RT_RECORD(Sample, RT_FIELD(count), RT_FIELD(label));
    RT_COMPONENT(Recorder, RT_STATIC(last), RT_FIELD(id), RT_FIELD(throwIn), RT_FIELD(target), RT_FIELD(peer),
                 RT_LABEL(value), RT_OPERATION(Bump), RT_OPERATION(Add));
    RT_COMPONENT(Changer, RT_FIELD(amount));
    RT_COMPONENT(Everything, RT_FIELD(flag), RT_FIELD(number), RT_FIELD(real), RT_FIELD(precise), RT_FIELD(text),
                 RT_FIELD(size), RT_FIELD(place), RT_FIELD(tint), RT_FIELD(list), RT_FIELD(mask), RT_FIELD(shot),
                 RT_FIELD(onClick), RT_FIELD(other), RT_FIELD(recorder), RT_FIELD(sample), RT_FIELD(samples));
}

}  // namespace rt::testing
