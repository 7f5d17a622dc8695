#pragma once
// Record builders shared by the site-wide audit tests.

#include <cstdint>
#include <string>
#include <utility>

#include "crawler/records.h"

namespace audit_test {

inline crawler::CrawledPage page(std::string url, std::uint16_t status = 200,
                                 bool noindex = false) {
    crawler::CrawledPage p;
    p.url = std::move(url);
    p.status = status;
    p.noindex = noindex;
    return p;
}

// A one-hop 301 from `from` to `to`.
inline crawler::RedirectLink redirect(std::string from, std::string to) {
    crawler::RedirectLink r;
    r.requested = std::move(from);
    r.final_url = std::move(to);
    r.chain = "301";
    r.hops = 1;
    return r;
}

}  // namespace audit_test
