// Whether one entry of a folder may have changed since the last look, without walking its path every time: a
// kernel watch on the folder (inotify) reports writes, changes of times or rights, creations, removals and renames of
// the entry, and a look costs one non-blocking read of the watch's events.
//
// The watch is given up, and every look answers "may have changed", where it could miss a change: no watch could be
// made (another system, no inotify, the limit of watches reached), the folder is a link, the folder itself was
// removed or moved, the kernel dropped events, or the entry is a link or has other names (writes through another
// name are reported in that name's folder). Not seen: a folder above this one renamed so that the path leads to
// another folder.
#pragma once

#include <string>

namespace rt {

class EntryWatch {
public:
    EntryWatch(std::string folder, std::string name);
    ~EntryWatch();
    EntryWatch(const EntryWatch&) = delete;
    EntryWatch& operator=(const EntryWatch&) = delete;

    /// False only when the watch is sure nothing happened to the entry since the previous call; true on the first
    /// call and always once the watch is given up.
    [[nodiscard]] bool MayHaveChanged();
    /// True while the watch is kept.
    [[nodiscard]] bool Watching() const { return fd >= 0; }

private:
    void GiveUp();
    // Reads the events queued so far: true when one concerns the entry (or the watch was lost).
    bool EntryEvents();
    // Gives the watch up when the entry is something whose changes the folder's events may miss.
    void CheckEntry();

    std::string folder;
    std::string name;
    int fd = -1;
    bool first = true;
};

}  // namespace rt
