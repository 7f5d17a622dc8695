/*
 * Points HOME at a per-test folder under the system temp directory and removes LOCALAPPDATA, so
 * application-data lookups land under root_. data_dir names the data folder there, and write and
 * read move whole byte strings.
 */
#pragma once
// A temporary HOME / LOCALAPPDATA for tests of the application-data files;
// the previous environment comes back when the fixture ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace app_test {

class DataEnv : public ::testing::Test {
protected:
    void SetUp() override {
        save("HOME", home_);
        save("LOCALAPPDATA", local_);
        // The process id plus the test name keeps tests and parallel runs apart. remove_all clears
        // anything left from an earlier run with the same name.
        root_ = std::filesystem::temp_directory_path() /
                ("orvane_app_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        ::unsetenv("LOCALAPPDATA");
        ::setenv("HOME", root_.c_str(), 1);
    }
    void TearDown() override {
        restore("HOME", home_);
        restore("LOCALAPPDATA", local_);
        // Owner permissions are added back first so remove_all can still delete the tree if a test
        // took them away.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(root_);
    }

    // The data folder under the temporary HOME.
    std::filesystem::path data_dir() const { return root_ / ".config" / "OrvaneCrawlmere"; }

    static void write(const std::filesystem::path& p, const std::string& bytes) {
        // Parent folders are created first so tests can write nested files such as snapshots under
        // a data folder that does not exist yet.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Binary mode on both sides keeps CR and LF bytes exactly as written, which the
        // recent-URLs test relies on.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root_;

private:
    static void save(const char* name, std::optional<std::string>& slot) {
        // A variable unset at SetUp leaves its slot empty, so restore unsets it instead of setting
        // an empty value.
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) ::setenv(name, slot->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> home_;
    std::optional<std::string> local_;
};

}  // namespace app_test
