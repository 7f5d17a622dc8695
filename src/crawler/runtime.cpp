#include "crawler/runtime.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace crawler {

namespace detail {

namespace {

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
            for (std::size_t i = 0; i < workers; ++i) {
                workers_.emplace_back([this] { worker_loop(); });
            }
        } catch (const std::system_error& e) {
            stop();
            return common::fail(e.code().message());
        }
        return common::ok_status();
    }

    // Stops the I/O thread (dropping every transfer unfinished), then the
    // workers (dropping queued jobs; running ones end on their own).
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return;
            stopping_ = true;
        }
        if (multi_) curl_multi_wakeup(multi_);
        if (io_thread_.joinable()) io_thread_.join();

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
            scope->core_ = weak_from_this();
            scope->transfers_.insert(id);
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return false;
            adds_.push_back(Pending{id, std::move(t), scope});
        }
        curl_multi_wakeup(multi_);
        return true;
    }

    void cancel(std::vector<std::uint64_t> ids) {
        if (ids.empty()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return;
            cancels_.insert(cancels_.end(), ids.begin(), ids.end());
        }
        curl_multi_wakeup(multi_);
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

    static void forget(const Active& a, std::uint64_t id) {
        if (!a.scope) return;
        std::lock_guard<std::mutex> lock(a.scope->mu_);
        a.scope->transfers_.erase(id);
    }

    void io_loop() {
        std::unordered_map<std::uint64_t, Active> active;
        std::unordered_map<CURL*, std::uint64_t> by_handle;
        for (;;) {
            std::vector<Pending> adds;
            std::vector<std::uint64_t> cancels;
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (stopping_) break;
                adds.swap(adds_);
                cancels.swap(cancels_);
            }
            for (auto& p : adds) {
                CURL* easy = static_cast<CURL*>(p.transfer->easy_handle());
                if (!easy || curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                    Active a{std::move(p.transfer), std::move(p.scope)};
                    forget(a, p.id);
                    a.transfer->finished(CURLE_FAILED_INIT);
                    continue;
                }
                by_handle[easy] = p.id;
                active.emplace(p.id, Active{std::move(p.transfer), std::move(p.scope)});
            }
            for (auto id : cancels) {
                auto it = active.find(id);
                if (it == active.end()) continue;
                CURL* easy = static_cast<CURL*>(it->second.transfer->easy_handle());
                curl_multi_remove_handle(multi_, easy);
                by_handle.erase(easy);
                forget(it->second, id);
                active.erase(it);
            }

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode code = msg->data.result;
                auto h = by_handle.find(easy);
                curl_multi_remove_handle(multi_, easy);
                if (h == by_handle.end()) continue;
                const std::uint64_t id = h->second;
                by_handle.erase(h);
                auto it = active.find(id);
                if (it == active.end()) continue;
                Active done = std::move(it->second);
                active.erase(it);
                forget(done, id);
                done.transfer->finished(code);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, a] : active) {
            curl_multi_remove_handle(multi_, static_cast<CURL*>(a.transfer->easy_handle()));
            forget(a, id);
        }
        active.clear();
        std::vector<Pending> left;
        {
            std::lock_guard<std::mutex> lock(mu_);
            left.swap(adds_);
        }
    }

    void worker_loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(jobs_mu_);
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
    std::vector<std::thread> workers_;

    std::mutex mu_;
    bool stopping_ = false;
    std::uint64_t next_id_ = 0;
    std::vector<Pending> adds_;
    std::vector<std::uint64_t> cancels_;

    std::mutex jobs_mu_;
    std::condition_variable jobs_cv_;
    std::deque<std::function<void()>> jobs_;
    bool jobs_stopping_ = false;

    friend class crawler::CancelScope;
};

}  // namespace detail

void CancelScope::cancel() {
    std::vector<std::uint64_t> ids;
    std::shared_ptr<detail::RuntimeCore> core;
    {
        std::lock_guard<std::mutex> lock(mu_);
        cancelled_ = true;
        ids.assign(transfers_.begin(), transfers_.end());
        transfers_.clear();
        core = core_.lock();
    }
    if (core) core->cancel(std::move(ids));
}

bool CancelScope::cancelled() const {
    std::lock_guard<std::mutex> lock(mu_);
    return cancelled_;
}

common::Result<std::unique_ptr<Runtime>> Runtime::create(std::size_t workers) {
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    try {
        auto core = std::make_shared<detail::RuntimeCore>();
        auto started = core->start(workers);
        if (!started) return common::fail(started.error());
        return std::unique_ptr<Runtime>(new Runtime(std::move(core)));
    } catch (const std::exception& e) {
        return common::fail(e.what());
    }
}

Runtime::~Runtime() {
    if (core_) core_->stop();
}

std::size_t Runtime::worker_count() const { return core_->worker_count(); }

void Runtime::post(std::function<void()> job) const { core_->post(std::move(job)); }

bool Runtime::start_transfer(std::unique_ptr<Transfer> transfer,
                             const std::shared_ptr<CancelScope>& scope) const {
    return core_->start_transfer(std::move(transfer), scope);
}

void Runtime::sleep_for(std::chrono::milliseconds duration) {
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

bool RuntimeHandle::post(std::function<void()> job) const {
    auto core = core_.lock();
    return core && core->post(std::move(job));
}

bool RuntimeHandle::start_transfer(std::unique_ptr<Transfer> transfer,
                                   const std::shared_ptr<CancelScope>& scope) const {
    auto core = core_.lock();
    return core && core->start_transfer(std::move(transfer), scope);
}

}  // namespace crawler
