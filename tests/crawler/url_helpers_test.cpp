#include "crawler/url_helpers.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crawler/url.h"

namespace {

using crawler::Url;

Url url(std::string_view text) {
    auto r = Url::parse(text);
    EXPECT_TRUE(r.ok()) << text << ": " << (r.ok() ? "" : r.error());
    return r.ok() ? std::move(r).value() : Url::parse("http://invalid.test/").value();
}

// ---- normalize_start_url ----

struct StartCase {
    const char* typed;
    const char* result;  // the URL, or the error text
    bool ok;
};

TEST(NormalizeStartUrl, TypedAddresses) {
    const StartCase cases[] = {
        {"", "Please enter a website URL.", false},
        {" \t\n", "Please enter a website URL.", false},
        {"\xC2\xA0\xE3\x80\x80", "Please enter a website URL.", false},  // Unicode white space only
        {"example.com/blog#top", "https://example.com/blog", true},
        {"  Example.COM/Path?q=1#frag \xE2\x80\x83", "https://example.com/Path?q=1", true},
        {"http://example.com", "http://example.com/", true},
        // Scheme words in capitals are still the scheme.
        {"HTTPS://Example.com", "https://example.com/", true},
        {"Http://user:pw@Example.com:8080/a#b", "http://user:pw@example.com:8080/a", true},
        {"example.com:abc", "Invalid URL: invalid port number", false},
        {"example.com:65536", "Invalid URL: invalid port number", false},
        {"http://", "Invalid URL: empty host", false},
        {"https://exa mple.com", "Invalid URL: invalid domain character", false},
        {"https://[::1", "Invalid URL: invalid IPv6 address", false},
        {"https://999.1.1.1/", "Invalid URL: invalid IPv4 address", false},
        {"https://ex\xEF\xBF\xBD" "ample.com/", "Invalid URL: invalid international domain name", false},
        {"https://b\xC3\xBC" "cher.de", "https://xn--bcher-kva.de/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = crawler::normalize_start_url(c.typed);
        ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r.value().str() : r.error());
        EXPECT_EQ(r.ok() ? r.value().str() : r.error(), c.result);
    }
}

// ---- clean_url ----

TEST(CleanUrl, DropsFragmentAndFillsEmptyPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.com/p?q=1", "https://a.com/p?q=1"},
        {"https://a.com/p#section", "https://a.com/p"},
        {"https://a.com#", "https://a.com/"},
        {"foo://host#x", "foo://host/"},  // a path only a non-special URL can leave empty
    };
    for (const auto& [in, out] : cases) {
        const Url u = crawler::clean_url(url(in));
        EXPECT_EQ(u.str(), out);
        EXPECT_FALSE(u.fragment()) << in;
    }
}

// ---- same_site ----

TEST(SameSite, HostsAfterOneLeadingWww) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"https://www.example.com/a", "https://example.com/b", true},
        {"http://example.com/", "https://example.com:8443/x?y", true},
        {"https://blog.example.com/", "https://example.com/", false},
        {"https://www.www.example.com/", "https://www.example.com/", false},  // only one "www." goes
        {"https://www.www.example.com/", "https://www.example.com.evil.test/", false},
        {"foo://WWW.Example.COM/", "https://example.com/", false},  // "WWW." is not "www."
        {"foo://www.Example.COM/", "https://example.com/", true},   // case-insensitive rest
        {"mailto:someone@example.com", "https://example.com/", false},
        {"https://example.com/", "data:text/plain,example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(crawler::same_site(url(c.a), url(c.b)), c.same);
        EXPECT_EQ(crawler::same_site(url(c.b), url(c.a)), c.same);
    }
}

// ---- is_non_html_asset ----

TEST(IsNonHtmlAsset, LastExtensionOfThePath) {
    const std::pair<const char*, bool> cases[] = {
        {"https://a.com/files/Report.PDF", true},
        {"https://a.com/icon.svg?v=2", true},
        {"https://a.com/sitemap.xml", true},
        {"https://a.com/fonts/x.woff2", true},
        {"https://a.com/app.MJS#x", true},
        {"https://a.com/page.html", false},
        {"https://a.com/docs/", false},
        {"https://a.com/backup.tar.gz", false},
        {"https://a.com/img?file=a.png", false},  // the query is not the path
        {"https://a.com/png", false},
        {"foo://host", false},  // empty path
    };
    for (const auto& [in, asset] : cases) {
        EXPECT_EQ(crawler::is_non_html_asset(url(in)), asset) << in;
    }
}

// ---- should_exclude_url ----

TEST(ShouldExcludeUrl, TrimmedCaseInsensitivePatterns) {
    const std::vector<std::string> defaults = {"?replytocom=", "/wp-json/", "?s="};
    EXPECT_TRUE(crawler::should_exclude_url("https://a.com/p?replytocom=5", defaults));
    EXPECT_TRUE(crawler::should_exclude_url("https://a.com/WP-JSON/wp/v2", defaults));
    EXPECT_FALSE(crawler::should_exclude_url("https://a.com/search?q=1", defaults));

    EXPECT_TRUE(crawler::should_exclude_url("https://a.com/Tag/News", {"  /TAG/ "}));
    EXPECT_TRUE(crawler::should_exclude_url("https://a.com/tag/x", {"\xC2\xA0/tag/\xE3\x80\x80"}));
    EXPECT_TRUE(crawler::should_exclude_url("https://SHOP.a.com/", {"shop."}));  // host too
    EXPECT_FALSE(crawler::should_exclude_url("https://a.com/", {"", "   ", "\xE2\x80\x83"}));
    EXPECT_FALSE(crawler::should_exclude_url("https://a.com/", {}));
    // Only ASCII letters fold.
    EXPECT_FALSE(crawler::should_exclude_url("https://a.com/%C3%89", {"%c3%a9"}));
    EXPECT_TRUE(crawler::should_exclude_url("https://a.com/%C3%89", {"%c3%89"}));
}

// ---- url_key ----

TEST(UrlKey, TrailingSlashesAndAsciiCase) {
    EXPECT_EQ(crawler::url_key("https://Example.com/Path///"), "https://example.com/path");
    EXPECT_EQ(crawler::url_key("https://example.com/"), crawler::url_key("HTTPS://EXAMPLE.COM"));
    EXPECT_EQ(crawler::url_key("https://a.com/?q=A/"), "https://a.com/?q=a");
    EXPECT_EQ(crawler::url_key(" https://a.com/ "), " https://a.com/ ");  // no trimming
    EXPECT_EQ(crawler::url_key("https://a.com/\xC3\x89/"), "https://a.com/\xC3\x89");
    EXPECT_EQ(crawler::url_key("///"), "");
}

// ---- The parser's accessors and edits ----

TEST(Url, ComponentsOfAnAbsoluteUrl) {
    const Url u = url("  HTTPS://user:pa ss@Example.COM:8443/a/./b/../x/%2E%2e/d?x=1&y=\xC3\xA9'#frag ment\t");
    EXPECT_EQ(u.str(), "https://user:pa%20ss@example.com:8443/a/d?x=1&y=%C3%A9%27#frag%20ment");
    EXPECT_EQ(u.scheme(), "https");
    EXPECT_TRUE(u.is_http());
    EXPECT_TRUE(u.is_special());
    EXPECT_EQ(u.username(), "user");
    EXPECT_EQ(u.password(), "pa%20ss");
    EXPECT_EQ(u.host(), "example.com");
    EXPECT_EQ(u.port(), 8443);
    EXPECT_EQ(u.path(), "/a/d");
    EXPECT_EQ(u.query(), "x=1&y=%C3%A9%27");
    EXPECT_EQ(u.fragment(), "frag%20ment");

    const Url plain = url("http://[0:0::1]:80");
    EXPECT_EQ(plain.str(), "http://[::1]/");
    EXPECT_EQ(plain.host(), "[::1]");
    EXPECT_FALSE(plain.port());
    EXPECT_EQ(plain.path(), "/");
    EXPECT_FALSE(plain.query());
    EXPECT_FALSE(plain.fragment());
    EXPECT_EQ(plain.username(), "");
    EXPECT_EQ(plain.password(), "");

    EXPECT_EQ(url("http://0x7f.1/").host(), "127.0.0.1");
    EXPECT_EQ(url("http://%C3%A9.com/").host(), "xn--9ca.com");
    EXPECT_EQ(url("https://a.com/?").query(), "");
    EXPECT_EQ(url("https://a.com/#").fragment(), "");
}

TEST(Url, ReferencesAgainstABase) {
    const Url base = url("https://example.com/dir/page?q#f");
    const std::pair<const char*, const char*> cases[] = {
        {"../up", "https://example.com/up"},
        {"sub/x.html", "https://example.com/dir/sub/x.html"},
        {"?n", "https://example.com/dir/page?n"},
        {"#g", "https://example.com/dir/page?q#g"},
        {"", "https://example.com/dir/page?q"},
        {"//cdn.example.net/x", "https://cdn.example.net/x"},
        {"\\\\other\\p", "https://other/p"},
        {"/%2e%2E/x", "https://example.com/x"},
        {"https:rel", "https://example.com/dir/rel"},
        {"http:rel", "http://rel/"},
        {" \t/a\nb ", "https://example.com/ab"},
    };
    for (const auto& [ref, want] : cases) {
        const auto r = Url::parse(ref, base);
        ASSERT_TRUE(r.ok()) << ref << ": " << r.error();
        EXPECT_EQ(r.value().str(), want) << ref;
    }
}

TEST(Url, FailureDescriptions) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://", "empty host"},
        {"http://user@/x", "empty host"},
        {"https://:443/", "empty host"},
        {"http://a<b/", "invalid domain character"},
        {"http://exa%zzmple.com/", "invalid domain character"},
        {"http://ho%00st/", "invalid domain character"},
        {"http://1.2.3.4.5/", "invalid IPv4 address"},
        {"http://0x100000000/", "invalid IPv4 address"},
        {"http://[1::2::3]/", "invalid IPv6 address"},
        {"http://[::1/", "invalid IPv6 address"},
        {"http://a.com:99999/", "invalid port number"},
        {"http://a.com:8o/", "invalid port number"},
        {"http://%C3%28.com/", "invalid international domain name"},  // not UTF-8
        {"http://a\xE2\x80\x8D" "b.com/", "invalid international domain name"},  // lone joiner
        {"/path", "relative URL without a base"},
        {"", "relative URL without a base"},
    };
    for (const auto& [in, message] : cases) {
        const auto r = Url::parse(in);
        ASSERT_FALSE(r.ok()) << in << " -> " << r.value().str();
        EXPECT_EQ(r.error(), message) << in;
    }
    const auto r = Url::parse("page", url("mailto:someone@example.com"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "relative URL with a cannot-be-a-base base");
}

TEST(Url, InternationalDomainsWithHyphensAndSymbols) {
    // Hyphens at the ends or in third and fourth place are allowed in
    // Unicode labels, and so are symbols that only IDNA2008 refuses.
    const std::pair<const char*, const char*> cases[] = {
        {"http://-\xC3\xA9.com/", "xn----bga.com"},
        {"http://\xC3\xA9-.com/", "xn----9fa.com"},
        {"http://ab--\xC3\xA9.com/", "xn--ab---epa.com"},
        {"http://a-\xC3\xA9.com/", "xn--a--cja.com"},
        {"http://-\xCC\x81x.com/", "xn---x-8tb.com"},  // "-" then a mark: no leading mark
        {"http://\xE2\x98\x83.net/", "xn--n3h.net"},
        {"http://fa\xC3\x9F.de/", "xn--fa-hia.de"},  // non-transitional: sharp s kept
        {"http://\xE1\xBA\x9E.com/", "xn--zca.com"},  // capital sharp s maps to it
        {"http://EXAMPLE\xE3\x80\x82" "com/", "example.com"},  // ideographic full stop
    };
    for (const auto& [in, host] : cases) {
        const auto r = Url::parse(in);
        ASSERT_TRUE(r.ok()) << in << ": " << r.error();
        EXPECT_EQ(r.value().host(), host) << in;
    }
    // The checks libidn2 keeps still apply behind the workarounds.
    EXPECT_FALSE(Url::parse("http://\xD8\xA8-.com/").ok());      // right-to-left label ending in "-"
    EXPECT_FALSE(Url::parse("http://\xCC\x81-a.com/").ok());     // a label may not start with a mark
    EXPECT_FALSE(Url::parse("http://a\xE2\x80\x8D--.com/").ok());  // joiner without virama
}

TEST(Url, OtherSchemesAreRecognisedAsNotHttp) {
    const Url base = url("https://example.com/dir/");
    const struct {
        const char* input;
        const char* scheme;
        const char* href;
    } cases[] = {
        {"mailto:Someone@Example.com?subject=Hi", "mailto", "mailto:Someone@Example.com?subject=Hi"},
        {"JavaScript:void(0)", "javascript", "javascript:void(0)"},
        {"data:text/plain,a b#x", "data", "data:text/plain,a b#x"},
        {"tel:+1-555-0100", "tel", "tel:+1-555-0100"},
        {"ftp://files.example.com/a", "ftp", "ftp://files.example.com/a"},
        {"file:///etc/hosts", "file", "file:///etc/hosts"},
        {"sms:+15550100", "sms", "sms:+15550100"},
    };
    for (const auto& c : cases) {
        const auto r = Url::parse(c.input, base);
        ASSERT_TRUE(r.ok()) << c.input << ": " << r.error();
        EXPECT_FALSE(r.value().is_http()) << c.input;
        EXPECT_EQ(r.value().scheme(), c.scheme);
        EXPECT_EQ(r.value().str(), c.href);
    }
    EXPECT_FALSE(url("mailto:a@b.com").host());
    EXPECT_EQ(url("mailto:a@b.com").path(), "a@b.com");
    EXPECT_EQ(url("file:///etc/hosts").host(), "");
    EXPECT_TRUE(url("HTTP://A.COM").is_http());
}

TEST(Url, FragmentQueryAndPathEdits) {
    Url u = url("https://x.com/old/path?q=1#frag");
    u.clear_fragment();
    EXPECT_EQ(u.str(), "https://x.com/old/path?q=1");
    EXPECT_FALSE(u.fragment());
    u.clear_fragment();  // nothing left to clear
    EXPECT_EQ(u.str(), "https://x.com/old/path?q=1");

    u.set_fragment("a b<c>");
    EXPECT_EQ(u.str(), "https://x.com/old/path?q=1#a%20b%3Cc%3E");
    EXPECT_EQ(u.fragment(), "a%20b%3Cc%3E");

    // "?" and "#" given to set_path belong to the path.
    u.set_path("new dir/../p?d#e");
    EXPECT_EQ(u.str(), "https://x.com/p%3Fd%23e?q=1#a%20b%3Cc%3E");
    EXPECT_EQ(u.path(), "/p%3Fd%23e");
    EXPECT_EQ(u.query(), "q=1");
    EXPECT_EQ(u.fragment(), "a%20b%3Cc%3E");

    u.set_path("");
    EXPECT_EQ(u.path(), "/");
    u.set_path("\\a\\b");
    EXPECT_EQ(u.path(), "/a/b");

    u.clear_query();
    EXPECT_EQ(u.str(), "https://x.com/a/b#a%20b%3Cc%3E");
    EXPECT_EQ(u.fragment(), "a%20b%3Cc%3E");
    EXPECT_FALSE(u.query());

    Url mail = url("mailto:a@b.com");
    mail.set_path("/other");
    EXPECT_EQ(mail.str(), "mailto:a@b.com");

    // A host-less path that starts with "//" keeps "/." so it cannot turn
    // into an authority, and loses it again when no longer needed.
    Url odd = url("web+demo:/a?q");
    odd.set_path("//x");
    EXPECT_EQ(odd.str(), "web+demo:/.//x?q");
    EXPECT_EQ(odd.path(), "//x");
    EXPECT_EQ(url(odd.str()), odd);
    odd.set_path("/y");
    EXPECT_EQ(odd.str(), "web+demo:/y?q");
}

// Random references against a few bases: whatever parses must serialise to
// a text that parses back to itself, and the accessors must rebuild it.
TEST(Url, SerialisationRoundTripsOnRandomInput) {
    const char* bases[] = {"https://user:pw@example.com:8080/a/b/c?q#f", "http://[::1]/x/", "file:///C:/dir/f",
                           "foo://host/p/q", "foo:/p/q", "mailto:x@y"};
    const std::vector<std::string> pieces = {"/", "\\", "//", "..", ".", "%2e", "%2E%2e", "?", "#", "@", ":",
                                             "[", "]", "::", "a", "B", "1", "0x", "255", "\xC3\xA9", "%41",
                                             " ", "\t", "http:", "https:", "file:", "foo:", "C|", "xn--",
                                             "-", "\xE2\x98\x83", "%zz", "www."};
    std::mt19937 rng(12345);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k) input += pieces[rng() % pieces.size()];
        const Url base = url(bases[rng() % std::size(bases)]);
        const auto r = Url::parse(input, base);
        if (!r.ok()) continue;
        ++parsed;
        const Url& u = r.value();
        const auto again = Url::parse(u.str());
        ASSERT_TRUE(again.ok()) << input << " -> " << u.str() << ": " << again.error();
        ASSERT_EQ(again.value().str(), u.str()) << input;

        std::string rebuilt = std::string(u.scheme()) + ":";
        if (u.host()) {
            rebuilt += "//";
            if (!u.username().empty() || !u.password().empty()) {
                rebuilt += std::string(u.username());
                if (!u.password().empty()) rebuilt += ":" + std::string(u.password());
                rebuilt += "@";
            }
            rebuilt += std::string(*u.host());
            if (u.port()) rebuilt += ":" + std::to_string(*u.port());
        } else if (u.path().substr(0, 2) == "//") {
            rebuilt += "/.";
        }
        rebuilt += std::string(u.path());
        if (u.query()) rebuilt += "?" + std::string(*u.query());
        if (u.fragment()) rebuilt += "#" + std::string(*u.fragment());
        ASSERT_EQ(rebuilt, u.str()) << input;
    }
    EXPECT_GT(parsed, 10000);
}

TEST(Url, HostileInputStaysBounded) {
    // Long dot-segment chains and huge inputs parse without blowing up.
    std::string deep = "https://a.com/";
    for (int i = 0; i < 100000; ++i) deep += "../";
    EXPECT_EQ(url(deep).str(), "https://a.com/");

    std::string big = "https://a.com/" + std::string(1 << 20, 'x') + "?" + std::string(1 << 20, '"');
    const Url u = url(big);
    EXPECT_EQ(u.path().size(), (1u << 20) + 1);
    EXPECT_EQ(u.query()->size(), 3u << 20);

    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_TRUE(Url::parse("https://a.com/" + all).ok());
    EXPECT_FALSE(Url::parse("https://a" + all + ".com/").ok());
    EXPECT_FALSE(Url::parse("https://" + std::string(100000, '[')).ok());
}

}  // namespace
