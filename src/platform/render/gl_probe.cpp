/*
 * Gets the OpenGL driver's name into this process without creating a context in it.
 * ProbeGlRendererName forks a child that does the SDL work and sends the name back through a pipe,
 * while the parent reads under a deadline and then reaps the child. An empty string stands for
 * every failure, so callers need no separate error path. GpuDeviceVisible is independent of the
 * probe and only looks for device files.
 */
#include "platform/render/gl_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>

namespace rt {

namespace {

constexpr unsigned kGlRendererQuery = 0x1F01;  // GL_RENDERER
constexpr int kProbeMilliseconds = 3000;       // a CPU rasteriser's first context takes well under a second
constexpr size_t kMaxNameBytes = 512;

// In the child: the driver's name on `out`, then exit without running this process's exit handlers.
[[noreturn]] void ReportGlRenderer(int out) {
    std::string name;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        auto* getString = context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        const unsigned char* text = getString ? getString(kGlRendererQuery) : nullptr;
        if (text) name = reinterpret_cast<const char*>(text);
    }
    if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
    // A pipe may take fewer bytes than offered, so the loop resumes at `sent`; an empty name
    // writes nothing and the parent just sees end of file.
    for (size_t sent = 0; sent < name.size();) {
        const ssize_t n = ::write(out, name.data() + sent, name.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::_exit(0);
}

// Reads what the child writes until it closes its end or the time is up; false when the time ran out.
bool ReadUntilClosed(int in, std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeMilliseconds);
    std::array<char, 256> buffer{};
    for (;;) {
        // Recomputed on each pass, so interrupted polls and partial reads share one 3000 ms
        // budget: after 1200 ms the next poll waits at most 1800.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{in, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        // Zero means the child's end is closed, by its exit or a crash; what arrived until then
        // counts as the answer.
        if (n <= 0) return true;
        text.append(buffer.data(), static_cast<size_t>(n));
        if (text.size() > kMaxNameBytes) return true;
    }
}

}  // namespace

bool GpuDeviceVisible() {
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"}) {
        if (::access(device, F_OK) == 0) return true;
    }
    return false;
}

std::string ProbeGlRendererName() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return {};
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ReportGlRenderer(ends[1]);
    }
    ::close(ends[1]);
    std::string name;
    // End of file can only arrive because the parent closed its own write end first. When fork
    // failed, `child` is -1 and `finished` stays false.
    const bool finished = child > 0 && ReadUntilClosed(ends[0], name);
    ::close(ends[0]);
    if (child > 0) {
        // A child that overran must be killed first, or the blocking wait below could last as long
        // as it hangs.
        if (!finished) ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return finished ? name : std::string();
}

}  // namespace rt
