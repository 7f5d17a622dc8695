// The browser opener runs xdg-open directly: a stand-in xdg-open on PATH
// records the arguments it was given.

#include "app/open_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file in binary mode. A file that can't be opened gives an empty string, so a
// missing args file fails the comparison instead of throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OpenLink, PassesTheAddressAsOneArgumentWithoutAShell) {
    // The process id in the name keeps parallel test processes apart, and remove_all clears
    // leftovers from an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("orvane_open_link_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "args";
    {
        std::ofstream script(dir / "xdg-open");
        // The script writes the argument count and then each argument, each followed by '|', to a
        // temporary file and renames it. The poll below therefore sees the file only when it is
        // complete: one argument gives "1|<address>|".
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '"
               << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    ::chmod((dir / "xdg-open").c_str(), 0755);
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    // Shell syntax in an address stays text.
    const std::string address = "https://orvane.example/a b?x=$(touch pwned)&y=`id`;z";
    ::chdir(dir.c_str());
    // The working directory is dir, so any shell expansion of the address would leave a "pwned"
    // file there.
    app::open_in_browser(address);
    // Waits at most about five seconds, in 10 ms steps, for the args file.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(10ms);
    ::setenv("PATH", saved.c_str(), 1);

    EXPECT_EQ(slurp(out), "1|" + address + "|");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    ::chdir("/");
    fs::remove_all(dir);
}

TEST(OpenLink, MissingOpenerIsIgnored) {
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    ::setenv("PATH", "/nonexistent", 1);
    // Nothing is found on this PATH; the test passes as long as the call returns.
    app::open_in_browser("https://orvane.example/");
    ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
