// The tokenizer states of markup declarations, comments and DOCTYPEs (the
// rest are in tokenizer.cpp).

#include "crawler/html/tokenizer.h"

#include <cstring>

#include "crawler/html/scan.h"

namespace crawler::html {

using namespace scan;

// One step of the state machine in one of these states: the token when one is
// ready, otherwise null (the caller goes on in the new state).
const Token* Tokenizer::markup_state() {
    switch (state_) {
        case State::BogusComment: {
            // The run up to the first '>' or NUL goes into the comment text in one copy. find3
            // returns end_ when none of the characters is found, which the at_end() test below
            // relies on.
            const char* stop = find3(p_, end_, '>', '\0', '\0');
            buffer_.add_input(p_, stop);
            p_ = stop;
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            // A NUL becomes kReplacement and the state stays BogusComment, so the next call goes
            // on scanning from the following character.
            if (*p_ == '\0') {
                buffer_.add(kReplacement);
                ++p_;
                break;
            }
            ++p_;
            state_ = State::Data;
            return &emit_comment();
        }
        case State::MarkupDeclarationOpen: {
            buffer_.clear();
            // The length check keeps p_[1] inside the input. A lone "<!-" at the end of the input
            // falls through to a bogus comment.
            if (end_ - p_ >= 2 && p_[0] == '-' && p_[1] == '-') {
                p_ += 2;
                state_ = State::CommentStart;
            } else if (starts_with_ci(p_, end_, "DOCTYPE")) {
                p_ += 7;
                state_ = State::Doctype;
            } else if (end_ - p_ >= 7 && std::memcmp(p_, "[CDATA[", 7) == 0) {
                // foreign_ tells whether the adjusted current node is outside the HTML namespace.
                // Only there does CDATA open a section. Otherwise the seven characters start a
                // bogus comment's text, so "<![CDATA[x]]>" becomes the comment "[CDATA[x]]".
                if (foreign_) {
                    p_ += 7;
                    state_ = State::CdataSection;
                } else {
                    buffer_.add_input(p_, p_ + 7);
                    p_ += 7;
                    state_ = State::BogusComment;
                }
            } else {
                // Nothing is consumed, so the bogus comment's text starts right after "<!". For
                // example, "<!x>" gives the comment "x". The buffer was cleared above, so no
                // earlier text leaks in.
                state_ = State::BogusComment;
            }
            break;
        }
        case State::CommentStart: {
            // "<!-->" reaches the '>' branch and gives an empty comment.
            if (!at_end() && *p_ == '-') {
                ++p_;
                state_ = State::CommentStartDash;
            } else if (!at_end() && *p_ == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_comment();
            } else {
                // Nothing is consumed here; the Comment state reads the same character again, and
                // at end of input it emits the comment.
                state_ = State::Comment;
            }
            break;
        }
        case State::CommentStartDash: {
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            if (*p_ == '-') {
                ++p_;
                state_ = State::CommentEnd;
            } else if (*p_ == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_comment();
            } else {
                // The '-' before p_ was consumed on entry to this state but not yet stored. It
                // goes back into the text, and the current character is read again in Comment. So
                // "<!---a-->" gives "-a".
                buffer_.add_input(p_ - 1, p_);
                state_ = State::Comment;
            }
            break;
        }
        case State::Comment: {
            // The bulk copy stops only at characters that need attention: '-', '<' or NUL.
            const char* stop = find3(p_, end_, '-', '<', '\0');
            buffer_.add_input(p_, stop);
            p_ = stop;
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            const char c = *p_++;
            if (c == '<') {
                // The '<' goes into the text at once. The following states only watch for a nested
                // "<!--" and add '!' themselves.
                buffer_.add_input(p_ - 1, p_);
                state_ = State::CommentLessThanSign;
            } else if (c == '-') {
                // The dash is held back. CommentEndDash either adds it back or treats it as the
                // start of "--".
                state_ = State::CommentEndDash;
            } else {
                buffer_.add(kReplacement);
            }
            break;
        }
        case State::CommentLessThanSign: {
            // The '!' joins the text. Each further '<' joins too, and the state stays put, so
            // "<<<!" is followed correctly.
            if (!at_end() && *p_ == '!') {
                buffer_.add_input(p_, p_ + 1);
                ++p_;
                state_ = State::CommentLessThanSignBang;
            } else if (!at_end() && *p_ == '<') {
                buffer_.add_input(p_, p_ + 1);
                ++p_;
            } else {
                // No consumption: Comment reads this character again.
                state_ = State::Comment;
            }
            break;
        }
        case State::CommentLessThanSignBang: {
            // This dash is not stored. If no second dash follows, the state CommentEndDash
            // restores it through p_ - 1.
            if (!at_end() && *p_ == '-') {
                ++p_;
                state_ = State::CommentLessThanSignBangDash;
            } else {
                state_ = State::Comment;
            }
            break;
        }
        case State::CommentLessThanSignBangDash: {
            if (!at_end() && *p_ == '-') {
                ++p_;
                state_ = State::CommentLessThanSignBangDashDash;
            } else {
                // CommentEndDash expects the character before p_ to be the '-' just consumed. That
                // holds here.
                state_ = State::CommentEndDash;
            }
            break;
        }
        // This state is reached after a nested "<!--"; the two characters before p_ are "--",
        // which is what CommentEnd relies on.
        case State::CommentLessThanSignBangDashDash:
            // '>', end of file and a nested-comment error all go on in
            // the comment end state.
            state_ = State::CommentEnd;
            break;
        case State::CommentEndDash: {
            // At end of input the pending dash is dropped: "<!--a-" gives the comment "a".
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            if (*p_ == '-') {
                ++p_;
                state_ = State::CommentEnd;
            } else {
                // The dash before p_ is added back and the current character is read again. So
                // "a-b" stays "a-b" in the text.
                buffer_.add_input(p_ - 1, p_);
                state_ = State::Comment;
            }
            break;
        }
        case State::CommentEnd: {
            // The two characters before p_ are "--".
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            const char c = *p_;
            if (c == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_comment();
            }
            if (c == '!') {
                ++p_;
                state_ = State::CommentEndBang;
            } else if (c == '-') {
                // A third dash: the oldest of the pair goes into the text and the new one is
                // consumed, so the two characters before p_ are still "--". Trace for "<!--a--->":
                // "a", then one '-' is stored, then '>' gives the comment "a-".
                buffer_.add_input(p_ - 2, p_ - 1);
                ++p_;
            } else {
                // Both dashes go back into the text and c is read again: "<!--a--b-->" gives
                // "a--b".
                buffer_.add_input(p_ - 2, p_);
                state_ = State::Comment;
            }
            break;
        }
        case State::CommentEndBang: {
            // The three characters before p_ are "--!".
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_comment();
            }
            const char c = *p_;
            if (c == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_comment();
            }
            // "--!" not followed by '>' is kept as text. A following '-' is consumed into
            // CommentEndDash, so "<!--a--!-->" gives "a--!".
            buffer_.add_input(p_ - 3, p_);
            if (c == '-') {
                ++p_;
                state_ = State::CommentEndDash;
            } else {
                state_ = State::Comment;
            }
            break;
        }
        case State::Doctype: {
            start_doctype();
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            // At most one whitespace character is taken here. Further spaces, or none at all as in
            // "<!DOCTYPEhtml>", are handled by BeforeDoctypeName, which skips whitespace and then
            // reads the name.
            if (is_ws(*p_)) ++p_;
            state_ = State::BeforeDoctypeName;
            break;
        }
        case State::BeforeDoctypeName: {
            while (!at_end() && is_ws(*p_)) ++p_;
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            // "<!DOCTYPE>" gives a nameless DOCTYPE in quirks mode.
            if (*p_ == '>') {
                ++p_;
                token_.force_quirks = true;
                state_ = State::Data;
                return &emit_doctype();
            }
            // Nothing is consumed. The name's first character is read in DoctypeName, into the
            // buffer cleared in MarkupDeclarationOpen.
            token_.has_name = true;
            state_ = State::DoctypeName;
            break;
        }
        case State::DoctypeName: {
            // The characters that stop the run are handled one at a time below. An uppercase
            // letter is lowered, NUL becomes kReplacement, and any other character ends the name.
            const char* stop = skip_plain(p_, end_, kTagNameStop);
            // '/' belongs to a DOCTYPE name.
            while (stop < end_ && *stop == '/') stop = skip_plain(stop + 1, end_, kTagNameStop);
            buffer_.add_input(p_, stop);
            p_ = stop;
            if (at_end()) {
                // A name cut off by the end of input is kept, but the DOCTYPE is in quirks mode.
                token_.name = buffer_.take(arena_);
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            const char c = *p_++;
            if (is_upper(c)) {
                buffer_.add(lower(c));
            } else if (c == '\0') {
                buffer_.add(kReplacement);
            } else {
                // The character that ends the name is consumed. AfterDoctypeName skips any further
                // whitespace.
                token_.name = buffer_.take(arena_);
                if (c == '>') {
                    state_ = State::Data;
                    return &emit_doctype();
                }
                state_ = State::AfterDoctypeName;
            }
            break;
        }
        case State::AfterDoctypeName: {
            while (!at_end() && is_ws(*p_)) ++p_;
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            if (*p_ == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_doctype();
            }
            // Both keywords match without regard to case. 6 is the length of each.
            if (starts_with_ci(p_, end_, "PUBLIC")) {
                p_ += 6;
                state_ = State::AfterDoctypePublicKeyword;
            } else if (starts_with_ci(p_, end_, "SYSTEM")) {
                p_ += 6;
                state_ = State::AfterDoctypeSystemKeyword;
            } else {
                // Any other word, as in "<!DOCTYPE html foo>", forces quirks mode and skips to
                // '>'.
                token_.force_quirks = true;
                state_ = State::BogusDoctype;
            }
            break;
        }
        case State::AfterDoctypePublicKeyword:
        case State::BeforeDoctypePublicIdentifier:
        case State::AfterDoctypeSystemKeyword:
        case State::BeforeDoctypeSystemIdentifier: {
            // The four states share one body; is_public picks which identifier is filled.
            // Whitespace after the keyword is not required, so 'PUBLIC"x"' takes the same path as
            // 'PUBLIC "x"'.
            const bool is_public = state_ == State::AfterDoctypePublicKeyword ||
                                   state_ == State::BeforeDoctypePublicIdentifier;
            while (!at_end() && is_ws(*p_)) ++p_;
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            const char c = *p_;
            if (c == '"' || c == '\'') {
                ++p_;
                buffer_.clear();
                if (is_public) {
                    // An engaged but empty optional marks the identifier as present, so 'PUBLIC
                    // ""' differs from having no public identifier at all.
                    token_.public_id = std::string_view();
                    state_ = c == '"' ? State::DoctypePublicIdentifierDoubleQuoted
                                      : State::DoctypePublicIdentifierSingleQuoted;
                } else {
                    token_.system_id = std::string_view();
                    state_ = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted
                                      : State::DoctypeSystemIdentifierSingleQuoted;
                }
            } else if (c == '>') {
                ++p_;
                token_.force_quirks = true;
                state_ = State::Data;
                return &emit_doctype();
            } else {
                token_.force_quirks = true;
                state_ = State::BogusDoctype;
            }
            break;
        }
        case State::DoctypePublicIdentifierDoubleQuoted:
        case State::DoctypePublicIdentifierSingleQuoted:
        case State::DoctypeSystemIdentifierDoubleQuoted:
        case State::DoctypeSystemIdentifierSingleQuoted: {
            const bool is_public = state_ == State::DoctypePublicIdentifierDoubleQuoted ||
                                   state_ == State::DoctypePublicIdentifierSingleQuoted;
            const char quote = (state_ == State::DoctypePublicIdentifierDoubleQuoted ||
                                state_ == State::DoctypeSystemIdentifierDoubleQuoted)
                                   ? '"'
                                   : '\'';
            // The run stops at the matching quote, '>' or NUL. The other kind of quote is ordinary
            // text.
            const char* stop = find3(p_, end_, quote, '>', '\0');
            buffer_.add_input(p_, stop);
            p_ = stop;
            std::optional<std::string_view>& field = is_public ? token_.public_id : token_.system_id;
            if (at_end()) {
                // An identifier cut off by the end of input is kept, and quirks mode is forced.
                field = buffer_.take(arena_);
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            const char c = *p_++;
            if (c == '\0') {
                buffer_.add(kReplacement);
                break;
            }
            // The text is stored whether the quote or '>' ended it. A '>' inside the quotes ends
            // the DOCTYPE in quirks mode: 'PUBLIC "abc>' gives the public identifier "abc".
            field = buffer_.take(arena_);
            if (c == '>') {
                token_.force_quirks = true;
                state_ = State::Data;
                return &emit_doctype();
            }
            state_ = is_public ? State::AfterDoctypePublicIdentifier : State::AfterDoctypeSystemIdentifier;
            break;
        }
        case State::AfterDoctypePublicIdentifier:
        case State::BetweenDoctypePublicAndSystemIdentifiers: {
            while (!at_end() && is_ws(*p_)) ++p_;
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            const char c = *p_;
            if (c == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_doctype();
            }
            if (c == '"' || c == '\'') {
                ++p_;
                buffer_.clear();
                // The system identifier is marked present even if its quotes turn out to be empty.
                token_.system_id = std::string_view();
                state_ = c == '"' ? State::DoctypeSystemIdentifierDoubleQuoted
                                  : State::DoctypeSystemIdentifierSingleQuoted;
            } else {
                token_.force_quirks = true;
                state_ = State::BogusDoctype;
            }
            break;
        }
        case State::AfterDoctypeSystemIdentifier: {
            while (!at_end() && is_ws(*p_)) ++p_;
            if (at_end()) {
                token_.force_quirks = true;
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            if (*p_ == '>') {
                ++p_;
                state_ = State::Data;
                return &emit_doctype();
            }
            // Not a quirk: the rest up to '>' is ignored.
            state_ = State::BogusDoctype;
            break;
        }
        case State::BogusDoctype: {
            // find3 is used as a one-character search for '>'. The skipped text is dropped, so a
            // NUL needs no handling. The token keeps the fields and force_quirks value it already
            // had.
            const char* stop = find3(p_, end_, '>', '>', '>');
            p_ = stop;
            if (at_end()) {
                state_ = State::EndOfFile;
                return &emit_doctype();
            }
            ++p_;
            state_ = State::Data;
            return &emit_doctype();
        }
        // States outside this set do nothing here; the result is null.
        default:
            break;
    }
    return nullptr;
}

}  // namespace crawler::html
