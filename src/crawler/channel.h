#pragma once
// What a crawl and the GUI share: the event channel, the stop flag and the
// repaint handle. The channel is unbounded and never blocks the sender; the
// GUI drains it without blocking. Once the receiving end is gone, sends fail
// and the crawl treats that as a stop. Once every sending end is gone (the
// crawl thread has ended), the receiver can tell: nothing more will come.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "crawler/records.h"

namespace crawler {

class EventQueue {
public:
    // False (event dropped) when the receiver has been closed.
    bool push(CrawlEvent ev) {
        std::lock_guard<std::mutex> lock(mu_);
        if (closed_) return false;
        q_.push_back(std::move(ev));
        return true;
    }
    // Everything queued so far, in order.
    std::vector<CrawlEvent> drain() {
        std::vector<CrawlEvent> taken;
        std::lock_guard<std::mutex> lock(mu_);
        taken.swap(q_);
        return taken;
    }
    void close() {
        std::lock_guard<std::mutex> lock(mu_);
        closed_ = true;
        q_.clear();
    }
    bool closed() const {
        std::lock_guard<std::mutex> lock(mu_);
        return closed_;
    }
    // Sending ends alive; kept by EventSender.
    void add_sender() {
        std::lock_guard<std::mutex> lock(mu_);
        ++senders_;
    }
    void drop_sender() {
        std::lock_guard<std::mutex> lock(mu_);
        --senders_;
    }
    bool senders_gone() const {
        std::lock_guard<std::mutex> lock(mu_);
        return senders_ == 0;
    }

private:
    mutable std::mutex mu_;
    std::vector<CrawlEvent> q_;
    bool closed_ = false;
    std::size_t senders_ = 0;
};

// Sending end, owned by the crawl; copies count as further senders.
class EventSender {
public:
    EventSender() = default;
    explicit EventSender(std::shared_ptr<EventQueue> q) : q_(std::move(q)) {
        if (q_) q_->add_sender();
    }
    EventSender(const EventSender& o) : q_(o.q_) {
        if (q_) q_->add_sender();
    }
    EventSender(EventSender&& o) noexcept : q_(std::move(o.q_)) {}
    EventSender& operator=(EventSender o) noexcept {
        q_.swap(o.q_);
        return *this;
    }
    ~EventSender() {
        if (q_) q_->drop_sender();
    }
    bool send(CrawlEvent ev) const { return q_ && q_->push(std::move(ev)); }
    bool receiver_closed() const { return !q_ || q_->closed(); }

private:
    std::shared_ptr<EventQueue> q_;
};

// Receiving end, owned by the GUI; dropping it closes the channel.
class EventReceiver {
public:
    EventReceiver() = default;
    explicit EventReceiver(std::shared_ptr<EventQueue> q) : q_(std::move(q)) {}
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;
    EventReceiver(EventReceiver&& o) noexcept : q_(std::move(o.q_)) {}
    EventReceiver& operator=(EventReceiver&& o) noexcept {
        if (this != &o) {
            close();
            q_ = std::move(o.q_);
        }
        return *this;
    }
    ~EventReceiver() { close(); }

    std::vector<CrawlEvent> try_drain() { return q_ ? q_->drain() : std::vector<CrawlEvent>{}; }
    bool valid() const { return q_ != nullptr; }
    // Every sending end is gone: what the queue holds now is all there will
    // be. Read it before a drain to know that drain was the last.
    bool senders_gone() const { return !q_ || q_->senders_gone(); }
    void close() {
        if (q_) q_->close();
        q_.reset();
    }

private:
    std::shared_ptr<EventQueue> q_;
};

inline std::pair<EventSender, EventReceiver> make_event_channel() {
    auto q = std::make_shared<EventQueue>();
    return {EventSender(q), EventReceiver(q)};
}

using StopFlag = std::shared_ptr<std::atomic<bool>>;
inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

// Asks the GUI thread for a new frame; thread-safe, and a no-op once the
// window is gone (the GUI side guarantees that).
using RepaintHandle = std::function<void()>;

}  // namespace crawler
