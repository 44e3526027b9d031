/*
 * Keeps one inotify descriptor open on the folder and answers each look by draining the queued
 * events and comparing their names with the entry's. The descriptor holds the state of the watch:
 * once GiveUp sets it to -1 nothing reopens it, and every later look answers true. Without Linux
 * the same methods are stubs that answer true.
 */
#include "platform/storage/entry_watch.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace rt {

#if defined(__linux__)

namespace {

constexpr uint32_t kEntryEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// After any of these bits, silence no longer proves that the entry is unchanged, so the watch
// ends.
constexpr uint32_t kFolderLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED | IN_Q_OVERFLOW;

}  // namespace

EntryWatch::EntryWatch(std::string folderPath, std::string entryName)
    : folder(std::move(folderPath)), name(std::move(entryName)) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    // The two last flags repeat the lstat test inside the kernel, in case the folder was swapped
    // for a file or link between the calls.
    if (::inotify_add_watch(fd, folder.c_str(), kEntryEvents | kFolderLost | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) GiveUp();
}

EntryWatch::~EntryWatch() {
    GiveUp();
}

void EntryWatch::GiveUp() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool EntryWatch::EntryEvents() {
    // Asking how many bytes wait is cheaper than a read that finds none (no wait queue to join and leave).
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return changed;
        if (got <= 0) {
            GiveUp();
            return true;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & kFolderLost) {
                GiveUp();
                return true;
            }
            // The name is padded with NULs to the event's length; an event without one is the folder's own (its
            // rights changed: the entry may have become reachable, or not).
            const char* eventName = buffer + at + sizeof(inotify_event);
            // Lengths are compared first, so "save" does not match "save.tmp" and memcmp stays
            // within the name.
            if (event.len == 0 || (::strnlen(eventName, event.len) == name.size() &&
                                   std::memcmp(eventName, name.data(), name.size()) == 0))
                changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

void EntryWatch::CheckEntry() {
    struct stat info {};
    if (::lstat((folder + "/" + name).c_str(), &info) != 0) return;  // missing: its creation will be reported
    // Folders are exempt from the link count, since subfolders can raise it.
    if (S_ISLNK(info.st_mode) || (!S_ISDIR(info.st_mode) && info.st_nlink > 1)) GiveUp();
}

bool EntryWatch::MayHaveChanged() {
    if (fd < 0) return true;
    // EntryEvents stands first so that the first look also empties the queue; otherwise the second
    // look would report events from before it.
    const bool changed = EntryEvents() || first;
    first = false;
    if (changed && fd >= 0) CheckEntry();
    return changed;
}

#else

EntryWatch::EntryWatch(std::string folderPath, std::string entryName)
    : folder(std::move(folderPath)), name(std::move(entryName)) {}

EntryWatch::~EntryWatch() = default;

void EntryWatch::GiveUp() {}

bool EntryWatch::EntryEvents() {
    return true;
}

void EntryWatch::CheckEntry() {}

bool EntryWatch::MayHaveChanged() {
    return true;
}

#endif

}  // namespace rt
