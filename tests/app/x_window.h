#pragma once
// The real program on a display of its own (Xvfb): child processes that the
// test always ends, the display, and the program's window once it exists.
// Every wait is bounded.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace app_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kProgram = std::string(ORVANE_BINARY_DIR) + "/orvane-crawlmere";

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process, ended (TERM, then KILL) when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // argv[0] is looked up in PATH. env entries are added to (or replace)
    // the test's environment; output goes to log (when given). Descriptors
    // without close-on-exec stay open in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& log = {}) {
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const std::string key = kv.substr(0, kv.find('='));
            bool replaced = false;
            for (const auto& add : env) replaced |= add.substr(0, add.find('=')) == key;
            if (!replaced) envs.push_back(kv);
        }
        for (const auto& add : env)
            if (add.back() != '=') envs.push_back(add);  // "NAME=" alone removes NAME
        std::vector<char*> av, ev;
        for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        for (const auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
        ev.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        const std::string log_path = log.empty() ? "/dev/null" : log.string();
        posix_spawn_file_actions_addopen(&fa, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = posix_spawnp(&pid_, av[0], &fa, nullptr, av.data(), ev.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }

    // Exit status once the child has ended by itself within timeout.
    std::optional<int> wait_exit(Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (r < 0 || Clock::now() > deadline) break;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!wait_exit(5s) && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a short command to its end (bounded); its exit status, or none.
inline std::optional<int> run(const std::vector<std::string>& argv, const std::string& display,
                       const fs::path& out) {
    Child c;
    if (!c.start(argv, {"DISPLAY=" + display}, out)) return std::nullopt;
    return c.wait_exit(30s);
}

struct Rgb {
    int r, g, b;
};

class XWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orvane_window_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override {
        app_.stop();
        xvfb_.stop();
        fs::remove_all(dir_);
    }

    // Starts Xvfb on a free display; returns ":N".
    std::string start_xvfb() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        // The write end must survive into Xvfb.
        ::fcntl(fds[1], F_SETFD, 0);
        const bool ok = xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1400x900x24", "-nolisten", "tcp", "-noreset"},
                                    {}, dir_ / "xvfb.log");
        ::close(fds[1]);
        std::string number;
        if (ok) {
            const auto deadline = Clock::now() + 20s;
            pollfd p{fds[0], POLLIN, 0};
            while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
                if (::poll(&p, 1, 200) > 0) {
                    char buf[32];
                    const ssize_t n = ::read(fds[0], buf, sizeof buf);
                    if (n <= 0) break;
                    number.append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        return number.empty() ? std::string() : ":" + number;
    }

    // xwininfo's report of the program's window, once it exists.
    std::optional<std::string> wait_for_window(const std::string& display) {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline && app_.running()) {
            const auto rc = run({"xwininfo", "-name", "Orvane Crawlmere"}, display, dir_ / "xwininfo.txt");
            if (rc && *rc == 0) return slurp(dir_ / "xwininfo.txt");
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }

    static int field(const std::string& report, const std::string& name) {
        const auto at = report.find(name);
        return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + name.size());
    }

    fs::path dir_;
    Child xvfb_;
    Child app_;
};

}  // namespace app_test
