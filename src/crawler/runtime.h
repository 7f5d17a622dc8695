#pragma once
// The crawl runtime: one network multiplexer (a curl multi handle driven by
// one I/O thread, so one connection pool and one DNS cache for a whole
// crawl) and a pool of worker threads for decoding and page extraction.
// Tasks are chains of callbacks: a request's completion runs on a worker
// (or, for the direct requests of a fetch, on the I/O thread itself), which
// may start the next request or finish the task. Finished tasks come back to
// their owner through a join set.
//
// Every hand-off between threads costs a wake-up, so a crawl runs its loop
// on the I/O thread (Runtime::run): there, waiting for a join set, a
// blocking request or a delay drives the transfers itself, and a fetch
// reaches another thread only for its page extraction.
//
// A Runtime is owned by one thread (the crawl thread) and destroyed there;
// destroying it stops every transfer, drops queued work and joins its
// threads. It must not be destroyed from one of its own workers.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#include "common/result.h"

namespace crawler {

namespace detail {
class RuntimeCore;
}

// One network transfer handed to the runtime. The runtime owns it from
// start_transfer until it is finished or cancelled; `finished` runs on the
// I/O thread and must only hand its results on (post heavy work to the pool)
// or start further transfers; it must not wait.
class Transfer {
public:
    virtual ~Transfer() = default;
    // The curl easy handle, fully configured.
    virtual void* easy_handle() = 0;
    // The transfer ended with this CURLcode. Not called when cancelled.
    virtual void finished(int curl_code) noexcept = 0;
};

// A group of transfers that can be stopped together. Cancelling stops the
// group's transfers in flight (their completions never run) and refuses
// every transfer started in it afterwards.
class CancelScope {
public:
    CancelScope() = default;
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

    void cancel();
    bool cancelled() const;

private:
    friend class detail::RuntimeCore;
    mutable std::mutex mu_;
    bool cancelled_ = false;
    std::weak_ptr<detail::RuntimeCore> core_;
    std::unordered_set<std::uint64_t> transfers_;
};

// The CPUs this process may run on (its affinity mask), at least 1.
std::size_t usable_cpu_count();

class Runtime {
public:
    // workers 0 means one per CPU this process may run on. Fails with the
    // operating system's text when a thread or the multiplexer cannot be
    // created.
    static common::Result<std::unique_ptr<Runtime>> create(std::size_t workers = 0);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    std::size_t worker_count() const;

    // Runs `body` on the I/O thread and returns when it has ended, rethrowing
    // what escaped it. While `body` runs, transfers move on only while it
    // waits through this runtime (join_next, get_blocking, sleep_for). For
    // the runtime's owner, one body at a time. Throws std::future_error when
    // the runtime stops before `body` ran.
    void run(std::function<void()> body) const;

    // Runs `job` on a worker. Dropped (destroyed unrun) once the runtime
    // stops. An exception escaping a job is swallowed: tasks that must
    // report every failure catch their own.
    void post(std::function<void()> job) const;

    // Hands a transfer to the I/O thread. Returns false, destroying the
    // transfer unrun, when the scope is cancelled or the runtime stops.
    bool start_transfer(std::unique_ptr<Transfer> transfer,
                        const std::shared_ptr<CancelScope>& scope) const;

    // The politeness delay of a crawl: blocks only the calling thread, while
    // transfers and workers go on (on the I/O thread it drives the transfers
    // until the time is up).
    void sleep_for(std::chrono::milliseconds duration) const;

    const std::shared_ptr<detail::RuntimeCore>& core() const { return core_; }

private:
    explicit Runtime(std::shared_ptr<detail::RuntimeCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::RuntimeCore> core_;
};

// A handle that lets work reach a runtime without keeping it alive: once the
// runtime is gone, posts and transfers are refused.
class RuntimeHandle {
public:
    RuntimeHandle() = default;
    explicit RuntimeHandle(const Runtime& rt) : core_(rt.core()) {}

    bool post(std::function<void()> job) const;
    bool start_transfer(std::unique_ptr<Transfer> transfer,
                        const std::shared_ptr<CancelScope>& scope) const;
    bool alive() const { return !core_.expired(); }

    // True on the runtime's I/O thread.
    bool on_io_thread() const;
    // On the I/O thread only, and never from inside a transfer's
    // completion: drives the transfers until `done` holds (checked after
    // each round of completions) or the runtime stops.
    void drive_until(const std::function<bool()>& done) const;
    // Makes the I/O thread look at its work again (a join set it waits for
    // has a result).
    void wake() const;

private:
    std::weak_ptr<detail::RuntimeCore> core_;
};

template <class T>
class JoinSet;

namespace detail {

template <class T>
struct JoinState {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::optional<T>> done;  // none: the task ended without a result
    std::size_t running = 0;
    std::shared_ptr<CancelScope> scope = std::make_shared<CancelScope>();
    RuntimeHandle rt;
    bool joined_on_io = false;  // join_next drives the I/O thread: wake it

    void complete(const std::shared_ptr<CancelScope>& generation, std::optional<T> value) {
        bool wake_io = false;
        {
            std::lock_guard<std::mutex> lock(mu);
            // A result of a task that was aborted is dropped.
            if (generation != scope) return;
            --running;
            done.push_back(std::move(value));
            wake_io = joined_on_io;
        }
        cv.notify_all();
        if (wake_io && !rt.on_io_thread()) rt.wake();
    }

    bool ready() {
        std::lock_guard<std::mutex> lock(mu);
        return !done.empty() || running == 0;
    }
};

template <class T>
struct PromiseCore {
    std::shared_ptr<JoinState<T>> state;
    std::shared_ptr<CancelScope> scope;
    std::mutex mu;
    bool settled = false;

    void settle(std::optional<T> value) {
        {
            std::lock_guard<std::mutex> lock(mu);
            if (settled) return;
            settled = true;
        }
        state->complete(scope, std::move(value));
    }
    ~PromiseCore() { settle(std::nullopt); }
};

}  // namespace detail

// Completes one task of a join set. Copies share one completion: the first
// set_value wins; when the last copy goes away without a value the task is
// joined as "ended without a result".
template <class T>
class Promise {
public:
    void set_value(T value) const { core_->settle(std::move(value)); }
    // The task's cancel scope: requests started in it stop on abort.
    const std::shared_ptr<CancelScope>& scope() const { return core_->scope; }
    bool cancelled() const { return core_->scope->cancelled(); }

private:
    friend class JoinSet<T>;
    explicit Promise(std::shared_ptr<detail::PromiseCore<T>> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::PromiseCore<T>> core_;
};

// The tasks of one owner, joined in the order they finish.
template <class T>
class JoinSet {
public:
    explicit JoinSet(const Runtime& rt) : JoinSet(RuntimeHandle(rt)) {}
    explicit JoinSet(RuntimeHandle rt) : rt_(std::move(rt)) { state_->rt = rt_; }
    ~JoinSet() { abort_all(); }
    JoinSet(const JoinSet&) = delete;
    JoinSet& operator=(const JoinSet&) = delete;

    // Runs body(promise) on a worker; the task ends when the promise is
    // completed or dropped. A task that cannot be started (runtime gone) is
    // joined as "ended without a result".
    template <class F>
    void spawn(F&& body) {
        rt_.post([promise = new_task(), body = std::forward<F>(body)]() mutable { body(std::move(promise)); });
    }

    // Runs body(promise) right here, on the calling thread: for a body that
    // only starts transfers, which saves the trip through a worker. An
    // exception escaping it ends the task without a result.
    template <class F>
    void start(F&& body) {
        try {
            body(new_task());
        } catch (...) {
            // The promise is gone with the unwinding: joined as no result.
        }
    }

    // Tasks spawned and not yet joined.
    std::size_t len() const {
        std::lock_guard<std::mutex> lock(state_->mu);
        return state_->running + state_->done.size();
    }
    bool empty() const { return len() == 0; }

    // Waits for the next finished task. None when the set is empty; an
    // inner none when the task ended without a result.
    // On the runtime's I/O thread the wait drives the transfers.
    std::optional<std::optional<T>> join_next() {
        if (rt_.on_io_thread()) {
            {
                std::lock_guard<std::mutex> lock(state_->mu);
                state_->joined_on_io = true;
            }
            rt_.drive_until([state = state_.get()] { return state->ready(); });
        }
        std::unique_lock<std::mutex> lock(state_->mu);
        state_->cv.wait(lock, [&] { return !state_->done.empty() || state_->running == 0; });
        if (state_->done.empty()) return std::nullopt;
        std::optional<T> v = std::move(state_->done.front());
        state_->done.pop_front();
        return std::optional<std::optional<T>>(std::move(v));
    }

    // Stops every task: their transfers are cancelled, results that still
    // arrive are dropped, and the set is empty afterwards.
    void abort_all() {
        std::shared_ptr<CancelScope> old;
        std::deque<std::optional<T>> dropped;
        {
            std::lock_guard<std::mutex> lock(state_->mu);
            old = std::exchange(state_->scope, std::make_shared<CancelScope>());
            state_->running = 0;
            dropped.swap(state_->done);
        }
        old->cancel();
    }

private:
    Promise<T> new_task() {
        std::shared_ptr<CancelScope> generation;
        {
            std::lock_guard<std::mutex> lock(state_->mu);
            ++state_->running;
            generation = state_->scope;
        }
        auto core = std::make_shared<detail::PromiseCore<T>>();
        core->state = state_;
        core->scope = std::move(generation);
        return Promise<T>(std::move(core));
    }

    RuntimeHandle rt_;
    std::shared_ptr<detail::JoinState<T>> state_ = std::make_shared<detail::JoinState<T>>();
};

}  // namespace crawler
