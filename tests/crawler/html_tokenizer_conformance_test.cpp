// The HTML tokenizer against the html5lib tokenizer tests in
// tests/data/html5lib/tokenizer: every case, in every initial state it
// lists, must give exactly the listed tokens. Parse errors are not compared:
// the tokenizer does not report them (nothing in the program reads them).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "crawler/html/tokenizer.h"

namespace crawler::html {
namespace {

using nlohmann::json;

// The trailing slash lets file names be appended directly; ORVANE_TESTDATA_DIR is a macro supplied
// by the build, so the path is fixed at compile time.
const std::string kDir = std::string(ORVANE_TESTDATA_DIR) + "/html5lib/tokenizer/";

// Files not run, with the reason.
const std::map<std::string, std::string>& skipped_files() {
    // Built once, on the first call. A file listed here is passed over before it is opened, so its
    // cases count neither as runs nor as skipped.
    static const std::map<std::string, std::string> files = {
        {"xmlViolation.test",
         "expects the changes for coercing a DOM into an XML infoset, which are not tokenization"},
    };
    return files;
}

// Cases not met, keyed by file and description, with the reason.
const std::map<std::pair<std::string, std::string>, std::string>& skipped_cases() {
    // Empty for now. An entry must match a file name and a description exactly; matching cases are
    // counted in the summary as skipped instead of run.
    static const std::map<std::pair<std::string, std::string>, std::string> cases = {};
    return cases;
}

// Undoes the \uHHHH escapes of doubleEscaped cases. Lone surrogates become
// their three-byte form, which the tokenizer passes through like any other
// character and the expected output holds the same way.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, "\\u") == 0 && i + 6 <= s.size()) {
            char32_t c = static_cast<char32_t>(std::stoul(s.substr(i + 2, 4), nullptr, 16));
            i += 6;
            if (c >= 0xD800 && c <= 0xDBFF && s.compare(i, 2, "\\u") == 0 && i + 6 <= s.size()) {
                const auto low = static_cast<char32_t>(std::stoul(s.substr(i + 2, 4), nullptr, 16));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            // Surrogates are encoded by hand as three bytes, e.g. 0xD800 becomes ED A0 80. This
            // keeps the bytes independent of how append_utf8 treats surrogates.
            if (c >= 0xD800 && c <= 0xDFFF) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text::append_utf8(out, c);
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Unescapes strings anywhere in the expected tokens, object keys included, because StartTag
// attribute maps may hold escaped names. Numbers, booleans and null are returned unchanged.
json unescape_all(const json& j) {
    if (j.is_string()) return unescape(j.get<std::string>());
    if (j.is_array()) {
        json out = json::array();
        for (const json& e : j) out.push_back(unescape_all(e));
        return out;
    }
    if (j.is_object()) {
        json out = json::object();
        for (auto it = j.begin(); it != j.end(); ++it) out[unescape(it.key())] = unescape_all(it.value());
        return out;
    }
    return j;
}

// Preprocessing of the input stream without the UTF-8 repair, which would
// turn the lone surrogates of a few cases into U+FFFD.
std::string normalize_newlines(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// at() throws std::out_of_range for a state name not in the table, which surfaces as a test error
// rather than a silent fallback.
Tokenizer::State initial_state(const std::string& name) {
    static const std::map<std::string, Tokenizer::State> states = {
        {"Data state", Tokenizer::State::Data},
        {"PLAINTEXT state", Tokenizer::State::Plaintext},
        {"RCDATA state", Tokenizer::State::Rcdata},
        {"RAWTEXT state", Tokenizer::State::Rawtext},
        {"Script data state", Tokenizer::State::ScriptData},
        {"CDATA section state", Tokenizer::State::CdataSection},
    };
    return states.at(name);
}

// Runs the tokenizer to end of file and renders its tokens in the html5lib list format, so they
// can be compared with the expected output as JSON values. Adjacent character tokens are merged,
// because html5lib lists a run of text as a single token.
json tokens_of(const std::string& input, Tokenizer::State state, const std::string& last_start_tag) {
    StringArena arena;
    Tokenizer tokenizer(input, arena);
    tokenizer.set_state(state);
    tokenizer.set_last_start_tag(last_start_tag);
    json out = json::array();
    std::string characters;
    // Called before every non-character token and at end of file, so each run of characters
    // becomes exactly one "Character" entry.
    auto flush = [&] {
        if (!characters.empty()) out.push_back({"Character", characters});
        characters.clear();
    };
    for (;;) {
        // Each token is fully converted to JSON before next() is called again, so nothing outlives
        // the loop pass.
        const Token& t = tokenizer.next();
        if (t.type == TokenType::Characters) {
            characters += t.text;
            continue;
        }
        flush();
        auto opt = [](const std::optional<std::string_view>& v) {
            return v ? json(std::string(*v)) : json(nullptr);
        };
        switch (t.type) {
            case TokenType::StartTag: {
                json attrs = json::object();
                for (const TokenAttribute& a : t.attributes) attrs[std::string(a.name)] = std::string(a.value);
                // The self-closing flag is appended only when set, which is how html5lib writes
                // start tags.
                json tag = {"StartTag", std::string(t.name), attrs};
                if (t.self_closing) tag.push_back(true);
                out.push_back(tag);
                break;
            }
            case TokenType::EndTag:
                out.push_back({"EndTag", std::string(t.name)});
                break;
            case TokenType::Comment:
                out.push_back({"Comment", std::string(t.text)});
                break;
            case TokenType::Doctype:
                // The last field is html5lib's correctness flag, the inverse of force_quirks. A
                // doctype without a name gives null, not an empty string.
                out.push_back({"DOCTYPE", t.has_name ? json(std::string(t.name)) : json(nullptr),
                               opt(t.public_id), opt(t.system_id), !t.force_quirks});
                break;
            case TokenType::EndOfFile:
                return out;
            // Unreachable, because of the continue above; the case keeps the switch exhaustive.
            case TokenType::Characters:
                break;
        }
    }
}

// The replace handler keeps the dump from throwing on invalid UTF-8, such as the lone-surrogate
// bytes, when a failure is printed.
std::string show(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(HtmlTokenizerConformance, EveryCase) {
    int runs = 0;
    int passed = 0;
    int skipped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
        const std::string file = entry.path().filename().string();
        // Only .test files are read; other files in the directory are ignored.
        if (entry.path().extension() != ".test" || skipped_files().count(file)) continue;
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        // A malformed file makes json::parse throw, which ends the whole test.
        const json doc = json::parse(ss.str());
        for (const json& c : doc.at("tests")) {
            const std::string description = c.at("description").get<std::string>();
            if (skipped_cases().count({file, description})) {
                ++skipped;
                continue;
            }
            const bool double_escaped = c.value("doubleEscaped", false);
            std::string input = c.at("input").get<std::string>();
            json expected = c.at("output");
            if (double_escaped) {
                input = unescape(input);
                expected = unescape_all(expected);
            }
            // Applied after unescaping, so escaped CR characters are normalized too.
            input = normalize_newlines(input);
            // Adjacent character tokens of the expected list are coalesced
            // the same way as the actual ones.
            json want = json::array();
            // The expected list is merged the same way as the actual one, e.g.
            // [["Character","a"],["Character","b"]] becomes [["Character","ab"]].
            for (const json& t : expected) {
                if (t[0] == "Character" && !want.empty() && want.back()[0] == "Character")
                    want.back()[1] = want.back()[1].get<std::string>() + t[1].get<std::string>();
                else
                    want.push_back(t);
            }
            // Cases without initialStates run once, in the Data state. Each listed state counts as
            // a separate run.
            const json states = c.value("initialStates", json::array({"Data state"}));
            for (const json& state : states) {
                ++runs;
                const json got = tokens_of(input, initial_state(state.get<std::string>()),
                                           c.value("lastStartTag", std::string()));
                if (got == want) {
                    ++passed;
                    continue;
                }
                ADD_FAILURE() << file << ": " << description << " [" << state.get<std::string>()
                              << "]\n  input:    " << show(json(input)) << "\n  expected: " << show(want)
                              << "\n  got:      " << show(got);
            }
        }
    }
    // The summary is informational only. The test fails through ADD_FAILURE or when nothing ran.
    std::printf("html5lib tokenizer: %d of %d runs pass, %d cases skipped\n", passed, runs, skipped);
    // Catches a directory with no usable .test files, which would otherwise pass with zero runs.
    EXPECT_GT(runs, 0);
}

}  // namespace
}  // namespace crawler::html
