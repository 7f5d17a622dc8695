// The insertion modes of tree construction around the body: before it, the
// head, text, and after it (frameset included). "In body" is in in_body.cpp,
// the table modes in table_modes.cpp, foreign content in foreign.cpp.

#include "crawler/html/foreign.h"
#include "crawler/html/token_tests.h"
#include "crawler/html/tree_builder.h"

namespace crawler::html {

using namespace token_tests;

namespace {

// Compares the first prefix.size() characters of s with prefix, ignoring ASCII case. The size test
// comes first so substr never cuts a prefix longer than s; a shorter s simply fails.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ascii_iequals(s.substr(0, prefix.size()), prefix);
}

// The DOCTYPE rules that put a document in quirks or limited-quirks mode.
QuirksMode quirks_mode_of(const Token& t) {
    // Public identifier prefixes, matched case-insensitively. A public id that begins with any one
    // of them gives quirks mode, so the order of entries has no effect.
    static constexpr std::string_view kQuirkyPublicPrefixes[] = {
        "+//Silmaril//dtd html Pro v0r11 19970101//",
        "-//AS//DTD HTML 3.0 asWedit + extensions//",
        "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
        "-//IETF//DTD HTML 2.0 Level 1//",
        "-//IETF//DTD HTML 2.0 Level 2//",
        "-//IETF//DTD HTML 2.0 Strict Level 1//",
        "-//IETF//DTD HTML 2.0 Strict Level 2//",
        "-//IETF//DTD HTML 2.0 Strict//",
        "-//IETF//DTD HTML 2.0//",
        "-//IETF//DTD HTML 2.1E//",
        "-//IETF//DTD HTML 3.0//",
        "-//IETF//DTD HTML 3.2 Final//",
        "-//IETF//DTD HTML 3.2//",
        "-//IETF//DTD HTML 3//",
        "-//IETF//DTD HTML Level 0//",
        "-//IETF//DTD HTML Level 1//",
        "-//IETF//DTD HTML Level 2//",
        "-//IETF//DTD HTML Level 3//",
        "-//IETF//DTD HTML Strict Level 0//",
        "-//IETF//DTD HTML Strict Level 1//",
        "-//IETF//DTD HTML Strict Level 2//",
        "-//IETF//DTD HTML Strict Level 3//",
        "-//IETF//DTD HTML Strict//",
        "-//IETF//DTD HTML//",
        "-//Metrius//DTD Metrius Presentational//",
        "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
        "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
        "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
        "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
        "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
        "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
        "-//Netscape Comm. Corp.//DTD HTML//",
        "-//Netscape Comm. Corp.//DTD Strict HTML//",
        "-//O'Reilly and Associates//DTD HTML 2.0//",
        "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
        "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
        "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
        "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
        "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
        "-//Spyglass//DTD HTML 2.0 Extended//",
        "-//Sun Microsystems Corp.//DTD HotJava HTML//",
        "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
        "-//W3C//DTD HTML 3 1995-03-24//",
        "-//W3C//DTD HTML 3.2 Draft//",
        "-//W3C//DTD HTML 3.2 Final//",
        "-//W3C//DTD HTML 3.2//",
        "-//W3C//DTD HTML 3.2S Draft//",
        "-//W3C//DTD HTML 4.0 Frameset//",
        "-//W3C//DTD HTML 4.0 Transitional//",
        "-//W3C//DTD HTML Experimental 19960712//",
        "-//W3C//DTD HTML Experimental 970421//",
        "-//W3C//DTD W3 HTML//",
        "-//W3O//DTD W3 HTML 3.0//",
        "-//WebTechs//DTD Mozilla HTML 2.0//",
        "-//WebTechs//DTD Mozilla HTML//",
    };
    // A forced-quirks flag or any name other than "html" decides the mode before either identifier
    // is read.
    if (t.force_quirks || t.name != "html") return QuirksMode::Quirks;
    // Missing identifiers become empty views so the comparisons below can run. The presence tests
    // still use the optionals, because with the 4.01 prefixes a missing system id and a present
    // one lead to different modes.
    const std::string_view pub = t.public_id.value_or(std::string_view());
    const std::string_view sys = t.system_id.value_or(std::string_view());
    if (t.public_id) {
        // These three are whole-identifier matches, unlike the prefix table, so a longer id
        // starting with "HTML" does not match here.
        if (ascii_iequals(pub, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
            ascii_iequals(pub, "-/W3C/DTD HTML 4.0 Transitional/EN") || ascii_iequals(pub, "HTML"))
            return QuirksMode::Quirks;
        for (const std::string_view prefix : kQuirkyPublicPrefixes)
            if (starts_with_ci(pub, prefix)) return QuirksMode::Quirks;
    }
    // Only this one system identifier gives quirks on its own, and it is compared as a whole
    // string.
    if (t.system_id && ascii_iequals(sys, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"))
        return QuirksMode::Quirks;
    // Computed once and used twice. A 4.01 Frameset or Transitional public id with no system id is
    // quirks; with a system id it falls through to limited quirks below.
    const bool html401 = t.public_id && (starts_with_ci(pub, "-//W3C//DTD HTML 4.01 Frameset//") ||
                                         starts_with_ci(pub, "-//W3C//DTD HTML 4.01 Transitional//"));
    if (html401 && !t.system_id) return QuirksMode::Quirks;
    // The XHTML 1.0 prefixes give limited quirks whether or not a system id is present. This check
    // is reached only after every quirks rule has failed.
    if (t.public_id && (starts_with_ci(pub, "-//W3C//DTD XHTML 1.0 Frameset//") ||
                        starts_with_ci(pub, "-//W3C//DTD XHTML 1.0 Transitional//")))
        return QuirksMode::LimitedQuirks;
    if (html401) return QuirksMode::LimitedQuirks;
    return QuirksMode::NoQuirks;
}

}  // namespace

// Handles the tokens that come before the document has any element. A character run that is all
// white space is dropped entirely. Otherwise the leading spaces are skipped and the rest goes to
// BeforeHtml with quirks set, because no doctype came first. For example, "  hi" gives n = 2, and
// "hi" is reprocessed.
void TreeBuilder::initial(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            if (n == t.text.size()) return;
            doc_.quirks_ = QuirksMode::Quirks;
            mode_ = InsertionMode::BeforeHtml;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            // Comments before the doctype become children of the document node itself.
            return insert_comment(t.text, Place{Document::root(), kNoNode});
        case TokenType::Doctype: {
            const NodeId node = doc_.add_node(NodeType::Doctype);
            // The doctype node keeps, in its first field, an index into doc_.doctypes_. That
            // record holds the name and both ids, with missing ids stored as empty views.
            doc_.nodes_[node].first = static_cast<std::uint32_t>(doc_.doctypes_.size());
            doc_.doctypes_.push_back({t.name, t.public_id.value_or(std::string_view()),
                                      t.system_id.value_or(std::string_view())});
            doc_.append_child(Document::root(), node);
            doc_.quirks_ = quirks_mode_of(t);
            mode_ = InsertionMode::BeforeHtml;
            return;
        }
        // Any other token means there was no doctype, so quirks mode is set. The same token is
        // then handed to before_html through dispatch.
        default:
            doc_.quirks_ = QuirksMode::Quirks;
            mode_ = InsertionMode::BeforeHtml;
            return dispatch(t);
    }
}

// Creates the root html element. Doctypes and white-space runs are dropped, and comments go under
// the document node. An explicit html start tag builds the element from the token, keeping its
// attributes. Every other path falls through to the implied-html code at the end.
void TreeBuilder::before_html(const Token& t) {
    switch (t.type) {
        case TokenType::Doctype:
            return;
        case TokenType::Comment:
            return insert_comment(t.text, Place{Document::root(), kNoNode});
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            if (n == t.text.size()) return;
            const NodeId html = create_element(Tag::Html);
            doc_.append_child(Document::root(), html);
            push(html);
            mode_ = InsertionMode::BeforeHead;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::StartTag:
            if (t.tag == Tag::Html) {
                const NodeId html = create_element(t, Namespace::Html, id(Tag::Html));
                doc_.append_child(Document::root(), html);
                push(html);
                mode_ = InsertionMode::BeforeHead;
                return;
            }
            break;
        case TokenType::EndTag:
            // End tags other than head, body, html and br are ignored here. Those four create an
            // implied html element and are then reprocessed.
            if (!one_of(t.tag, {Tag::Head, Tag::Body, Tag::Html, Tag::Br})) return;
            break;
        default:
            break;
    }
    // An implied html element with no attributes is appended to the document and pushed. The token
    // is then reprocessed in BeforeHead.
    const NodeId html = create_element(Tag::Html);
    doc_.append_child(Document::root(), html);
    push(html);
    mode_ = InsertionMode::BeforeHead;
    dispatch(t);
}

// Creates the head element and records it in head_. after_head uses head_ later to reopen the head
// for late metadata.
void TreeBuilder::before_head(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            if (n == t.text.size()) return;
            head_ = insert_html_element(Tag::Head);
            mode_ = InsertionMode::InHead;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            // An html start tag is handled by the "in body" rules, and the mode does not change.
            if (t.tag == Tag::Html) return in_body(t);
            if (t.tag == Tag::Head) {
                head_ = insert_html_element(t);
                mode_ = InsertionMode::InHead;
                return;
            }
            break;
        case TokenType::EndTag:
            if (!one_of(t.tag, {Tag::Head, Tag::Body, Tag::Html, Tag::Br})) return;
            break;
        default:
            break;
    }
    // An implied head is inserted, and the token is reprocessed in InHead. A title start tag, for
    // example, ends up inside this head.
    head_ = insert_html_element(Tag::Head);
    mode_ = InsertionMode::InHead;
    dispatch(t);
}

// Handles the tokens inside head. Leading white space is inserted into the head. At the first
// other character the head is popped, and the rest of the run is reprocessed in AfterHead. For
// example, "\n x" gives n = 2: "\n " stays in the head and "x" goes to AfterHead.
void TreeBuilder::in_head(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            insert_characters(t.text.substr(0, n));
            if (n == t.text.size()) return;
            pop();
            mode_ = InsertionMode::AfterHead;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            switch (t.tag) {
                case Tag::Html:
                    return in_body(t);
                case Tag::Base:
                case Tag::Basefont:
                case Tag::Bgsound:
                case Tag::Link:
                case Tag::Meta:
                    // These elements take no content, so each is popped as soon as it is inserted.
                    insert_html_element(t);
                    return pop();
                case Tag::Title:
                    // The tokenizer state chosen here decides how the element's content is read.
                    // Title content is RCDATA, so character references are decoded, while style
                    // and noframes content is RAWTEXT.
                    return parse_raw_text(t, Tokenizer::State::Rcdata);
                case Tag::Noscript:
                    // Scripting is disabled: its content is parsed as markup.
                    insert_html_element(t);
                    mode_ = InsertionMode::InHeadNoscript;
                    return;
                case Tag::Noframes:
                case Tag::Style:
                    return parse_raw_text(t, Tokenizer::State::Rawtext);
                case Tag::Script:
                    return parse_raw_text(t, Tokenizer::State::ScriptData);
                case Tag::Template:
                    // A template pushes a marker onto the active formatting elements and pushes
                    // InTemplate onto template_modes_. Both are undone by the template end tag
                    // below. Setting frameset_ok_ to false rules out a later frameset.
                    insert_html_element(t);
                    push_marker();
                    frameset_ok_ = false;
                    mode_ = InsertionMode::InTemplate;
                    template_modes_.push_back(InsertionMode::InTemplate);
                    return;
                case Tag::Head:
                    return;
                default:
                    break;
            }
            break;
        case TokenType::EndTag:
            switch (t.tag) {
                case Tag::Head:
                    pop();
                    mode_ = InsertionMode::AfterHead;
                    return;
                // These three end tags are treated like "anything else": the head closes and the
                // tag is reprocessed in AfterHead.
                case Tag::Body:
                case Tag::Html:
                case Tag::Br:
                    break;
                case Tag::Template:
                    // Ignored when no template is open. Otherwise the steps run in a fixed order:
                    // close implied elements, pop through the template, and clear formatting back
                    // to its marker. template_modes_ must be popped before the mode is reset so
                    // that the reset sees the enclosing template mode, if any.
                    if (!has_open_template()) return;
                    generate_all_implied_end_tags_thoroughly();
                    pop_until(Tag::Template);
                    clear_formatting_to_last_marker();
                    template_modes_.pop_back();
                    return reset_insertion_mode();
                default:
                    return;
            }
            break;
        default:
            break;
    }
    // Anything else closes the head and reprocesses the token in AfterHead.
    pop();
    mode_ = InsertionMode::AfterHead;
    dispatch(t);
}

// Handles a noscript element inside head. Because scripting is off, its content is parsed as
// markup. Leading white space stays in the noscript element. Any other character pops the
// noscript, and the rest is reprocessed in InHead, which then closes the head as well.
void TreeBuilder::in_head_noscript(const Token& t) {
    switch (t.type) {
        case TokenType::Doctype:
            return;
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            insert_characters(t.text.substr(0, n));
            if (n == t.text.size()) return;
            pop();
            mode_ = InsertionMode::InHead;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            // Comments and the metadata tags below follow the "in head" rules while the noscript
            // stays open.
            return in_head(t);
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            if (one_of(t.tag, {Tag::Basefont, Tag::Bgsound, Tag::Link, Tag::Meta, Tag::Noframes, Tag::Style}))
                return in_head(t);
            // A nested head or noscript start tag is ignored.
            if (t.tag == Tag::Head || t.tag == Tag::Noscript) return;
            break;
        case TokenType::EndTag:
            if (t.tag == Tag::Noscript) {
                pop();
                mode_ = InsertionMode::InHead;
                return;
            }
            // Only br goes on to close the noscript; every other end tag is ignored.
            if (t.tag != Tag::Br) return;
            break;
        default:
            break;
    }
    // Anything else closes the noscript and reprocesses the token in InHead.
    pop();
    mode_ = InsertionMode::InHead;
    dispatch(t);
}

// Handles the gap between head and body. White space is inserted under html. Any other character
// implies a body element and is reprocessed in InBody.
void TreeBuilder::after_head(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            insert_characters(t.text.substr(0, n));
            if (n == t.text.size()) return;
            insert_html_element(Tag::Body);
            mode_ = InsertionMode::InBody;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            switch (t.tag) {
                case Tag::Html:
                    return in_body(t);
                // An explicit body start tag sets frameset_ok_ to false, so a later frameset
                // cannot take its place.
                case Tag::Body:
                    insert_html_element(t);
                    frameset_ok_ = false;
                    mode_ = InsertionMode::InBody;
                    return;
                case Tag::Frameset:
                    insert_html_element(t);
                    mode_ = InsertionMode::InFrameset;
                    return;
                case Tag::Base:
                case Tag::Basefont:
                case Tag::Bgsound:
                case Tag::Link:
                case Tag::Meta:
                case Tag::Noframes:
                case Tag::Script:
                case Tag::Style:
                case Tag::Template:
                case Tag::Title: {
                    // Late metadata is put back into the head: head_ is pushed again, and the
                    // token is handled by the "in head" rules. head_ is then taken out with
                    // remove_from_stack rather than pop, because in_head may leave an element it
                    // opened above the head, such as a template.
                    const NodeId head = head_;
                    push(head);
                    in_head(t);
                    return remove_from_stack(head);
                }
                case Tag::Head:
                    return;
                default:
                    break;
            }
            break;
        case TokenType::EndTag:
            // A template end tag uses the "in head" rules. Any end tag other than body, html or br
            // is ignored.
            if (t.tag == Tag::Template) return in_head(t);
            if (!one_of(t.tag, {Tag::Body, Tag::Html, Tag::Br})) return;
            break;
        default:
            break;
    }
    // An implied body is inserted, and, unlike an explicit body tag, frameset_ok_ is left
    // unchanged.
    insert_html_element(Tag::Body);
    mode_ = InsertionMode::InBody;
    dispatch(t);
}

// Collects the content of a raw-text or RCDATA element. Characters are appended to the current
// element unchanged.
void TreeBuilder::text_mode(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            return insert_characters(t.text);
        case TokenType::EndOfFile:
            // At end of file the unfinished element is closed. The EOF token is then dispatched
            // again so the restored mode can finish the document.
            pop();
            mode_ = original_mode_;
            return dispatch(t);
        default:
            // An end tag (script or any other): the element ends.
            pop();
            mode_ = original_mode_;
            return;
    }
}

// White space after the body is inserted by the "in body" rules, but the mode stays AfterBody. Any
// other character switches back to InBody. For example, "\n\nx" sends "\n\n" through InBody, and
// then "x" goes there after the switch.
void TreeBuilder::after_body(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            if (n > 0) reprocess_characters(InsertionMode::InBody, t.text.substr(0, n));
            if (n == t.text.size()) return;
            mode_ = InsertionMode::InBody;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            // A comment here is appended to the bottom entry of the stack, the html element,
            // rather than to the current node.
            return insert_comment(t.text, Place{stack_.front().node, kNoNode});
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            break;
        case TokenType::EndTag:
            if (t.tag == Tag::Html) {
                // When parsing a fragment, the html end tag is ignored and the mode stays
                // AfterBody.
                if (!fragment_) mode_ = InsertionMode::AfterAfterBody;
                return;
            }
            break;
        case TokenType::EndOfFile:
            return;
    }
    // Any other token reopens body handling and is reprocessed there.
    mode_ = InsertionMode::InBody;
    dispatch(t);
}

void TreeBuilder::in_frameset(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            // Only the white space is kept.
            for (std::size_t i = 0; i < t.text.size();) {
                // Each pass inserts the run of white space starting at i, which is empty when i is
                // on another character. It then skips the following run of other characters. For
                // example, "a b" inserts "" and skips "a", then inserts " " and skips "b".
                std::size_t j = i;
                while (j < t.text.size() && is_space(t.text[j])) ++j;
                insert_characters(t.text.substr(i, j - i));
                while (j < t.text.size() && !is_space(t.text[j])) ++j;
                i = j;
            }
            return;
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::StartTag:
            switch (t.tag) {
                case Tag::Html:
                    return in_body(t);
                case Tag::Frameset:
                    insert_html_element(t);
                    return;
                case Tag::Frame:
                    insert_html_element(t);
                    // A frame takes no content, so it is popped straight after insertion.
                    return pop();
                case Tag::Noframes:
                    return in_head(t);
                default:
                    return;
            }
        case TokenType::EndTag:
            if (t.tag == Tag::Frameset) {
                // With html as the current node no frameset is open, so the end tag is ignored.
                if (current().is(Tag::Html)) return;
                pop();
                // A nested frameset end tag leaves the mode alone. Closing the outermost frameset
                // moves to AfterFrameset, except when parsing a fragment.
                if (!fragment_ && !current().is(Tag::Frameset)) mode_ = InsertionMode::AfterFrameset;
            }
            return;
        default:
            return;
    }
}

// After the outer frameset, only white space, comments, noframes and the html tags have any
// effect, and other tokens are ignored. Characters reuse in_frameset's white-space filter.
void TreeBuilder::after_frameset(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            return in_frameset(t);
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            if (t.tag == Tag::Noframes) return in_head(t);
            return;
        case TokenType::EndTag:
            if (t.tag == Tag::Html) mode_ = InsertionMode::AfterAfterFrameset;
            return;
        default:
            return;
    }
}

// After the html end tag, comments go under the document node. White space is handled by the "in
// body" rules without leaving this mode. Any other character, and any other tag, reopens InBody
// and is reprocessed there.
void TreeBuilder::after_after_body(const Token& t) {
    switch (t.type) {
        case TokenType::Comment:
            return insert_comment(t.text, Place{Document::root(), kNoNode});
        case TokenType::Doctype:
            return in_body(t);
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            if (n > 0) reprocess_characters(InsertionMode::InBody, t.text.substr(0, n));
            if (n == t.text.size()) return;
            mode_ = InsertionMode::InBody;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            break;
        case TokenType::EndOfFile:
            return;
        default:
            break;
    }
    mode_ = InsertionMode::InBody;
    dispatch(t);
}

// After the html end tag that follows a frameset, comments go under the document node. html start
// tags and doctypes use the "in body" rules, and noframes uses the "in head" rules. Everything
// else is ignored.
void TreeBuilder::after_after_frameset(const Token& t) {
    switch (t.type) {
        case TokenType::Comment:
            return insert_comment(t.text, Place{Document::root(), kNoNode});
        case TokenType::Doctype:
            return in_body(t);
        case TokenType::Characters: {
            // White space goes through "in body"; anything else is ignored.
            for (std::size_t i = 0; i < t.text.size();) {
                std::size_t j = i;
                while (j < t.text.size() && is_space(t.text[j])) ++j;
                // The j > i test keeps empty runs from being sent on, so only real white space
                // reaches the "in body" rules.
                if (j > i) reprocess_characters(InsertionMode::InBody, t.text.substr(i, j - i));
                while (j < t.text.size() && !is_space(t.text[j])) ++j;
                i = j;
            }
            return;
        }
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            if (t.tag == Tag::Noframes) return in_head(t);
            return;
        default:
            return;
    }
}

}  // namespace crawler::html
