// The real program in a real window: under a virtual X display, press the start button and
// tap a front-row roll by their screen positions with real mouse events, and see the roll
// leave the board. The program reports what it shows through its --state-file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The shell's exit status answers: zero means the tool was found. The name goes into the command
// unquoted, so it must be a plain word.
bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program without waiting for it and returns its pid, or -1 when fork fails. A program
// that cannot be executed still yields a pid, so callers notice it by what does not happen
// afterwards. The descriptor in keepFd stays open in the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keepFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer it is given, hence the strdup. This runs in the child, so the
        // test's own environment stays as it was.
        for (auto& e : env)
            putenv(strdup(e.c_str()));
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // Descriptors inherited from the test are closed after the three standard ones have been
        // redirected, which also drops the spare /dev/null handle.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached when execvp fails. _exit leaves without running the exit handlers copied from
        // the test process.
        _exit(127);
    }
    return pid;
}

// Asks politely first, then waits up to about five seconds (50 times 100 ms) before killing. Both
// ways out reap the child, so no zombie remains. The guard matters for a failed spawn: kill with
// -1 would signal every process the user may signal, and with 0 the test's own group.
void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls a condition on the program's state (an outside process: real time, bounded).
bool WaitFor(const fs::path& stateFile, nlohmann::json& state,
             const std::function<bool(const nlohmann::json&)>& ok, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        std::ifstream in(stateFile);
        if (in) {
            // With exceptions turned off, a file caught half written gives a discarded value and
            // is read again on the next round.
            auto j = nlohmann::json::parse(in, nullptr, false);
            if (!j.is_discarded() && ok(j)) {
                // The caller's state changes on success alone; after a timeout it still holds the
                // previous snapshot, which failure messages then print.
                state = j;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Owns a virtual display for the length of a test. An empty display string means that it did not
// start.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // With -displayfd the server picks a free display number itself and writes it to the pipe,
        // so tests running side by side do not fight over one number.
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "720x1280x24",
                     "-nolisten", "tcp"},
                    {}, fds[1]);
        // The parent must give up its copy of the write end: otherwise the read below would wait
        // forever if the server died without writing.
        close(fds[1]);
        char buf[32] = {};
        // Blocks until the server reports its number. One byte is held back so the zeroed buffer
        // stays terminated; "99" and a newline become ":99".
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n > 0)
            display = ':' + std::string(buf, size_t(n)).substr(0, std::string(buf).find('\n'));
    }
    ~Xvfb() { Stop(pid); }
};

} // namespace

// The renderer SDL picks for the display, and SDL's software renderer, which the program
// draws through a surface of its own.
class DesktopWindow : public testing::TestWithParam<const char*> {};

TEST_P(DesktopWindow, StartButtonAndARollTapInARealWindow) {
    if (!OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb and xdotool); "
                        "the real-window test needs both";
    // Declared before the game process, so it is destroyed after it and the game is stopped while
    // its display still exists.
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    // The pid keeps simultaneous runs apart. Both renderer cases may run in one process and share
    // the name, so leftovers are removed first.
    fs::path dir = fs::temp_directory_path() / ("tangle-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path state = dir / "state.json";
    // The picture tests of this program set SDL_VIDEODRIVER=dummy; the real window needs X11.
    std::vector<std::string> env = {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11",
                                    "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.string()};
    // An empty parameter leaves the choice of renderer to SDL.
    if (*GetParam()) env.push_back(std::string("SDL_RENDER_DRIVER=") + GetParam());
    // Stops the game on every return from the test, including the early one of a failed ASSERT.
    struct Running {
        pid_t pid;
        ~Running() { Stop(pid); }
    } game{Spawn({TANGLE_GAME_BIN, "play", "--offline", "--data-dir", (dir / "data").string(),
                  "--state-file", state.string()},
                 env)};
    nlohmann::json s;
    bool shown = WaitFor(
        state, s, [](const nlohmann::json& j) { return j.contains("start_button"); }, 30);
    // Every xdotool call is bounded: a display that stops answering must not hang the test.
    auto xdo = [&](const std::string& args) {
        return std::system(
            ("DISPLAY=" + x.display + " timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str());
    };
    // The window may appear later than the state file, so the search is repeated up to 50 times.
    // The anchored pattern matches the whole title, and fgets takes the first id if there are
    // several.
    auto windowId = [&]() -> std::string {
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::string cmd =
                "DISPLAY=" + x.display + " timeout 5 xdotool search --name '^Tangle$' 2>/dev/null";
            FILE* p = popen(cmd.c_str(), "r");
            char buf[64] = {};
            std::string id = p && fgets(buf, sizeof buf, p) ? std::string(buf) : "";
            if (p) pclose(p);
            // The id is pasted into a shell command, where a trailing newline would cut the
            // command in two.
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    };
    std::string window = shown ? windowId() : "";
    // Coordinates are relative to the window and lose their fraction. The result is the command's
    // exit status, zero on success.
    auto click = [&](double px, double py) {
        return xdo("mousemove --window " + window + " " + std::to_string(int(px)) + " " +
                   std::to_string(int(py)) + " click 1");
    };
    if (shown) {
        ASSERT_FALSE(window.empty()) << "the program's window was not found on the display";
        EXPECT_EQ(click(s["start_button"]["x"], s["start_button"]["y"]), 0);
        bool started = WaitFor(
            state, s,
            [](const nlohmann::json& j) {
                return j["game_started"] == true && !j["movable_rolls"].empty();
            },
            20);
        EXPECT_TRUE(started) << "the start button press did not start the level: " << s.dump();
        if (started) {
            // The count and the tapped roll come from the same snapshot, so a later drop is
            // measured against the board the tap was aimed at.
            int before = s["rolls_on_board"];
            auto roll = s["movable_rolls"][0];
            EXPECT_EQ(click(roll["x"], roll["y"]), 0);
            bool left = WaitFor(
                state, s,
                [before](const nlohmann::json& j) {
                    return j["rolls_on_board"].get<int>() < before;
                },
                20);
            EXPECT_TRUE(left) << "the tapped roll " << roll.dump() << " did not leave the board";
        }
    }
    ASSERT_TRUE(shown) << "the program never showed its start button";
}

// gtest does not accept an empty test name, so the empty parameter gets a readable one.
INSTANTIATE_TEST_SUITE_P(Renderers, DesktopWindow, testing::Values("", "software"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "chosen_by_sdl");
                         });
