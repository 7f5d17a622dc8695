#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/site_audits.h"

namespace {

using audit::CanonicalStatus;
using audit::HealthSummary;
using audit::LengthStatus;
using audit::MetaAuditRow;
using audit::OnPageAuditRow;
using audit::SpeedUrlAuditRow;

// Rows that contribute nothing.
MetaAuditRow clean_meta() {
    MetaAuditRow m;
    m.title_status = LengthStatus::Ok;
    m.desc_status = LengthStatus::Ok;
    return m;
}
OnPageAuditRow clean_onpage() {
    OnPageAuditRow o;
    o.h1_count = 1;
    o.canonical_status = CanonicalStatus::ValidSelf;
    return o;
}
SpeedUrlAuditRow clean_speed() {
    SpeedUrlAuditRow s;
    s.hsts = true;
    return s;
}

struct Scan {
    std::uint64_t pages = 0;
    std::optional<crawler::RobotsAudit> robots;
    std::vector<crawler::BrokenLink> broken;
    std::vector<MetaAuditRow> meta;
    std::vector<OnPageAuditRow> onpage;
    std::vector<SpeedUrlAuditRow> speed;
    std::vector<images::ImageAuditIssue> images;

    // n clean pages with a row of each kind.
    explicit Scan(std::uint64_t n = 0) : pages(n) {
        meta.assign(n, clean_meta());
        onpage.assign(n, clean_onpage());
        speed.assign(n, clean_speed());
    }
    HealthSummary score() const {
        return audit::compute_health_score(pages, robots, broken, meta, onpage, speed, images);
    }
};

void expect_summary(const HealthSummary& s, std::uint64_t c, std::uint64_t w, std::uint64_t n,
                    int score) {
    EXPECT_EQ(s.critical, c);
    EXPECT_EQ(s.warnings, w);
    EXPECT_EQ(s.notices, n);
    EXPECT_EQ(s.score, score);
}

TEST(HealthScore, EmptyCases) {
    expect_summary(Scan(0).score(), 0, 0, 0, 100);
    Scan none(0);
    none.images.resize(3);  // ignored without pages and broken links
    none.robots = crawler::RobotsAudit{};
    none.robots->disallow_all = true;
    expect_summary(none.score(), 0, 0, 0, 100);

    Scan broken_only(0);
    broken_only.broken.push_back({"https://s/", "Timeout", "(Start URL)"});
    expect_summary(broken_only.score(), 1, 0, 0, 0);  // divisor 4, raw 0
    expect_summary(Scan(3).score(), 0, 0, 0, 100);
}

TEST(HealthScore, RoundingBoundaries) {
    // One notice on one page: 100 - 0.5/4*100 = 87.5 goes up to 88.
    Scan one(1);
    one.speed[0].orphan = true;
    expect_summary(one.score(), 0, 0, 1, 88);

    // Ten pages, 3 critical, 3 warnings, 4 notices: penalty 18.5, raw 53.75.
    Scan ten(10);
    for (int i = 0; i < 3; ++i) ten.onpage[i].is_http = true;
    for (int i = 0; i < 3; ++i) ten.onpage[i].thin = true;
    for (int i = 0; i < 4; ++i) ten.speed[i].dead_end = true;
    expect_summary(ten.score(), 3, 3, 4, 54);

    // 100 pages, 40 image issues: warnings capped at 25, raw 90.625.
    Scan hundred(100);
    hundred.images.resize(40);
    expect_summary(hundred.score(), 0, 25, 0, 91);

    // Three warnings on three pages: 100 - 4.5/12*100 = 62.5 goes up to 63.
    Scan half(3);
    for (int i = 0; i < 3; ++i) half.meta[i].desc_status = LengthStatus::TooLong;
    expect_summary(half.score(), 0, 3, 0, 63);

    // One warning on five pages: 92.5 goes up to 93.
    Scan five(5);
    five.meta[0].dup_desc = true;
    expect_summary(five.score(), 0, 1, 0, 93);

    // One warning on two pages: 81.25 goes down to 81.
    Scan two(2);
    two.onpage[1].h1_count = 0;
    expect_summary(two.score(), 0, 1, 0, 81);

    // Never negative.
    Scan neg(1);
    neg.onpage[0].is_http = true;
    neg.meta[0].title_status = LengthStatus::Missing;
    expect_summary(neg.score(), 2, 0, 0, 0);
}

TEST(HealthScore, CountingRules) {
    // Robots block-all adds 5 critical once, whatever the page count.
    Scan robots(50);
    robots.robots = crawler::RobotsAudit{};
    robots.robots->disallow_all = true;
    EXPECT_EQ(robots.score().critical, 5u);

    Scan s(6);
    // Missing title with a short description: critical only.
    s.meta[0].title_status = LengthStatus::Missing;
    s.meta[0].desc_status = LengthStatus::TooShort;
    s.meta[0].dup_desc = true;
    // Title present, short description: one warning.
    s.meta[1].desc_status = LengthStatus::TooShort;
    // Several meta problems on one row count once.
    s.meta[2].title_status = LengthStatus::TooLong;
    s.meta[2].dup_title = true;
    // HTTP page with mixed content: one critical.
    s.onpage[0].is_http = true;
    s.onpage[0].mixed_content_count = 3;
    s.onpage[1].mixed_content_count = 1;
    // Several on-page warnings on one row count once; every non-ValidSelf canonical counts.
    s.onpage[2].h1_count = 0;
    s.onpage[2].thin = true;
    s.onpage[3].canonical_status = CanonicalStatus::Missing;
    s.onpage[4].h1_count = 2;
    // Fields that never count.
    s.onpage[5].heading_skip = true;
    s.onpage[5].noindex = true;
    s.onpage[5].dup_content = true;
    s.onpage[5].hreflang_issues = {"x"};
    s.speed[5].slow = true;
    s.speed[5].heavy = true;
    s.speed[5].has_viewport = false;
    // Notices: one per row, however many reasons.
    s.speed[0].url_issues = {"a", "b"};
    s.speed[0].orphan = true;
    s.speed[1].hsts = false;
    s.speed[1].dead_end = true;
    s.broken.push_back({"https://s/x", "HTTP 404", "https://s/"});
    s.images.resize(2);

    const HealthSummary h = s.score();
    EXPECT_EQ(h.critical, 1u /*broken*/ + 1u /*missing title*/ + 2u /*http, mixed*/);
    EXPECT_EQ(h.warnings, 2u /*meta*/ + 3u /*onpage*/ + 2u /*images*/);
    EXPECT_EQ(h.notices, 2u);
    // penalty 16 + 10.5 + 1 = 27.5 over 24 -> negative -> 0.
    EXPECT_EQ(h.score, 0);
}

}  // namespace
