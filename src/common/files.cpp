/*
 * Implements whole-file reads and all-or-nothing writes on POSIX descriptors. write_file_atomic
 * creates a randomly named hidden temporary file beside the target, writes, syncs and closes it,
 * then renames it over the target. It records the current step for the caller and removes the
 * temporary file on any failure. A process-wide hook, guarded by its own mutex, can inject an
 * errno at each step. read_regular_file refuses anything but a regular file within the size limit.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace common {

namespace {

std::mutex g_hook_mu;
WriteFaultHook g_hook;

// Returns the errno the hook picks for this step, or 0 with no hook; the lock stops a concurrent
// set_write_fault_hook from swapping it mid-call.
int injected(std::string_view step) {
    std::lock_guard<std::mutex> lock(g_hook_mu);
    return g_hook ? g_hook(step) : 0;
}

// "out/a.json" gives "out", "/a.json" gives "/", "a.json" gives ".".
std::string dir_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The temporary file sits in the target's own folder so the final rename stays on one filesystem;
// "out/a.json" becomes "out/.a.json.<16 hex digits>.tmp". The generator is shared, hence the lock.
std::string temp_name(const std::string& path) {
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex mu;
    std::lock_guard<std::mutex> lock(mu);
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    return dir_of(path) + "/." + base + suffix;
}

}  // namespace

std::string os_error_text(int err) {
    char buf[256];
    // GNU strerror_r may return a static string instead of filling buf, so msg, not buf, is used.
    const char* msg = strerror_r(err, buf, sizeof buf);
    return std::string(msg) + " (os error " + std::to_string(err) + ")";
}

void set_write_fault_hook(WriteFaultHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mu);
    g_hook = std::move(hook);
}

Status write_file_atomic(const std::string& path, std::string_view bytes) {
    return write_file_atomic(path, bytes, nullptr);
}

Status write_file_atomic(const std::string& path, std::string_view bytes, WriteStep* failed_step) {
    WriteStep scratch = WriteStep::None;
    WriteStep& step = failed_step ? *failed_step : scratch;
    step = WriteStep::Open;
    if (path.empty()) return fail(os_error_text(ENOENT));
    const std::string tmp = temp_name(path);
    int err = injected("open");
    int fd = -1;
    if (err == 0) {
        // O_EXCL makes a name collision fail instead of writing into an existing file.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) err = errno;
    }
    if (err != 0) return fail(os_error_text(err));

    step = WriteStep::Write;
    // Every failure after the temporary file exists goes through here, so it is closed if still
    // open and unlinked, leaving the target untouched.
    auto abandon = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return fail(os_error_text(e));
    };

    if ((err = injected("write")) != 0) return abandon(err);
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        off += static_cast<std::size_t>(n);
    }
    // EINVAL and EROFS mean this file cannot be synced, not that the data was lost, so they do not
    // fail the write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return abandon(errno);
    step = WriteStep::Close;
    if ((err = injected("close")) != 0) return abandon(err);
    const int closed = ::close(fd);
    // fd is cleared before the result is checked so abandon does not close it a second time.
    fd = -1;
    if (closed != 0) return abandon(errno);
    step = WriteStep::Rename;
    if ((err = injected("rename")) != 0) return abandon(err);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(errno);
    step = WriteStep::None;
    return ok_status();
}

Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is then refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(os_error_text(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // The fstat size is checked first and again while reading, since the file can grow after the
    // stat.
    if (static_cast<std::size_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return fail("file too large");
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return fail(os_error_text(e));
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            ::close(fd);
            return fail("file too large");
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace common
