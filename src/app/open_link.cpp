#include "app/open_link.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

namespace app {

namespace {

LinkOpener& opener_slot() {
    static LinkOpener slot;
    return slot;
}

}  // namespace

void open_in_browser(std::string_view address) {
    std::string opener = "xdg-open";
    std::string arg(address);
    std::vector<char*> argv = {opener.data(), arg.data(), nullptr};

    posix_spawn_file_actions_t fa;
    if (posix_spawn_file_actions_init(&fa) != 0) return;
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return;
    // The browser may keep the opener running for a while; the frame must
    // not wait for it, and its exit must not be left as a zombie.
    try {
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    } catch (...) {
        // No thread to spare: the exit stays uncollected until the program ends.
    }
}

void set_link_opener(LinkOpener opener) { opener_slot() = std::move(opener); }

void open_link(std::string_view address) {
    if (const auto& o = opener_slot()) o(std::string(address));
    else open_in_browser(address);
}

}  // namespace app
