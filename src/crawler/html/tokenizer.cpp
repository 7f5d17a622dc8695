/*
 * Turns input bytes into tokens on demand, following the HTML tokenizer's state machine. next()
 * loops over state_ and returns one token per call: text gathers in text_ and goes out as a
 * Characters token before any tag, comment or U+0000; tag names, attribute names, attribute values
 * and comments gather in buffer_ until complete. Runs of ordinary bytes are scanned in bulk with
 * find3 and skip_plain rather than one state step per byte. The returned Token is the single
 * member token_, which the next call overwrites. preprocess_input repairs CR line ends and invalid
 * UTF-8 beforehand.
 */
#include "crawler/html/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/text.h"
#include "crawler/html/entities.h"
#include "crawler/html/scan.h"

namespace crawler::html {

using namespace scan;

namespace {

void append_utf8(std::string& out, char32_t c) { text::append_utf8(out, c); }

// Numeric character reference end: the code point a reference stands for.
char32_t numeric_reference_value(std::uint32_t code) {
    static constexpr char16_t kC1[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Zero, surrogates and values past U+10FFFF become U+FFFD, 0x80 to 0x9F go through kC1, and
    // every other value passes through unchanged.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F) return kC1[code - 0x80];
    return code;
}

}  // namespace

// Returns nullopt when the input has no CR and is valid UTF-8, so the caller can keep views into
// it. Otherwise it returns a repaired copy in which CR and CRLF become LF and each invalid
// sequence becomes U+FFFD, as next_code_point decodes it.
std::optional<std::string> preprocess_input(std::string_view input) {
    const char* p = input.data();
    bool clean = input.find('\r') == std::string_view::npos;
    // Valid UTF-8, checked eight ASCII bytes at a time.
    for (std::size_t i = 0; clean && i < input.size();) {
        if (i + 8 <= input.size()) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            // All eight high bits clear means eight ASCII bytes, skipped at once; memcpy avoids an
            // unaligned load.
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(p[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = text::next_code_point(input, i);
        // A decoded U+FFFD is an error only where the input did not literally hold the bytes EF BF
        // BD.
        if (c == 0xFFFD && input.substr(start, i - start) != kReplacement) clean = false;
    }
    if (clean) return std::nullopt;
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size();) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b == '\r') {
            out.push_back('\n');
            // CRLF collapses to a single LF, and a lone CR also becomes LF.
            i += (i + 1 < input.size() && p[i + 1] == '\n') ? 2 : 1;
        } else if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else {
            // next_code_point advances i past the sequence it decodes.
            append_utf8(out, text::next_code_point(input, i));
        }
    }
    return out;
}

Tokenizer::Tokenizer(std::string_view input, StringArena& arena)
    : p_(input.data()), end_(input.data() + input.size()), arena_(arena) {}

const Token& Tokenizer::emit_text() {
    token_.type = TokenType::Characters;
    // take must leave text_ empty, or emit_eof would yield the same text again on every call.
    token_.text = text_.take(arena_);
    return token_;
}

const Token& Tokenizer::emit_eof() {
    // Pending text goes out first; the next call reaches here again and then reports end of file,
    // and every later call does the same because state_ stays EndOfFile.
    if (!text_.empty()) return emit_text();
    state_ = State::EndOfFile;
    token_.type = TokenType::EndOfFile;
    token_.text = {};
    return token_;
}

void Tokenizer::start_tag(TokenType type) {
    tag_type_ = type;
    buffer_.clear();
    token_.attributes.clear();
    token_.self_closing = false;
    // The name index is zeroed only after has_attribute_named filled it, so tags with few
    // attributes skip the fill.
    if (names_indexed_ > 0) {
        std::fill(name_slots_.begin(), name_slots_.end(), 0u);
        names_indexed_ = 0;
    }
}

const Token& Tokenizer::emit_tag() {
    state_ = State::Data;
    token_.type = tag_type_;
    // End tags are emitted without attributes even when the markup had some.
    if (tag_type_ == TokenType::EndTag) token_.attributes.clear();
    // Remembered for appropriate_end_tag_follows in RCDATA, RAWTEXT and script data.
    if (tag_type_ == TokenType::StartTag) last_start_tag_ = token_.name;
    return token_;
}

void Tokenizer::start_attribute() {
    buffer_.clear();
    drop_attribute_ = false;
}

namespace {

std::uint32_t name_hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

}  // namespace

bool Tokenizer::has_attribute_named(std::string_view name) {
    // Few attributes: a scan. Many: an open-addressing index of the names
    // (slots hold attribute positions + 1), rebuilt at twice the size when
    // half full, so a tag with a hundred thousand attributes stays linear.
    const auto& attrs = token_.attributes;
    constexpr std::size_t kLinearLimit = 16;
    if (attrs.size() < kLinearLimit) {
        for (const TokenAttribute& a : attrs)
            if (a.name == name) return true;
        return false;
    }
    // Grows the index so it stays at most half full counting one more name: 16 attributes need 34
    // slots, so the first table gets 64. Reassigning the slots resets names_indexed_, so every
    // name is inserted again.
    if (name_slots_.size() < 2 * (attrs.size() + 1)) {
        name_slots_.assign(std::max<std::size_t>(64, name_slots_.size() * 2), 0u);
        while (name_slots_.size() < 2 * (attrs.size() + 1)) name_slots_.resize(name_slots_.size() * 2, 0u);
        names_indexed_ = 0;
    }
    const std::size_t mask = name_slots_.size() - 1;
    auto slot_of = [&](std::string_view n) {
        std::size_t i = name_hash(n) & mask;
        while (name_slots_[i] != 0 && attrs[name_slots_[i] - 1].name != n) i = (i + 1) & mask;
        return i;
    };
    // Only the attributes added since the last call are indexed; names_indexed_ carries over
    // between calls within one tag.
    for (; names_indexed_ < attrs.size(); ++names_indexed_)
        name_slots_[slot_of(attrs[names_indexed_].name)] = static_cast<std::uint32_t>(names_indexed_ + 1);
    return name_slots_[slot_of(name)] != 0;
}

void Tokenizer::finish_attribute_name() {
    // A name the tag already has is dropped with its value.
    drop_attribute_ = has_attribute_named(buffer_.view());
    if (drop_attribute_) {
        buffer_.clear();
        return;
    }
    // The value starts empty and finish_attribute_value fills it through back(), so no other
    // attribute may be pushed in between; an attribute without a value keeps it empty.
    token_.attributes.push_back({buffer_.take(arena_), {}});
}

void Tokenizer::finish_attribute_value() {
    if (drop_attribute_) {
        buffer_.clear();
        return;
    }
    token_.attributes.back().value = buffer_.take(arena_);
}

void Tokenizer::start_doctype() {
    token_.has_name = false;
    token_.name = {};
    // The identifiers are reset to absent, which is not the same as an empty identifier.
    token_.public_id.reset();
    token_.system_id.reset();
    token_.force_quirks = false;
    buffer_.clear();
}

const Token& Tokenizer::emit_doctype() {
    token_.type = TokenType::Doctype;
    return token_;
}

const Token& Tokenizer::emit_comment() {
    token_.type = TokenType::Comment;
    token_.text = buffer_.take(arena_);
    return token_;
}

// Called with p_ just past '&'. Writes to `out` either the decoded text or the raw input it could
// not decode, and leaves p_ after what it consumed, so the calling state rereads everything else.
void Tokenizer::consume_character_reference(TextBuffer& out, bool in_attribute) {
    const char* amp = p_ - 1;
    if (at_end()) {
        out.add_input(amp, p_);
        return;
    }
    if (is_alnum(*p_)) {
        // Named character reference state. No match leaves '&' as text and
        // the letters to the return state (the ambiguous ampersand state
        // emits them unchanged).
        constexpr std::ptrdiff_t kLongestName = 40;
        const char* q = p_;
        while (q < end_ && q - p_ < kLongestName && is_alnum(*q)) ++q;
        const bool semicolon = q < end_ && *q == ';';
        const ReferenceMatch m =
            match_named_reference(std::string_view(p_, static_cast<std::size_t>(q - p_)), semicolon);
        if (m.length == 0) {
            out.add_input(amp, p_);
            return;
        }
        const char* after = p_ + m.length;
        // In an attribute, a match without ';' that is followed by '=' or an alphanumeric stays
        // literal, so href="?a=1&copy=2" keeps "&copy".
        if (in_attribute && !m.semicolon && after < end_ && (*after == '=' || is_alnum(*after))) {
            // For historical reasons the text stays as written.
            out.add_input(amp, after);
        } else {
            out.add(m.value);
        }
        p_ = after;
        return;
    }
    if (*p_ != '#') {
        out.add_input(amp, p_);
        return;
    }
    // Numeric character reference state.
    const char* q = p_ + 1;
    bool hex = false;
    if (q < end_ && (*q == 'x' || *q == 'X')) {
        // "&#x" without a hex digit after it stays as text, and p_ moves past the x.
        if (q + 1 >= end_ || !has(q[1], kHex)) {
            // Hexadecimal character reference start state, anything else.
            out.add_input(amp, q + 1);
            p_ = q + 1;
            return;
        }
        hex = true;
        ++q;
    } else if (q >= end_ || !(*q >= '0' && *q <= '9')) {
        // Decimal character reference start state, anything else.
        out.add_input(amp, q);
        p_ = q;
        return;
    }
    std::uint32_t code = 0;
    // Every digit is consumed even after the value saturates, so &#99999999999; is one reference
    // that yields U+FFFD rather than an overflow.
    for (; q < end_; ++q) {
        const char c = *q;
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && has(c, kHex)) {
            digit = static_cast<std::uint32_t>(lower(c) - 'a' + 10);
        } else {
            break;
        }
        // Saturate: any value past U+10FFFF ends the same way.
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
    }
    // A missing ';' is tolerated: "&#65x" yields "A" and leaves "x" as text.
    if (q < end_ && *q == ';') ++q;
    p_ = q;
    std::string utf8;
    append_utf8(utf8, numeric_reference_value(code));
    out.add(utf8);
}

bool Tokenizer::appropriate_end_tag_follows() const {
    // p_ at '<': "</" then the last start tag's name, in ASCII letters of any
    // case, then white space, '/' or '>'.
    const std::size_t n = last_start_tag_.size();
    // n is 0 before any start tag. n + 3 bytes must remain for "</", the name and a terminator:
    // after <title>, "</title>" needs 8.
    if (n == 0 || static_cast<std::size_t>(end_ - p_) < n + 3 || p_[1] != '/') return false;
    const char* q = p_ + 2;
    for (std::size_t i = 0; i < n; ++i)
        if (!is_alpha(q[i]) || lower(q[i]) != last_start_tag_[i]) return false;
    const char c = q[n];
    return is_ws(c) || c == '/' || c == '>';
}

const Token& Tokenizer::next() {
    // Loops until some state returns a token; text_, buffer_ and state_ carry over across passes
    // and calls.
    for (;;) {
        switch (state_) {
            case State::Data: {
                // One bulk scan to the next byte that needs a decision; the run before it joins
                // text_ unchanged.
                const char* stop = find3(p_, end_, '<', '&', '\0');
                text_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) return emit_eof();
                if (*p_ == '<') {
                    if (!text_.empty()) return emit_text();
                    ++p_;
                    state_ = State::TagOpen;
                } else if (*p_ == '&') {
                    ++p_;
                    // The reference's result joins the same text run, so "a&amp;b" yields a single
                    // Characters token.
                    consume_character_reference(text_, false);
                } else {
                    // U+0000 goes to the tree builder alone.
                    if (!text_.empty()) return emit_text();
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    return emit_text();
                }
                break;
            }
            case State::Rcdata:
            case State::Rawtext:
            case State::ScriptData: {
                const bool rcdata = state_ == State::Rcdata;
                // '&' is ordinary in RAWTEXT and script data, so the third byte searched for
                // repeats '\0' there.
                const char* stop = find3(p_, end_, '<', '\0', rcdata ? '&' : '\0');
                text_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) return emit_eof();
                if (*p_ == '&') {
                    ++p_;
                    consume_character_reference(text_, false);
                } else if (*p_ == '\0') {
                    text_.add(kReplacement);
                    ++p_;
                } else if (appropriate_end_tag_follows()) {
                    if (!text_.empty()) return emit_text();
                    start_tag(TokenType::EndTag);
                    // p_ skips "</" and TagName reads the name; emit_tag returns the tokenizer to
                    // Data.
                    p_ += 2;
                    state_ = State::TagName;
                } else if (state_ == State::ScriptData && end_ - p_ >= 2 && p_[1] == '!') {
                    // Script data less-than sign state: "<!" may open an
                    // escaped section.
                    text_.add_input(p_, p_ + 2);
                    p_ += 2;
                    state_ = State::ScriptDataEscapeStart;
                } else {
                    // A '<' that starts nothing stays text.
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                }
                break;
            }
            case State::Plaintext: {
                // Only U+0000 stops the scan, since in PLAINTEXT the rest of the input is all
                // text.
                const char* stop = find3(p_, end_, '\0', '\0', '\0');
                text_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) return emit_eof();
                text_.add(kReplacement);
                ++p_;
                break;
            }
            case State::CdataSection: {
                const char* stop = find3(p_, end_, ']', '\0', '\0');
                text_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) return emit_eof();
                if (*p_ == '\0') {
                    if (!text_.empty()) return emit_text();
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    return emit_text();
                }
                // CDATA section bracket and end states.
                if (end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') {
                    p_ += 3;
                    state_ = State::Data;
                } else {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                }
                break;
            }
            case State::TagOpen: {
                if (at_end()) {
                    // A '<' at end of input is text.
                    text_.add_input(p_ - 1, p_);
                    state_ = State::Data;
                    break;
                }
                const char c = *p_;
                if (c == '!') {
                    ++p_;
                    state_ = State::MarkupDeclarationOpen;
                } else if (c == '/') {
                    ++p_;
                    state_ = State::EndTagOpen;
                } else if (is_alpha(c)) {
                    // p_ stays on the letter, so TagName reads it as part of the name.
                    start_tag(TokenType::StartTag);
                    state_ = State::TagName;
                } else if (c == '?') {
                    buffer_.clear();
                    // p_ is left on the '?' for the bogus comment state.
                    state_ = State::BogusComment;
                } else {
                    text_.add_input(p_ - 1, p_);
                    state_ = State::Data;
                }
                break;
            }
            case State::EndTagOpen: {
                if (at_end()) {
                    // "</" at end of input is emitted as text.
                    text_.add_input(p_ - 2, p_);
                    state_ = State::Data;
                    break;
                }
                const char c = *p_;
                if (is_alpha(c)) {
                    start_tag(TokenType::EndTag);
                    state_ = State::TagName;
                } else if (c == '>') {
                    // "</>" produces no token at all.
                    ++p_;
                    state_ = State::Data;
                } else {
                    buffer_.clear();
                    state_ = State::BogusComment;
                }
                break;
            }
            case State::TagName: {
                // Upper-case letters are stop bytes in kTagNameStop, so each one is lowered singly
                // while lower-case names scan in one run.
                const char* stop = skip_plain(p_, end_, kTagNameStop);
                buffer_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) {
                    // End of input inside a tag: the unfinished tag is never emitted, and the next
                    // pass reports end of file.
                    state_ = State::EndOfFile;
                    break;
                }
                const char c = *p_;
                if (is_upper(c)) {
                    buffer_.add(lower(c));
                    ++p_;
                    break;
                }
                if (c == '\0') {
                    buffer_.add(kReplacement);
                    ++p_;
                    break;
                }
                // The name is complete: intern it.
                const std::string_view name = buffer_.view();
                token_.tag = lookup_tag(name);
                // Known names use the static spelling; other names are taken from buffer_ into the
                // arena.
                token_.name = token_.tag != Tag::Unknown ? static_name(id(token_.tag)) : buffer_.take(arena_);
                buffer_.clear();
                // Steps past the terminator; BeforeAttributeName then skips any further white
                // space.
                ++p_;
                if (c == '>') return emit_tag();
                state_ = c == '/' ? State::SelfClosingStartTag : State::BeforeAttributeName;
                break;
            }
            case State::ScriptDataEscapeStart:
            case State::ScriptDataEscapeStartDash: {
                if (!at_end() && *p_ == '-') {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    state_ = state_ == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash
                                                                    : State::ScriptDataEscapedDashDash;
                } else {
                    state_ = State::ScriptData;
                }
                break;
            }
            case State::ScriptDataEscaped:
            case State::ScriptDataEscapedDash:
            case State::ScriptDataEscapedDashDash:
            case State::ScriptDataDoubleEscaped:
            case State::ScriptDataDoubleEscapedDash:
            case State::ScriptDataDoubleEscapedDashDash: {
                // Relies on the State enum placing the double-escaped states after the
                // single-escaped ones.
                const bool dbl = state_ >= State::ScriptDataDoubleEscaped;
                const State plain = dbl ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
                // Only the plain state scans in bulk; the dash states look at one byte at a time.
                if (state_ == plain) {
                    const char* stop = find3(p_, end_, '-', '<', '\0');
                    text_.add_input(p_, stop);
                    p_ = stop;
                }
                if (at_end()) return emit_eof();
                const char c = *p_;
                if (c == '-') {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    if (state_ == plain)
                        state_ = dbl ? State::ScriptDataDoubleEscapedDash : State::ScriptDataEscapedDash;
                    else
                        state_ = dbl ? State::ScriptDataDoubleEscapedDashDash : State::ScriptDataEscapedDashDash;
                } else if (c == '<') {
                    // In double-escaped text the '<' is consumed here; in escaped text it stays at
                    // p_ for appropriate_end_tag_follows.
                    if (dbl) {
                        text_.add_input(p_, p_ + 1);
                        ++p_;
                        state_ = State::ScriptDataDoubleEscapedLessThanSign;
                    } else {
                        state_ = State::ScriptDataEscapedLessThanSign;
                    }
                } else if (c == '>' && (state_ == State::ScriptDataEscapedDashDash ||
                                        state_ == State::ScriptDataDoubleEscapedDashDash)) {
                    // "-->" leaves the escaped section and returns to ordinary script data.
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    state_ = State::ScriptData;
                } else if (c == '\0') {
                    text_.add(kReplacement);
                    ++p_;
                    state_ = plain;
                } else {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    state_ = plain;
                }
                break;
            }
            case State::ScriptDataEscapedLessThanSign: {
                // p_ at '<'.
                if (appropriate_end_tag_follows()) {
                    if (!text_.empty()) return emit_text();
                    start_tag(TokenType::EndTag);
                    p_ += 2;
                    state_ = State::TagName;
                    break;
                }
                text_.add_input(p_, p_ + 1);
                ++p_;
                // p_ is now past the '<'; a letter may begin a "script" that enters the double
                // escape.
                state_ = (!at_end() && is_alpha(*p_)) ? State::ScriptDataDoubleEscapeStart
                                                       : State::ScriptDataEscaped;
                break;
            }
            case State::ScriptDataDoubleEscapeStart:
            case State::ScriptDataDoubleEscapeEnd: {
                // A run of letters; "script" followed by white space, '/' or
                // '>' toggles the double escape.
                const bool start = state_ == State::ScriptDataDoubleEscapeStart;
                const State stay = start ? State::ScriptDataEscaped : State::ScriptDataDoubleEscaped;
                const State toggle = start ? State::ScriptDataDoubleEscaped : State::ScriptDataEscaped;
                const char* q = p_;
                while (q < end_ && is_alpha(*q)) ++q;
                // Only exactly six letters that match "script" in any case count, so "scripts"
                // does not toggle.
                const bool script = q - p_ == 6 && starts_with_ci(p_, q, "SCRIPT");
                text_.add_input(p_, q);
                p_ = q;
                if (!at_end() && (is_ws(*p_) || *p_ == '/' || *p_ == '>')) {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    state_ = script ? toggle : stay;
                } else {
                    // Without a terminator after the letters, as at end of input, they stay text
                    // and the state does not toggle.
                    state_ = stay;
                }
                break;
            }
            case State::ScriptDataDoubleEscapedLessThanSign: {
                if (!at_end() && *p_ == '/') {
                    text_.add_input(p_, p_ + 1);
                    ++p_;
                    state_ = State::ScriptDataDoubleEscapeEnd;
                } else {
                    state_ = State::ScriptDataDoubleEscaped;
                }
                break;
            }
            case State::BeforeAttributeName: {
                while (!at_end() && is_ws(*p_)) ++p_;
                if (at_end() || *p_ == '/' || *p_ == '>') {
                    state_ = State::AfterAttributeName;
                    break;
                }
                start_attribute();
                // An '=' that begins a name is part of the name, so <a =x> has an attribute named
                // "=x".
                if (*p_ == '=') {
                    buffer_.add_input(p_, p_ + 1);
                    ++p_;
                }
                state_ = State::AttributeName;
                break;
            }
            case State::AttributeName: {
                const char* stop = skip_plain(p_, end_, kAttrNameStop);
                buffer_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) {
                    finish_attribute_name();
                    state_ = State::AfterAttributeName;
                    break;
                }
                const char c = *p_;
                if (is_upper(c)) {
                    buffer_.add(lower(c));
                    ++p_;
                } else if (c == '\0') {
                    buffer_.add(kReplacement);
                    ++p_;
                } else if (c == '=') {
                    finish_attribute_name();
                    ++p_;
                    state_ = State::BeforeAttributeValue;
                } else {
                    finish_attribute_name();
                    state_ = State::AfterAttributeName;
                }
                break;
            }
            case State::AfterAttributeName: {
                while (!at_end() && is_ws(*p_)) ++p_;
                if (at_end()) {
                    state_ = State::EndOfFile;
                    break;
                }
                const char c = *p_;
                if (c == '/') {
                    ++p_;
                    state_ = State::SelfClosingStartTag;
                } else if (c == '=') {
                    // An '=' after white space still gives the name its value, as in <a b =c>.
                    ++p_;
                    state_ = State::BeforeAttributeValue;
                } else if (c == '>') {
                    ++p_;
                    return emit_tag();
                } else {
                    // Another name after white space starts a new attribute, and the previous one
                    // keeps an empty value.
                    start_attribute();
                    state_ = State::AttributeName;
                }
                break;
            }
            case State::BeforeAttributeValue: {
                while (!at_end() && is_ws(*p_)) ++p_;
                if (!at_end() && *p_ == '"') {
                    ++p_;
                    state_ = State::AttributeValueDoubleQuoted;
                } else if (!at_end() && *p_ == '\'') {
                    ++p_;
                    state_ = State::AttributeValueSingleQuoted;
                } else if (!at_end() && *p_ == '>') {
                    // <a b=> ends the tag with an empty value for b.
                    finish_attribute_value();
                    ++p_;
                    return emit_tag();
                } else {
                    // p_ is not advanced, so the unquoted state reads the value from here.
                    state_ = State::AttributeValueUnquoted;
                }
                break;
            }
            case State::AttributeValueDoubleQuoted:
            case State::AttributeValueSingleQuoted: {
                const char quote = state_ == State::AttributeValueDoubleQuoted ? '"' : '\'';
                const char* stop = find3(p_, end_, quote, '&', '\0');
                buffer_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) {
                    state_ = State::EndOfFile;
                    break;
                }
                // p_ moves past the stop byte before it is examined.
                const char c = *p_++;
                if (c == quote) {
                    finish_attribute_value();
                    state_ = State::AfterAttributeValueQuoted;
                } else if (c == '&') {
                    consume_character_reference(buffer_, true);
                } else {
                    // Only U+0000 remains here, and it becomes U+FFFD in the value.
                    buffer_.add(kReplacement);
                }
                break;
            }
            case State::AttributeValueUnquoted: {
                const char* stop = skip_plain(p_, end_, kUnquotedStop);
                buffer_.add_input(p_, stop);
                p_ = stop;
                if (at_end()) {
                    state_ = State::EndOfFile;
                    break;
                }
                const char c = *p_++;
                if (c == '&') {
                    consume_character_reference(buffer_, true);
                } else if (c == '\0') {
                    buffer_.add(kReplacement);
                } else if (c == '>') {
                    finish_attribute_value();
                    return emit_tag();
                } else {
                    // White space ends an unquoted value, and more attributes may follow.
                    finish_attribute_value();
                    state_ = State::BeforeAttributeName;
                }
                break;
            }
            case State::AfterAttributeValueQuoted: {
                if (at_end()) {
                    state_ = State::EndOfFile;
                    break;
                }
                const char c = *p_;
                if (is_ws(c)) {
                    ++p_;
                    state_ = State::BeforeAttributeName;
                } else if (c == '/') {
                    ++p_;
                    state_ = State::SelfClosingStartTag;
                } else if (c == '>') {
                    ++p_;
                    return emit_tag();
                } else {
                    // A missing space is tolerated: in <a b='1'c>, c starts a new attribute.
                    state_ = State::BeforeAttributeName;
                }
                break;
            }
            case State::SelfClosingStartTag: {
                if (at_end()) {
                    state_ = State::EndOfFile;
                    break;
                }
                if (*p_ == '>') {
                    ++p_;
                    token_.self_closing = true;
                    return emit_tag();
                }
                // A '/' not followed by '>' is ignored, and attribute parsing continues from the
                // next byte.
                state_ = State::BeforeAttributeName;
                break;
            }
            case State::EndOfFile:
                return emit_eof();
            default:
                // Comments, DOCTYPEs and markup declarations.
                if (const Token* t = markup_state()) return *t;
                break;
        }
    }
}

}  // namespace crawler::html
