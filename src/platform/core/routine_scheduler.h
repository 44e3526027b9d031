// Keeps the routines that components have started and resumes those whose wait is over.
#pragma once

#include "platform/core/routine.h"

#include <memory>
#include <vector>

namespace rt {

class Component;
class Runtime;

class RoutineScheduler {
public:
    /// Runs a routine up to its first wait and keeps it if it has not finished. Exceptions propagate.
    RoutineHandle Start(Component& owner, Routine routine, Runtime& runtime);
    /// Stops every routine of a component; they are never resumed again.
    void StopAll(Component& owner);
    /// Resumes every routine whose wait is over (frame loop).
    void ResumeDue(Runtime& runtime);
    /// Number of routines that are waiting.
    [[nodiscard]] size_t Count() const;

private:
    struct Slot {
        std::weak_ptr<Component> owner;
        const Component* key = nullptr;
        Routine routine;
        std::shared_ptr<bool> running;
        bool stopped = false;
    };
    void Compact();

    std::vector<std::unique_ptr<Slot>> slots;
    int resumeDepth = 0;  // frames are destroyed only when no routine is running
};

}  // namespace rt
