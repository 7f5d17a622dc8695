// The event channel between a crawl and the GUI: order, draining, a
// receiving end that goes away (closed, dropped, or replaced by a new scan's),
// and sending ends that all go away (the crawl thread ended).

#include "crawler/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crawler {
namespace {

std::vector<std::string> messages(const std::vector<CrawlEvent>& events) {
    std::vector<std::string> out;
    for (const CrawlEvent& e : events) {
        const auto* error = std::get_if<event::Error>(&e);
        out.push_back(error ? error->message : "(other event)");
    }
    return out;
}

TEST(EventChannel, DrainsInOrderAndOnlyOnce) {
    auto [sender, receiver] = make_event_channel();
    EXPECT_TRUE(receiver.try_drain().empty());
    EXPECT_TRUE(sender.send(event::Error{"a"}));
    EXPECT_TRUE(sender.send(event::Finished{3, false}));
    EXPECT_TRUE(sender.send(event::Error{"b"}));
    EXPECT_EQ(messages(receiver.try_drain()), (std::vector<std::string>{"a", "(other event)", "b"}));
    EXPECT_TRUE(receiver.try_drain().empty());
    EXPECT_TRUE(sender.send(event::Error{"c"}));
    EXPECT_EQ(messages(receiver.try_drain()), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(sender.receiver_closed());
}

TEST(EventChannel, AGoneReceiverRefusesEvents) {
    {
        auto [sender, receiver] = make_event_channel();
        sender.send(event::Error{"queued"});
        receiver.close();
        EXPECT_FALSE(receiver.valid());
        EXPECT_TRUE(receiver.try_drain().empty());
        EXPECT_TRUE(sender.receiver_closed());
        EXPECT_FALSE(sender.send(event::Error{"late"}));
    }
    {
        auto [sender, receiver] = make_event_channel();
        { const EventReceiver dropped = std::move(receiver); }
        EXPECT_TRUE(sender.receiver_closed());
        EXPECT_FALSE(sender.send(event::Error{"late"}));
    }
    // A new scan's channel replaces the old one: the old crawl sees its
    // receiver closed, the new one keeps working.
    auto [old_sender, receiver] = make_event_channel();
    auto [new_sender, new_receiver] = make_event_channel();
    receiver = std::move(new_receiver);
    EXPECT_TRUE(old_sender.receiver_closed());
    EXPECT_FALSE(old_sender.send(event::Error{"old"}));
    EXPECT_TRUE(new_sender.send(event::Error{"new"}));
    EXPECT_EQ(messages(receiver.try_drain()), (std::vector<std::string>{"new"}));

    EXPECT_TRUE(EventSender().receiver_closed());
    EXPECT_FALSE(EventSender().send(event::Error{"nowhere"}));
}

TEST(EventChannel, TellsWhenTheLastSenderIsGone) {
    auto [sender, receiver] = make_event_channel();
    EXPECT_FALSE(receiver.senders_gone());
    {
        EventSender copy = sender;  // the crawl thread keeps copies
        EventSender moved = std::move(sender);
        EXPECT_FALSE(receiver.senders_gone());
        copy.send(event::Error{"last words"});
        sender = std::move(moved);
    }
    EXPECT_FALSE(receiver.senders_gone());
    sender = EventSender();
    EXPECT_TRUE(receiver.senders_gone());
    // What was sent before stays to be drained.
    EXPECT_EQ(messages(receiver.try_drain()), (std::vector<std::string>{"last words"}));
    EXPECT_TRUE(EventReceiver().senders_gone());
}

}  // namespace
}  // namespace crawler
