/*
 * Runs the game on a virtual X display of its own and drives it with xdotool, while its state is
 * read from files the game writes. XServer starts the display and runs tools on it; WindowedGame
 * starts the game there, finds its window and sends it mouse and key input through those tools, so
 * the server must stay up as long as the game is used. Failures and timeouts mostly surface as
 * exceptions. MissingWindowTools lets a test find out beforehand whether the programs are
 * installed.
 */
#include "x_session.h"

#include "headless_run.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace rt::testing {

namespace {

using Clock = std::chrono::steady_clock;

// How often a watched game rewrites its state dump, in frames.
constexpr int kStateEveryFrames = 5;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14 and the loop ends. The <= also
    // admits an empty last entry after a trailing colon, which means the current folder.
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Replaces this (forked) process with `argv`; only returns by exiting with 127.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
    // The pointers refer into argv's strings, which stay alive until the program is replaced.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the list by this null.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Unlike exit, this runs no exit handlers and does not flush output buffers copied from the
    // test's process.
    _exit(127);
}

}  // namespace

// Returns the absent programs as one text, such as "Xvfb, import"; empty when all are there.
std::string MissingWindowTools(const std::vector<std::string>& also) {
    std::vector<std::string> tools{"Xvfb", "xdotool", "import"};
    tools.insert(tools.end(), also.begin(), also.end());
    std::string missing;
    for (const std::string& tool : tools) {
        if (!OnPath(tool)) missing += (missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

XServer::XServer(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb chooses a free display itself and writes its number to the pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    process = rooms::launch::ChildProcess::Fork([&]() -> int {
        close(ready[0]);
        // Puts the pipe on the descriptor number that -displayfd names below.
        dup2(ready[1], 3);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Without -noreset the server would reset when its last client leaves, which a short tool
        // run may well be.
        Exec({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    });
    // With this copy of the write end open, read would never report the end if Xvfb died.
    close(ready[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The newline marks a complete number: "99" and a newline give ":99", while "9" alone could be
    // the start of a longer one.
    while (Clock::now() < deadline && (number.empty() || number.back() != '\n')) {
        pollfd p{ready[0], POLLIN, 0};
        // Waits in short slices so that the deadline is checked even when nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (read(ready[0], &c, 1) != 1) break;
        number += c;
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') throw std::runtime_error("Xvfb did not start within 10 s");
    number.pop_back();
    display = ":" + number;
}

// Collects standard output until the command closes it, then waits for the exit; both share one
// deadline. Throws unless the command exits with 0 in time, so a caller that gets text back knows
// it succeeded.
std::string XServer::Run(const std::vector<std::string>& argv, double seconds) const {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    const std::string displayValue = display;
    rooms::launch::ChildProcess child = rooms::launch::ChildProcess::Fork([&]() -> int {
        close(out[0]);
        dup2(out[1], 1);
        setenv("DISPLAY", displayValue.c_str(), 1);
        Exec(argv);
    });
    // Leaves the child's side as the writer, so read returns 0 once that is closed.
    close(out[1]);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    // The command closed its output: give it the rest of its time to exit.
    int status = -1;
    const pid_t pid = child.Pid();
    while (Clock::now() < deadline) {
        int raw = 0;
        // A reaped pid can be given to another process, so the handle is released once waitpid has
        // taken the status.
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            (void)child.Release();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (status != 0) {
        std::string command;
        for (const std::string& a : argv)
            command += (command.empty() ? "" : " ") + a;
        throw std::runtime_error("'" + command + "' on " + display +
                                 (status < 0 ? " did not finish in time" : " failed with " + std::to_string(status)));
    }
    return text;
}

// Returns without waiting, and the caller holds the process. A program that cannot be started
// shows only as exit code 127.
rooms::launch::ChildProcess XServer::Start(const std::vector<std::string>& argv) const {
    const std::string displayValue = display;
    return rooms::launch::ChildProcess::Fork([&]() -> int {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("DISPLAY", displayValue.c_str(), 1);
        Exec(argv);
    });
}

WindowedGame::WindowedGame(const XServer& x, const std::string& binary, const std::filesystem::path& dir,
                           const std::vector<std::string>& args, const std::vector<std::string>& environment)
    : x(x), dir(dir) {
    // Must exist before the child opens its output files in it.
    std::filesystem::create_directories(dir);
    std::vector<std::string> argv{binary,
                                  "--data-dir",
                                  (dir / "data").string(),
                                  "--log",
                                  (dir / "run.log").string(),
                                  "--dump-every",
                                  std::to_string(kStateEveryFrames) + ":" + (dir / "state.json").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string outFile = (dir / "out.txt").string();
    const std::string errFile = (dir / "err.txt").string();
    const std::string display = x.Display();
    process = rooms::launch::ChildProcess::Fork([&]() -> int {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        setenv("DISPLAY", display.c_str(), 1);
        // The last argument 0 keeps a driver the test's environment already sets; the entries
        // below replace either.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        for (const std::string& entry : environment) {
            // Splits at the first '=', so "A=b=c" sets A to "b=c"; an entry without one is
            // skipped. This happens in the child, so the test's own environment stays as it was.
            const size_t eq = entry.find('=');
            if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        Exec(argv);
    });
    // The window of this process, once it is mapped.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    const std::string pid = std::to_string(process.Pid());
    // Ends early when the game dies, instead of using up the 20 seconds.
    while (Clock::now() < deadline && Running()) {
        try {
            const std::string found = x.Run({"xdotool", "search", "--onlyvisible", "--pid", pid, "--name", "Runfire"});
            // Several windows come one per line; the first is taken.
            if (const size_t end = found.find('\n'); end != std::string::npos && end > 0) {
                window = found.substr(0, end);
                break;
            }
        } catch (const std::runtime_error&) {
            // none yet: xdotool fails while nothing matches
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Also reached when the game ended early, so the message carries what it wrote to its error
    // output.
    if (window.empty()) {
        throw std::runtime_error("the game's window did not show within 20 s: " + ReadText(dir / "err.txt"));
    }
    Focus();
}

// The key commands name no window and go to whichever has the focus, so this must come before
// them; the constructor does it once.
void WindowedGame::Focus() const {
    x.Run({"xdotool", "windowraise", window});
    x.Run({"xdotool", "windowfocus", "--sync", window});
}

// Coordinates count from the window's top left corner. --sync waits for the pointer to move, so a
// click that follows lands there.
void WindowedGame::MoveMouse(int px, int py) const {
    x.Run({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(px), std::to_string(py)});
}

void WindowedGame::Click(int px, int py) const {
    MoveMouse(px, py);
    x.Run({"xdotool", "click", "1"});
}

// Leaves the button down until Release: a drag is Press, MoveMouse, Release.
void WindowedGame::Press(int px, int py) const {
    MoveMouse(px, py);
    x.Run({"xdotool", "mousedown", "1"});
}

void WindowedGame::Release(int px, int py) const {
    // Without --sync: where the pointer already is (a release where it was pressed), a synced move waits forever.
    x.Run({"xdotool", "mousemove", "--window", window, std::to_string(px), std::to_string(py)});
    x.Run({"xdotool", "mouseup", "1"});
}

void WindowedGame::Key(const std::string& keys) const {
    x.Run({"xdotool", "key", "--delay", "40", keys});
}

// The key stays down until KeyUp is called with the same name.
void WindowedGame::KeyDown(const std::string& key) const {
    x.Run({"xdotool", "keydown", key});
}

void WindowedGame::KeyUp(const std::string& key) const {
    x.Run({"xdotool", "keyup", key});
}

void WindowedGame::Type(const std::string& text) const {
    // The "--" lets the text begin with a dash. At 60 ms a character, the 30 seconds suffice for
    // about 500 characters at most.
    x.Run({"xdotool", "type", "--delay", "60", "--", text}, 30.0);
}

void WindowedGame::Capture(const std::filesystem::path& png) const {
    x.Run({"import", "-window", window, png.string()}, 20.0);
}

// A file already there is returned at once, so use a new name or remove the old file first to get
// a new dump.
nlohmann::json WindowedGame::WaitForDump(const std::filesystem::path& file, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        // The game writes a dump to a temporary name and renames it: once it is there, it is whole.
        if (std::filesystem::exists(file)) return nlohmann::json::parse(ReadText(file));
        // Asked after the file, so a dump left by a game that has since ended still counts.
        if (!Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("no state dump " + file.string() + (Running() ? " in time" : ": the game ended") +
                             "; its errors: " + ReadText(dir / "err.txt"));
}

nlohmann::json WindowedGame::State(double seconds) {
    const auto frameOf = [](const nlohmann::json& state) { return state.at("frame").get<int64_t>(); };
    int64_t seen = -1;
    if (std::filesystem::exists(dir / "state.json"))
        seen = frameOf(nlohmann::json::parse(ReadText(dir / "state.json")));
    // The dump read may be up to one interval old: two intervals on, the game has run frames since this call.
    const int64_t wanted = seen + 2 * kStateEveryFrames;
    return WaitForState([&](const nlohmann::json& state) { return frameOf(state) >= wanted; }, seconds);
}

// Calls `holds` once for each new write it notices, so a state that lasts less than a dump
// interval can be missed. The game must still be running: a last dump left behind is not accepted.
nlohmann::json WindowedGame::WaitForState(const std::function<bool(const nlohmann::json&)>& holds, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    std::filesystem::file_time_type readAt{};
    while (Clock::now() < deadline && Running()) {
        std::error_code error;
        // The error code covers the time before the first dump, when there is no file.
        const auto written = std::filesystem::last_write_time(dir / "state.json", error);
        if (!error && written != readAt) {
            // Noted before reading: if the file is replaced in between, the next pass sees another
            // time and reads again.
            readAt = written;
            // Parsed without exceptions; text that is not valid JSON is passed over until the next
            // write.
            const nlohmann::json state = nlohmann::json::parse(ReadText(dir / "state.json"), nullptr, false);
            if (!state.is_discarded() && holds(state)) return state;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error(
        std::string(Running() ? "the awaited state did not come in time" : "the game ended before the awaited state") +
        "; its errors: " + ReadText(dir / "err.txt"));
}

bool WindowedGame::Running() {
    if (!process.Running()) return false;
    int status = 0;
    // waitpid hands out the status once, so it is kept in exitCode for WaitForExit and Stop; -1
    // stands for an end by signal.
    if (waitpid(process.Pid(), &status, WNOHANG) == process.Pid()) {
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        (void)process.Release();
        return false;
    }
    return true;
}

// Stops the game when the time runs out and returns -1, the same value as for a game ended by a
// signal.
int WindowedGame::WaitForExit(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (!Running()) return exitCode;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    (void)Stop();
    return -1;
}

int WindowedGame::Stop() {
    // Running() has already reaped a game that ended by itself, so its stored code is the answer.
    if (!Running()) return exitCode;
    return process.Stop();
}

std::string WindowedGame::Log() const {
    return ReadText(dir / "run.log");
}

}  // namespace rt::testing
