/*
 * Tests for common::write_file_atomic and common::read_regular_file, each run in a fresh temporary
 * directory. The fault hook receives the name of each write step and returns an errno to inject,
 * or 0 for none. The failure test sets it per step and checks the call's reported step, its error
 * text and what is left on disk. TearDown clears the hook and removes the directory.
 */
#include "common/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. Tests within one process reuse the
        // name, but each TearDown removes it first.
        dir_ = fs::temp_directory_path() / ("orvane_files_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // ASSERT failures inside the step loop return from the test body before it can reset the
        // hook. Clearing it here keeps an armed fault from reaching later tests.
        common::set_write_fault_hook(nullptr);
        fs::remove_all(dir_);
    }
    std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads the whole file as bytes. A missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(FilesTest, WritesAndReplacesWholeFile) {
    const auto p = (dir_ / "a.txt").string();
    ASSERT_TRUE(common::write_file_atomic(p, "first").ok());
    ASSERT_TRUE(common::write_file_atomic(p, "second").ok());
    EXPECT_EQ(slurp(p), "second");
    // A single directory entry shows the replace left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FilesTest, FailedStepLeavesOldFileAndNoTemporary) {
    const auto p = (dir_ / "a.txt").string();
    ASSERT_TRUE(common::write_file_atomic(p, "old").ok());
    using common::WriteStep;
    // Each pair links the step name the hook sees to the WriteStep the call must report.
    const std::pair<const char*, WriteStep> steps[] = {{"open", WriteStep::Open},
                                                       {"write", WriteStep::Write},
                                                       {"close", WriteStep::Close},
                                                       {"rename", WriteStep::Rename}};
    for (const auto& [step, expected] : steps) {
        SCOPED_TRACE(step);
        // Structured bindings cannot be captured directly before C++20, so the name is copied by
        // an init-capture. Only the named step fails.
        common::set_write_fault_hook([step = step](std::string_view s) { return s == step ? ENOSPC : 0; });
        // Starting from None proves the call wrote the out parameter.
        WriteStep failed = WriteStep::None;
        const auto r = common::write_file_atomic(p, "new", &failed);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(failed, expected);
        // The error text must carry the hook's errno in the form "os error N".
        EXPECT_NE(r.error().find("os error 28"), std::string::npos) << r.error();
        EXPECT_EQ(slurp(p), "old");
        // For every step, including rename, the old content stays and no temporary remains.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

TEST_F(FilesTest, UnwritableFolderFails) {
    const auto r = common::write_file_atomic((dir_ / "missing" / "a.txt").string(), "x");
    ASSERT_FALSE(r.ok());
    // The parent directory does not exist, so the failure reports errno 2 (ENOENT).
    EXPECT_NE(r.error().find("os error 2"), std::string::npos);
}

TEST_F(FilesTest, ReadsOnlyRegularFilesWithinLimit) {
    const auto p = (dir_ / "r.txt").string();
    ASSERT_TRUE(common::write_file_atomic(p, "hello").ok());
    ASSERT_TRUE(common::read_regular_file(p, 5).ok());
    EXPECT_EQ(common::read_regular_file(p, 5).value(), "hello");
    // The limit is inclusive: the 5-byte file passes with 5 and fails with 4.
    EXPECT_FALSE(common::read_regular_file(p, 4).ok());
    EXPECT_FALSE(common::read_regular_file(dir_.string(), 100).ok());
    const auto fifo = (dir_ / "fifo").string();
    // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the file
    // were opened before its type is checked.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(common::read_regular_file(fifo, 100).ok());  // must not block
    EXPECT_FALSE(common::read_regular_file((dir_ / "none").string(), 100).ok());
}

}  // namespace
