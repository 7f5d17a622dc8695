#pragma once
// The WHATWG HTML tokenizer: every state of the HTML standard's tokenization
// section, over UTF-8 input that preprocess_input has prepared (no CR, valid
// UTF-8). Texts are views into the input where the input holds them as they
// are, and into the arena otherwise (decoded character references, lower-cased
// names, replaced NULs), so a token costs no allocation of its own.
//
// Parse errors are not reported: the tree builder recovers from every one of
// them as the standard says, and nothing downstream reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/html/arena.h"
#include "crawler/html/tags.h"

namespace crawler::html {

// The input stream the tokenizer reads: CR and CR LF become LF, invalid UTF-8
// becomes U+FFFD (one per maximal invalid subpart). None when `input` is
// already in that form, which is the common case and costs one scan.
std::optional<std::string> preprocess_input(std::string_view input);

enum class TokenType : std::uint8_t { Characters, StartTag, EndTag, Comment, Doctype, EndOfFile };

struct TokenAttribute {
    std::string_view name;  // lower case
    std::string_view value;
};

struct Token {
    TokenType type = TokenType::EndOfFile;
    // Characters: a run of characters (a NUL from the data or CDATA section
    // state always comes alone); Comment: the comment's data.
    std::string_view text;
    // Tag name in lower case, or the DOCTYPE name.
    std::string_view name;
    Tag tag = Tag::Unknown;
    bool self_closing = false;
    std::vector<TokenAttribute> attributes;  // start tags only
    // DOCTYPE.
    bool has_name = false;
    std::optional<std::string_view> public_id;
    std::optional<std::string_view> system_id;
    bool force_quirks = false;
};

class Tokenizer {
public:
    // The states a tree builder or a test starts the tokenizer in; the
    // others are internal.
    enum class State : std::uint8_t {
        Data,
        Rcdata,
        Rawtext,
        ScriptData,
        Plaintext,
        CdataSection,
        // Internal states, in the standard's order.
        TagOpen,
        EndTagOpen,
        TagName,
        ScriptDataEscapeStart,
        ScriptDataEscapeStartDash,
        ScriptDataEscaped,
        ScriptDataEscapedDash,
        ScriptDataEscapedDashDash,
        ScriptDataEscapedLessThanSign,
        ScriptDataDoubleEscapeStart,
        ScriptDataDoubleEscaped,
        ScriptDataDoubleEscapedDash,
        ScriptDataDoubleEscapedDashDash,
        ScriptDataDoubleEscapedLessThanSign,
        ScriptDataDoubleEscapeEnd,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        AttributeValueDoubleQuoted,
        AttributeValueSingleQuoted,
        AttributeValueUnquoted,
        AfterAttributeValueQuoted,
        SelfClosingStartTag,
        BogusComment,
        MarkupDeclarationOpen,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentLessThanSign,
        CommentLessThanSignBang,
        CommentLessThanSignBangDash,
        CommentLessThanSignBangDashDash,
        CommentEndDash,
        CommentEnd,
        CommentEndBang,
        Doctype,
        BeforeDoctypeName,
        DoctypeName,
        AfterDoctypeName,
        AfterDoctypePublicKeyword,
        BeforeDoctypePublicIdentifier,
        DoctypePublicIdentifierDoubleQuoted,
        DoctypePublicIdentifierSingleQuoted,
        AfterDoctypePublicIdentifier,
        BetweenDoctypePublicAndSystemIdentifiers,
        AfterDoctypeSystemKeyword,
        BeforeDoctypeSystemIdentifier,
        DoctypeSystemIdentifierDoubleQuoted,
        DoctypeSystemIdentifierSingleQuoted,
        AfterDoctypeSystemIdentifier,
        BogusDoctype,
        EndOfFile,
    };

    // `input` must come from preprocess_input (or need none) and outlive the
    // tokenizer and every view it hands out, as must `arena`.
    Tokenizer(std::string_view input, StringArena& arena);

    // The next token; EndOfFile for ever once the input is used up. The
    // token stays valid until the next call.
    const Token& next();

    // Switches the state, as the tree builder does after script, style,
    // title, textarea, plaintext and the like.
    void set_state(State s) { state_ = s; }
    // "The tag name of the last start tag to have been emitted", which
    // decides the appropriate end tag of RCDATA, RAWTEXT and script data.
    void set_last_start_tag(std::string_view lower_case_name) { last_start_tag_ = lower_case_name; }
    // Whether the adjusted current node is an element outside the HTML
    // namespace: only then does "<![CDATA[" open a CDATA section.
    void set_foreign_content(bool foreign) { foreign_ = foreign; }

private:
    // A text being built: a view into the input while it is one contiguous
    // run of it, a private copy once something else is appended.
    class TextBuffer {
    public:
        void clear() {
            begin_ = end_ = nullptr;
            copied_ = false;
            copy_.clear();
        }
        bool empty() const { return copied_ ? copy_.empty() : begin_ == end_; }
        void add_input(const char* b, const char* e) {
            if (b == e) return;
            if (copied_) {
                copy_.append(b, e);
            } else if (begin_ == end_) {
                begin_ = b;
                end_ = e;
            } else if (end_ == b) {
                end_ = e;
            } else {
                to_copy();
                copy_.append(b, e);
            }
        }
        void add(std::string_view s) {
            to_copy();
            copy_.append(s);
        }
        void add(char c) {
            to_copy();
            copy_.push_back(c);
        }
        std::string_view view() const {
            return copied_ ? std::string_view(copy_) : std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
        }
        // The text, stored for good, and the buffer emptied.
        std::string_view take(StringArena& arena) {
            const std::string_view v = copied_ ? arena.store(copy_) : view();
            clear();
            return v;
        }

    private:
        void to_copy() {
            if (copied_) return;
            copy_.assign(begin_, end_);
            copied_ = true;
        }
        const char* begin_ = nullptr;
        const char* end_ = nullptr;
        bool copied_ = false;
        std::string copy_;
    };

    bool at_end() const { return p_ == end_; }
    const Token* markup_state();
    const Token& emit_text();
    const Token& emit_eof();
    const Token& emit_tag();
    const Token& emit_comment();
    const Token& emit_doctype();
    void start_tag(TokenType type);
    void start_attribute();
    bool has_attribute_named(std::string_view name);
    void finish_attribute_name();
    void finish_attribute_value();
    void start_doctype();
    // Character reference at p_ (just after '&'), appended to `out`.
    void consume_character_reference(TextBuffer& out, bool in_attribute);
    // At p_ pointing after "</": true when an appropriate end tag follows
    // (its name, then white space, '/' or '>').
    bool appropriate_end_tag_follows() const;

    const char* p_;
    const char* end_;
    StringArena& arena_;
    State state_ = State::Data;
    bool foreign_ = false;
    std::string_view last_start_tag_;

    Token token_;
    TextBuffer text_;      // pending characters
    TextBuffer buffer_;    // tag name, attribute name or value, comment, DOCTYPE field
    TokenType tag_type_ = TokenType::StartTag;
    bool drop_attribute_ = false;  // the current attribute repeats an earlier name
    // Index of the attribute names of a tag with many attributes.
    std::vector<std::uint32_t> name_slots_;
    std::size_t names_indexed_ = 0;
};

}  // namespace crawler::html
