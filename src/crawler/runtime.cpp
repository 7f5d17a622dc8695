/*
 * Implements the runtime around one RuntimeCore, owned by Runtime and reached weakly by
 * RuntimeHandle and CancelScope. Other threads queue transfer starts and cancels under `mu_` and
 * call curl_multi_wakeup; the I/O thread takes both queues in step(), adds or removes easy
 * handles, performs and calls finished() for each completed transfer. A run() body is parked in
 * `hosted_` and executed by io_loop on the I/O thread, where its waits go through drive_until,
 * which calls step() itself. Workers take jobs from a separate deque under `jobs_mu_`; stop() ends
 * the I/O thread first, then the workers.
 */
#include "crawler/runtime.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace crawler {

namespace detail {

namespace {

// curl_global_init must run before any curl handle is made; call_once keeps concurrent creates
// from running it twice.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

class RuntimeCore : public std::enable_shared_from_this<RuntimeCore> {
public:
    ~RuntimeCore() {
        if (multi_) curl_multi_cleanup(multi_);
    }

    common::Status start(std::size_t workers) {
        init_curl_once();
        multi_ = curl_multi_init();
        if (!multi_) return common::fail("could not create the network multiplexer");
        try {
            io_thread_ = std::thread([this] { io_loop(); });
            // Recorded for on_io_thread; io_loop resets it when it ends.
            io_id_.store(io_thread_.get_id());
            for (std::size_t i = 0; i < workers; ++i) {
                workers_.emplace_back([this] { worker_loop(); });
            }
        } catch (const std::system_error& e) {
            // Joins the threads already started, since destroying a joinable std::thread
            // terminates the process and this core is dropped without a Runtime.
            stop();
            return common::fail(e.code().message());
        }
        return common::ok_status();
    }

    bool on_io_thread() const { return io_id_.load() == std::this_thread::get_id(); }

    // Stops the I/O thread (dropping every transfer unfinished), then the
    // workers (dropping queued jobs; running ones end on their own).
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return;
            stopping_ = true;
        }
        // Breaks curl_multi_poll so the I/O thread sees stopping_ at once rather than after up to
        // kIdlePollMs.
        if (multi_) curl_multi_wakeup(multi_);
        if (io_thread_.joinable()) io_thread_.join();

        // Queued jobs are destroyed outside jobs_mu_: destroying a job runs its captures'
        // destructors, which may call back into the runtime.
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard<std::mutex> lock(jobs_mu_);
            jobs_stopping_ = true;
            dropped.swap(jobs_);
        }
        jobs_cv_.notify_all();
        dropped.clear();
        for (auto& w : workers_) {
            if (w.joinable()) w.join();
        }
        // Jobs posted by running jobs before they saw the stop.
        std::lock_guard<std::mutex> lock(jobs_mu_);
        // Destroyed after the lock guard is released, as locals end in reverse order.
        dropped.swap(jobs_);
    }

    std::size_t worker_count() const { return workers_.size(); }

    bool post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(jobs_mu_);
            if (jobs_stopping_) return false;
            jobs_.push_back(std::move(job));
        }
        jobs_cv_.notify_one();
        return true;
    }

    void run(std::function<void()> body) {
        // Inline on the I/O thread: parking the body in hosted_ would wait for the very thread
        // that is waiting.
        if (on_io_thread()) return body();
        auto ended = std::make_shared<std::promise<void>>();
        std::future<void> result = ended->get_future();
        {
            // `body` is captured by reference; run does not return before the future is ready, so
            // body outlives any run of the job.
            std::function<void()> job = [&body, ended = std::move(ended)] {
                try {
                    body();
                    ended->set_value();
                } catch (...) {
                    ended->set_exception(std::current_exception());
                }
            };
            std::lock_guard<std::mutex> lock(mu_);
            // Refused once stopping: the job goes unrun and the wait below
            // ends with a broken promise.
            if (!stopping_) hosted_ = std::move(job);
        }
        // Breaks curl_multi_poll so io_loop takes hosted_ on its next round.
        curl_multi_wakeup(multi_);
        result.get();
    }

    // Finished work for a wait on the I/O thread. One wake-up stands for all
    // that come before the I/O thread looks again: the rest cost no call.
    void wake() {
        // exchange returns the previous flag, so only the first wake after drive_until clears it
        // calls curl_multi_wakeup: ten join results in one round cost one wake-up.
        if (!wake_pending_.exchange(true, std::memory_order_acq_rel)) curl_multi_wakeup(multi_);
    }

    // Drives the transfers until `done` holds or the time is up; returns
    // false once the runtime stops.
    bool drive_until(const std::function<bool()>& done,
                     std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
        for (;;) {
            // A step first, even when `done` already holds: transfers just
            // started go out now rather than after the caller's next round.
            if (!step()) return false;
            // Cleared before the look: what finishes after it wakes again.
            wake_pending_.store(false, std::memory_order_release);
            if (done()) return true;
            int timeout_ms = kIdlePollMs;
            if (deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                                                std::chrono::steady_clock::now());
                // A deadline already passed counts as reached, so the caller's time is never
                // exceeded by another wait.
                if (left.count() <= 0) return true;
                // The wait is capped at kIdlePollMs: 250 ms left waits 250 ms, 5 s left waits 1000
                // ms; ceil keeps 0.4 ms left from becoming a zero wait.
                timeout_ms = static_cast<int>(std::min<std::int64_t>(left.count(), kIdlePollMs));
            }
            // Skipped when starts or cancels are queued, so the next step takes them without
            // waiting.
            if (!has_queued()) curl_multi_poll(multi_, nullptr, 0, timeout_ms, nullptr);
        }
    }

    // The scope's lock and mu_ are taken one after the other, never together, as in
    // CancelScope::cancel and forget; stopping_ is checked again because stop can begin in
    // between.
    bool start_transfer(std::unique_ptr<Transfer> t, const std::shared_ptr<CancelScope>& scope) {
        std::uint64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return false;
            id = ++next_id_;
        }
        if (scope) {
            std::lock_guard<std::mutex> lock(scope->mu_);
            if (scope->cancelled_) return false;
            // A weak back-pointer: cancel() reaches this core without keeping it alive.
            scope->core_ = weak_from_this();
            scope->transfers_.insert(id);
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return false;
            adds_.push_back(Pending{id, std::move(t), scope});
        }
        // The I/O thread itself looks at its queues before it waits.
        if (!on_io_thread()) curl_multi_wakeup(multi_);
        return true;
    }

    void cancel(std::vector<std::uint64_t> ids) {
        // Ids already finished or never added are skipped by step.
        if (ids.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return;
            cancels_.insert(cancels_.end(), ids.begin(), ids.end());
        }
        if (!on_io_thread()) curl_multi_wakeup(multi_);
    }

private:
    struct Pending {
        std::uint64_t id;
        std::unique_ptr<Transfer> transfer;
        std::shared_ptr<CancelScope> scope;
    };
    struct Active {
        std::unique_ptr<Transfer> transfer;
        std::shared_ptr<CancelScope> scope;
    };

    // Keeps a scope's id set to transfers still in flight, so a later cancel() queues no ids for
    // transfers that are gone.
    static void forget(const Active& a, std::uint64_t id) {
        if (!a.scope) return;
        std::lock_guard<std::mutex> lock(a.scope->mu_);
        a.scope->transfers_.erase(id);
    }

    // Upper bound of one curl_multi_poll wait; wake-ups end it sooner.
    static constexpr int kIdlePollMs = 1000;

    bool has_queued() {
        std::lock_guard<std::mutex> lock(mu_);
        return !adds_.empty() || !cancels_.empty();
    }

    // One round on the I/O thread: takes the queued starts and cancels,
    // moves every transfer on and runs the completions. False once stopping.
    bool step() {
        std::vector<Pending> adds;
        std::vector<std::uint64_t> cancels;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return false;
            adds.swap(adds_);
            cancels.swap(cancels_);
        }
        // Starts are applied before cancels and both before the perform, so a transfer cancelled
        // in the round it was queued is added and removed without running.
        for (auto& p : adds) {
            CURL* easy = static_cast<CURL*>(p.transfer->easy_handle());
            // Finished at once with CURLE_FAILED_INIT, so the task owning it still completes.
            if (!easy || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                Active a{std::move(p.transfer), std::move(p.scope)};
                forget(a, p.id);
                a.transfer->finished(CURLE_FAILED_INIT);
                continue;
            }
            by_handle_[easy] = p.id;
            active_.emplace(p.id, Active{std::move(p.transfer), std::move(p.scope)});
        }
        for (auto id : cancels) {
            auto it = active_.find(id);
            if (it == active_.end()) continue;
            CURL* easy = static_cast<CURL*>(it->second.transfer->easy_handle());
            // A cancelled transfer is removed and destroyed with the erase, without finished().
            curl_multi_remove_handle(multi_, easy);
            by_handle_.erase(easy);
            forget(it->second, id);
            active_.erase(it);
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto h = by_handle_.find(easy);
            // Removed before the lookup, so a handle missing from by_handle_ still leaves the
            // multi handle.
            curl_multi_remove_handle(multi_, easy);
            if (h == by_handle_.end()) continue;
            const std::uint64_t id = h->second;
            by_handle_.erase(h);
            auto it = active_.find(id);
            if (it == active_.end()) continue;
            // The entry leaves active_ and its scope before finished() runs, so a cancel made from
            // inside finished() finds nothing to remove.
            Active done = std::move(it->second);
            active_.erase(it);
            forget(done, id);
            done.transfer->finished(code);
        }
        return true;
    }

    void io_loop() {
        // Named for profilers and debuggers.
        pthread_setname_np(pthread_self(), "crawl-io");
        for (;;) {
            std::function<void()> hosted;
            {
                std::lock_guard<std::mutex> lock(mu_);
                // Checked before each round, so a stop ends the loop between hosted bodies.
                if (stopping_) break;
                hosted = std::exchange(hosted_, nullptr);
            }
            if (hosted) {
                hosted();
                // Goes back to check stopping_ and hosted_ before stepping the transfers.
                continue;
            }
            if (!step()) break;
            if (!has_queued()) curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
        }
        // Transfers still in flight leave the multi handle and their scopes; clearing active_
        // destroys them without finished().
        for (auto& [id, a] : active_) {
            curl_multi_remove_handle(multi_, static_cast<CURL*>(a.transfer->easy_handle()));
            forget(a, id);
        }
        active_.clear();
        by_handle_.clear();
        io_id_.store(std::thread::id());
        // Queued starts and a waiting hosted body are taken under mu_ and destroyed after it is
        // released; the body's promise then breaks, so a waiting run() throws std::future_error.
        std::vector<Pending> left;
        std::function<void()> hosted;
        {
            std::lock_guard<std::mutex> lock(mu_);
            left.swap(adds_);
            hosted.swap(hosted_);
        }
    }

    void worker_loop() {
        pthread_setname_np(pthread_self(), "crawl-worker");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(jobs_mu_);
                // Wakes for a job or a stop; once stopping, no job is taken even if some are
                // queued.
                jobs_cv_.wait(lock, [&] { return jobs_stopping_ || !jobs_.empty(); });
                if (jobs_stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                job();
            } catch (...) {
                // Swallowed on purpose: see Runtime::post.
            }
        }
    }

    CURLM* multi_ = nullptr;
    std::thread io_thread_;
    std::atomic<std::thread::id> io_id_{};
    std::atomic<bool> wake_pending_{false};
    // Transfers in the multi handle; touched by the I/O thread alone.
    std::unordered_map<std::uint64_t, Active> active_;
    std::unordered_map<CURL*, std::uint64_t> by_handle_;
    std::vector<std::thread> workers_;

    std::mutex mu_;
    bool stopping_ = false;
    std::uint64_t next_id_ = 0;
    std::vector<Pending> adds_;
    std::vector<std::uint64_t> cancels_;
    std::function<void()> hosted_;  // Runtime::run's body, waiting for the I/O thread

    std::mutex jobs_mu_;
    std::condition_variable jobs_cv_;
    std::deque<std::function<void()>> jobs_;
    bool jobs_stopping_ = false;

    friend class crawler::CancelScope;
};

}  // namespace detail

// Marks the scope and takes its ids under the scope's lock, then queues them with the core after
// releasing it, never holding both mutexes.
void CancelScope::cancel() {
    std::vector<std::uint64_t> ids;
    std::shared_ptr<detail::RuntimeCore> core;
    {
        std::lock_guard<std::mutex> lock(mu_);
        cancelled_ = true;
        ids.assign(transfers_.begin(), transfers_.end());
        transfers_.clear();
        // Empty when the scope never started a transfer or the core is gone; then nothing is in
        // flight to stop.
        core = core_.lock();
    }
    if (core) core->cancel(std::move(ids));
}

bool CancelScope::cancelled() const {
    std::lock_guard<std::mutex> lock(mu_);
    return cancelled_;
}

std::size_t usable_cpu_count() {
    // The affinity mask, not the machine: taskset and containers narrow it.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        // CPU_COUNT counts the set bits: a process limited to CPUs 0 to 3 of 16 gets 4.
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<std::size_t>(n);
    }
    // A mask wider than cpu_set_t (over 1024 CPUs) or no answer at all.
    return std::max(1u, std::thread::hardware_concurrency());
}

common::Result<std::unique_ptr<Runtime>> Runtime::create(std::size_t workers) {
    if (workers == 0) workers = usable_cpu_count();
    try {
        auto core = std::make_shared<detail::RuntimeCore>();
        auto started = core->start(workers);
        if (!started) return common::fail(started.error());
        // new rather than make_unique, because the constructor is private.
        return std::unique_ptr<Runtime>(new Runtime(std::move(core)));
    } catch (const std::exception& e) {
        return common::fail(e.what());
    }
}

Runtime::~Runtime() {
    // The threads end here rather than in ~RuntimeCore, since weak handles that lock the core can
    // keep it alive past the Runtime.
    if (core_) core_->stop();
}

std::size_t Runtime::worker_count() const { return core_->worker_count(); }

void Runtime::run(std::function<void()> body) const { core_->run(std::move(body)); }

// The refusal is dropped here; RuntimeHandle::post returns it.
void Runtime::post(std::function<void()> job) const { core_->post(std::move(job)); }

bool Runtime::start_transfer(std::unique_ptr<Transfer> transfer,
                             const std::shared_ptr<CancelScope>& scope) const {
    return core_->start_transfer(std::move(transfer), scope);
}

void Runtime::sleep_for(std::chrono::milliseconds duration) const {
    if (duration.count() <= 0) return;
    // Off the I/O thread a plain sleep suffices, since the I/O thread keeps the transfers moving.
    if (!core_->on_io_thread()) return std::this_thread::sleep_for(duration);
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // On the I/O thread a plain sleep would stall every transfer, so the wait drives them until
    // the deadline.
    core_->drive_until([deadline] { return std::chrono::steady_clock::now() >= deadline; }, deadline);
}

bool RuntimeHandle::post(std::function<void()> job) const {
    auto core = core_.lock();
    // False when the runtime is gone or has begun stopping.
    return core && core->post(std::move(job));
}

bool RuntimeHandle::start_transfer(std::unique_ptr<Transfer> transfer,
                                   const std::shared_ptr<CancelScope>& scope) const {
    auto core = core_.lock();
    return core && core->start_transfer(std::move(transfer), scope);
}

bool RuntimeHandle::on_io_thread() const {
    auto core = core_.lock();
    return core && core->on_io_thread();
}

void RuntimeHandle::drive_until(const std::function<bool()>& done) const {
    // No deadline: returns once done holds or the runtime stops, and at once when the runtime is
    // gone.
    if (auto core = core_.lock()) core->drive_until(done);
}

void RuntimeHandle::wake() const {
    if (auto core = core_.lock()) core->wake();
}

}  // namespace crawler
