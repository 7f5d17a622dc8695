/*
 * Reads robots.txt text line by line into a RobotsAudit and fetches that file with the discovery
 * client. The line callback shares two flags between lines. `applies` records whether the current
 * group names "*" or googlebot. `in_rules` records whether a rule has been seen since the last
 * User-agent line. Sitemap lines are collected whatever the group state.
 */
#include "crawler/robots.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"

namespace crawler {

namespace {

// Keeps first-occurrence order; the linear search makes each add cost the length of the list.
void add_unique(std::vector<std::string>& list, std::string_view value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
}

// Calls f(line) for every line; LF, CR LF and a lone CR each end one.
template <class F>
void for_each_line(std::string_view s, F&& f) {
    std::size_t start = 0;
    // `<=` also visits a final empty piece: for "a\n" (size 2), start becomes 2, find gives npos
    // and f("") is called; the parser ignores empty lines.
    while (start <= s.size()) {
        const std::size_t end = s.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            f(s.substr(start));
            return;
        }
        f(s.substr(start, end - start));
        start = end + 1;
        // A CR followed directly by LF is one break, so "a\r\nb" gives a and b, not a, empty, b.
        if (s[end] == '\r' && start < s.size() && s[start] == '\n') ++start;
    }
}

}  // namespace

RobotsAudit parse_robots_txt(std::string_view content) {
    RobotsAudit audit;
    audit.content.assign(content);

    std::string_view body = content;
    // The byte-order mark is removed from the parsed view only; `content` keeps the bytes as
    // received.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);

    // A group is one or more User-agent lines and the rules after them; the
    // next User-agent line after a rule starts a new group. Lines that are
    // neither (Sitemap, Crawl-delay, unknown fields) do not end a group.
    bool applies = false;
    bool in_rules = false;
    std::string key;
    for_each_line(body, [&](std::string_view line) {
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        line = text::trim_view(line);
        if (line.empty()) return;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;
        key.assign(text::trim_view(line.substr(0, colon)));
        text::ascii_lower_in_place(key);
        const std::string_view value = text::trim_view(line.substr(colon + 1));

        if (key == "user-agent") {
            // Only a User-agent line after a rule resets the group; consecutive User-agent lines
            // accumulate, so one matching agent among "bingbot", "googlebot" makes the whole run
            // apply.
            if (in_rules) {
                applies = false;
                in_rules = false;
            }
            if (value == "*" || text::iequals_ascii(value, "googlebot")) applies = true;
        } else if (key == "disallow" || key == "allow") {
            in_rules = true;
            // An empty Disallow or Allow still closes the User-agent run but adds no rule.
            if (!applies || value.empty()) return;
            if (key == "disallow") {
                if (value == "/") audit.disallow_all = true;
                add_unique(audit.disallow_rules, value);
            } else {
                add_unique(audit.allow_rules, value);
            }
        } else if (key == "sitemap") {
            audit.has_sitemap_directive = true;
            if (!value.empty()) add_unique(audit.sitemaps, value);
        }
    });
    return audit;
}

RobotsAudit check_robots_txt(const Url& base, const HttpClient& discovery) {
    auto target = Url::parse("/robots.txt", base);
    if (!target) return RobotsAudit{};
    HttpResult result = discovery.get_blocking(target.value().str(), BodyRule::if_success(kMaxRobotsBodyBytes));
    if (!result.ok()) return RobotsAudit{};
    HttpResponse& response = result.response();
    if (response.status < 200 || response.status > 299) return RobotsAudit{};
    RobotsAudit audit;
    if (response.body && !response.body_error) audit = parse_robots_txt(*response.body);
    audit.found = true;
    return audit;
}

}  // namespace crawler
