// The terminal program at a terminal: keys typed into a pseudo-terminal (an up arrow to take a
// line again, Tab to complete command and vector names) and the output of the commands that
// ran, the history file kept in HOME between runs, and a run without HOME.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

const char kUp[] = "\x1b[A";
const char kDisplayed[] = "xyzzy1              : notype, real, 1 long";

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// marvik on a pseudo-terminal, with HOME set as asked (unset when empty) and the working
// directory given.
class Terminal {
  public:
    Terminal(const std::string& home, const std::string& directory) {
        struct winsize size = {24, 100, 0, 0};
        pid_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (home.empty())
                unsetenv("HOME");
            else
                setenv("HOME", home.c_str(), 1);
            setenv("TERM", "xterm", 1);
            if (chdir(directory.c_str()) != 0) _exit(127);
            execl(MARVIK_BINARY, MARVIK_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !finished_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool started() const { return pid_ > 0 && fd_ >= 0; }

    void type(const std::string& keys) {
        ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads until the text has appeared count times since the start, or 10 s have passed;
    // true when it did.
    bool wait_for(const std::string& text, std::size_t count = 1) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count_of(screen_, text) < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return count_of(screen_, text) >= count;
            screen_.append(buf, static_cast<std::size_t>(n));
        }
        mark_ = screen_.rfind(text) + text.size();
        return true;
    }

    // Waits for the prompt that follows the text last waited for. Keys typed before it is up
    // can be lost: the line editor flushes pending input when it sets up the terminal.
    bool wait_prompt() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen_.find("-> ", mark_) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            screen_.append(buf, static_cast<std::size_t>(n));
        }
        mark_ = screen_.find("-> ", mark_) + 3;
        return wait_editing();
    }

    // The line editor shows its prompt before it takes the terminal out of line mode: a key
    // typed in between is seen by the terminal's own line discipline (control-D there is an
    // end of file the editor never gets). Waits until the editor has the terminal.
    bool wait_editing() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct termios mode = {};
        while (tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & ICANON)) {
            if (std::chrono::steady_clock::now() > until) return false;
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buf[4096];
                ssize_t n = read(fd_, buf, sizeof buf);
                if (n > 0) screen_.append(buf, static_cast<std::size_t>(n));
            }
        }
        return true;
    }

    // The exit status once the program has ended (within 10 s), else -1. The output is read
    // meanwhile, so the program is never blocked writing it.
    int wait_exit() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool hung_up = false;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                finished_ = true;
                // What the program wrote last may still wait in the terminal when its exit
                // is seen (on a busy machine it mostly does): it is read before returning.
                drain();
                // A signal shows as 128 + its number, as a shell has it.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            // Once the program has closed its side, poll reports a hang-up at once: from
            // then on only the exit is waited for.
            struct pollfd p = {fd_, POLLIN, 0};
            if (hung_up) {
                poll(nullptr, 0, 5);
            } else if (poll(&p, 1, 50) > 0) {
                char buf[4096];
                ssize_t n = read(fd_, buf, sizeof buf);
                if (n > 0)
                    screen_.append(buf, static_cast<std::size_t>(n));
                else
                    hung_up = true;
            }
        }
        return -1;
    }

    const std::string& screen() const { return screen_; }

    // Reads whatever output is there now, to its end.
    void drain() {
        for (;;) {
            struct pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            screen_.append(buf, static_cast<std::size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool finished_ = false;
    std::string screen_;
    std::size_t mark_ = 0;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

TEST(LineEditing, ArrowsTabAndHistoryFile) {
    TempDir home;
    ASSERT_FALSE(home.path().empty());
    {
        Terminal t(home.path(), home.path());
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.wait_for("-> ") && t.wait_editing()) << t.screen();
        t.type("let xyzzy1 = 7\r");
        ASSERT_TRUE(t.wait_for("-> ", 2) && t.wait_editing()) << t.screen();
        t.type("display xyzzy1\r");
        ASSERT_TRUE(t.wait_for(kDisplayed, 1)) << t.screen();
        ASSERT_TRUE(t.wait_prompt()) << t.screen();
        // The up arrow brings back the display line; Enter runs it again.
        t.type(std::string(kUp) + "\r");
        ASSERT_TRUE(t.wait_for(kDisplayed, 2)) << t.screen();
        ASSERT_TRUE(t.wait_prompt()) << t.screen();
        // Tab completes the command name and then the vector name: neither half alone runs.
        t.type("disp\txyz\t\r");
        ASSERT_TRUE(t.wait_for(kDisplayed, 3)) << t.screen();
        ASSERT_TRUE(t.wait_prompt()) << t.screen();
        t.type("vers\t\r");
        ASSERT_TRUE(t.wait_for("Program: marvik, version: 3e2")) << t.screen();
        ASSERT_TRUE(t.wait_prompt()) << t.screen();
        t.type("\x04");  // control-D on an empty line ends the input
        EXPECT_EQ(t.wait_exit(), 0) << t.screen();
        EXPECT_NE(t.screen().find("marvik-3e2 done"), std::string::npos) << t.screen();
    }
    std::string history = slurp(home.path() + "/.marvik_history");
    for (const char* line : {"let", "display", "version"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(history.find(line), std::string::npos) << history;
    }

    // The next run starts with that history: one up arrow is the last line of the run before.
    Terminal again(home.path(), home.path());
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.wait_for("-> ") && again.wait_editing()) << again.screen();
    again.type(std::string(kUp) + "\r");
    EXPECT_TRUE(again.wait_for("Program: marvik, version: 3e2")) << again.screen();
    ASSERT_TRUE(again.wait_prompt()) << again.screen();
    again.type("\x04");
    EXPECT_EQ(again.wait_exit(), 0) << again.screen();
}

TEST(LineEditing, WithoutHomeNoHistoryFile) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Terminal t("", dir.path());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("-> ") && t.wait_editing()) << t.screen();
    t.type("version\r");
    ASSERT_TRUE(t.wait_for("Program: marvik, version: 3e2")) << t.screen();
    ASSERT_TRUE(t.wait_prompt()) << t.screen();
    t.type(std::string(kUp) + "\r");
    ASSERT_TRUE(t.wait_for("Program: marvik, version: 3e2", 2)) << t.screen();
    ASSERT_TRUE(t.wait_prompt()) << t.screen();
    t.type("\x04");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
