/*
 * Runs the routines that components start. A new one gets a heap slot and runs up to its first
 * wait at once; a pass per frame then resumes those that are due. Ending a routine marks its slot
 * stopped, clears the flag its handle watches and lowers the owner's routineCount. Slots are
 * erased only at resumeDepth zero, because a coroutine must not be destroyed while it is
 * executing.
 */
#include "platform/core/routine_scheduler.h"

#include "platform/core/component.h"
#include "platform/core/runtime.h"

#include <algorithm>

namespace rt {

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, Runtime& runtime) {
    auto slot = std::make_unique<Slot>();
    slot->owner = owner.weak_from_this();
    slot->key = &owner;
    slot->routine = std::move(routine);
    slot->running = std::make_shared<bool>(true);
    RoutineHandle handle(slot->running);
    // The slot itself is on the heap, so this reference survives a reallocation of slots when the
    // routine starts further routines.
    Slot& ref = *slot;
    slots.push_back(std::move(slot));
    ++owner.routineCount;
    ++resumeDepth;
    try {
        ref.routine.Resume(runtime.GetClock());
        --resumeDepth;
    } catch (...) {
        --resumeDepth;
        ref.stopped = true;
        *ref.running = false;
        --owner.routineCount;
        throw;
    }
    // A routine may stop its own component's routines; StopAll has then marked this slot and
    // zeroed the count, which must not drop again.
    if (!ref.routine.Pending() && !ref.stopped) {
        ref.stopped = true;
        *ref.running = false;
        --owner.routineCount;
    }
    if (resumeDepth == 0) Compact();
    return handle;
}

void RoutineScheduler::StopAll(Component& owner) {
    if (owner.routineCount == 0) return;
    for (auto& slot : slots) {
        if (slot->key == &owner && !slot->stopped) {
            slot->stopped = true;
            *slot->running = false;
        }
    }
    owner.routineCount = 0;
    if (resumeDepth == 0) Compact();
}

void RoutineScheduler::ResumeDue(Runtime& runtime) {
    ++resumeDepth;
    const Clock& clock = runtime.GetClock();
    // Routines started while resuming are appended and wait at least until the next frame.
    const size_t count = slots.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& slot = *slots[i];
        if (slot.stopped) continue;
        auto owner = slot.owner.lock();
        if (!owner || owner->IsDestroyed() || !owner->owner || !owner->owner->ActiveInHierarchy()) {
            slot.stopped = true;
            *slot.running = false;
            if (owner && owner->routineCount > 0) --owner->routineCount;
            continue;
        }
        if (!slot.routine.Due(clock)) continue;
        // A routine that throws counts as finished afterwards, so once Guard has logged the error
        // the test below retires its slot.
        runtime.Guard(*owner, "routine", [&] { slot.routine.Resume(clock); });
        if (!slot.stopped && !slot.routine.Pending()) {
            slot.stopped = true;
            *slot.running = false;
            if (owner->routineCount > 0) --owner->routineCount;
        }
    }
    --resumeDepth;
    if (resumeDepth == 0) Compact();
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](const auto& s) { return !s->stopped; }));
}

void RoutineScheduler::Compact() {
    std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return s->stopped; });
}

}  // namespace rt
