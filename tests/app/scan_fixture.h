#pragma once
// An application state whose scans start no thread: the test holds what the
// crawl thread would have been given (above all the channel's sending end)
// and plays the crawl itself. The data folder is a temporary HOME.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "data_env.h"

namespace app_test {

// What scan start hands the crawl thread.
struct Launch {
    std::string url;
    std::uint64_t max_pages = 0;
    bool external = false;
    crawler::CrawlConfig config;
    crawler::StopFlag stop;
    crawler::EventSender events;
    crawler::RepaintHandle repaint;
};

class ScanFixture : public DataEnv {
protected:
    void SetUp() override {
        DataEnv::SetUp();
        app.crawl_starter = [this](crawler::CrawlJob job) {
            launch = Launch{std::move(job.start_url), job.max_pages, job.check_external_links,
                            std::move(job.config), std::move(job.stop_flag), std::move(job.events),
                            std::move(job.repaint)};
        };
    }

    // Starts a scan of url as the top bar does.
    void start(std::string url = "https://example.com/") {
        app.url_input = std::move(url);
        launch.reset();
        app.start_scan(ctx);
        ASSERT_TRUE(launch.has_value());
    }

    // The crawl sends an event (queued until the next frame's intake).
    void send(crawler::CrawlEvent e) {
        ASSERT_TRUE(launch);
        EXPECT_TRUE(launch->events.send(std::move(e)));
    }
    // The crawl thread ends: its sending end goes.
    void crawl_thread_ends() { launch->events = crawler::EventSender(); }

    // The intake of one frame.
    void frame() { app.drain_crawl_events(); }

    static crawler::CrawledPage page(std::string url, std::string title = "A title of good length here ok",
                                     std::string description = "") {
        crawler::CrawledPage p;
        p.url = std::move(url);
        p.title = std::move(title);
        p.meta_description = std::move(description);
        p.status = 200;
        p.size = 2048;
        return p;
    }
    static crawler::event::Progress closing_progress(std::uint64_t done, std::uint64_t pending,
                                                     std::uint64_t ok) {
        return crawler::event::Progress{"", done, pending, ok, 0, 0};
    }

    app::CrawlmereApp app;
    app::GuiContext ctx;
    std::optional<Launch> launch;
};

}  // namespace app_test
