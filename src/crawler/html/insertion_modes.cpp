// The insertion modes of tree construction other than "in body", and the
// rules for parsing tokens in foreign content.

#include "crawler/html/foreign.h"
#include "crawler/html/tag_sets.h"
#include "crawler/html/tree_builder.h"

namespace crawler::html {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::size_t leading_spaces(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && is_space(s[n])) ++n;
    return n;
}

bool is_start(const Token& t, Tag tag) { return t.type == TokenType::StartTag && t.tag == tag; }
bool is_end(const Token& t, Tag tag) { return t.type == TokenType::EndTag && t.tag == tag; }

bool one_of(Tag tag, std::initializer_list<Tag> tags) {
    for (const Tag t : tags)
        if (t == tag) return true;
    return false;
}

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ascii_iequals(s.substr(0, prefix.size()), prefix);
}

// The DOCTYPE rules that put a document in quirks or limited-quirks mode.
QuirksMode quirks_mode_of(const Token& t) {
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
    if (t.force_quirks || t.name != "html") return QuirksMode::Quirks;
    const std::string_view pub = t.public_id.value_or(std::string_view());
    const std::string_view sys = t.system_id.value_or(std::string_view());
    if (t.public_id) {
        if (ascii_iequals(pub, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
            ascii_iequals(pub, "-/W3C/DTD HTML 4.0 Transitional/EN") || ascii_iequals(pub, "HTML"))
            return QuirksMode::Quirks;
        for (const std::string_view prefix : kQuirkyPublicPrefixes)
            if (starts_with_ci(pub, prefix)) return QuirksMode::Quirks;
    }
    if (t.system_id && ascii_iequals(sys, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"))
        return QuirksMode::Quirks;
    const bool html401 = t.public_id && (starts_with_ci(pub, "-//W3C//DTD HTML 4.01 Frameset//") ||
                                         starts_with_ci(pub, "-//W3C//DTD HTML 4.01 Transitional//"));
    if (html401 && !t.system_id) return QuirksMode::Quirks;
    if (t.public_id && (starts_with_ci(pub, "-//W3C//DTD XHTML 1.0 Frameset//") ||
                        starts_with_ci(pub, "-//W3C//DTD XHTML 1.0 Transitional//")))
        return QuirksMode::LimitedQuirks;
    if (html401) return QuirksMode::LimitedQuirks;
    return QuirksMode::NoQuirks;
}

}  // namespace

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
            return insert_comment(t.text, Place{Document::root(), kNoNode});
        case TokenType::Doctype: {
            const NodeId node = doc_.add_node(NodeType::Doctype);
            doc_.nodes_[node].first = static_cast<std::uint32_t>(doc_.doctypes_.size());
            doc_.doctypes_.push_back({t.name, t.public_id.value_or(std::string_view()),
                                      t.system_id.value_or(std::string_view())});
            doc_.append_child(Document::root(), node);
            doc_.quirks_ = quirks_mode_of(t);
            mode_ = InsertionMode::BeforeHtml;
            return;
        }
        default:
            doc_.quirks_ = QuirksMode::Quirks;
            mode_ = InsertionMode::BeforeHtml;
            return dispatch(t);
    }
}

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
            if (!one_of(t.tag, {Tag::Head, Tag::Body, Tag::Html, Tag::Br})) return;
            break;
        default:
            break;
    }
    const NodeId html = create_element(Tag::Html);
    doc_.append_child(Document::root(), html);
    push(html);
    mode_ = InsertionMode::BeforeHead;
    dispatch(t);
}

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
    head_ = insert_html_element(Tag::Head);
    mode_ = InsertionMode::InHead;
    dispatch(t);
}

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
                    insert_html_element(t);
                    return pop();
                case Tag::Title:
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
                case Tag::Body:
                case Tag::Html:
                case Tag::Br:
                    break;
                case Tag::Template:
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
    pop();
    mode_ = InsertionMode::AfterHead;
    dispatch(t);
}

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
            return in_head(t);
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            if (one_of(t.tag, {Tag::Basefont, Tag::Bgsound, Tag::Link, Tag::Meta, Tag::Noframes, Tag::Style}))
                return in_head(t);
            if (t.tag == Tag::Head || t.tag == Tag::Noscript) return;
            break;
        case TokenType::EndTag:
            if (t.tag == Tag::Noscript) {
                pop();
                mode_ = InsertionMode::InHead;
                return;
            }
            if (t.tag != Tag::Br) return;
            break;
        default:
            break;
    }
    pop();
    mode_ = InsertionMode::InHead;
    dispatch(t);
}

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
            if (t.tag == Tag::Template) return in_head(t);
            if (!one_of(t.tag, {Tag::Body, Tag::Html, Tag::Br})) return;
            break;
        default:
            break;
    }
    insert_html_element(Tag::Body);
    mode_ = InsertionMode::InBody;
    dispatch(t);
}

void TreeBuilder::text_mode(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            return insert_characters(t.text);
        case TokenType::EndOfFile:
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

void TreeBuilder::in_table(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const Open& c = current();
            if (c.is(Tag::Table) || c.is(Tag::Tbody) || c.is(Tag::Template) || c.is(Tag::Tfoot) ||
                c.is(Tag::Thead) || c.is(Tag::Tr)) {
                pending_table_text_.clear();
                pending_table_text_has_non_space_ = false;
                original_mode_ = mode_;
                mode_ = InsertionMode::InTableText;
                return dispatch(t);
            }
            break;
        }
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            switch (t.tag) {
                case Tag::Caption:
                    clear_stack_back_to({Tag::Table});
                    push_marker();
                    insert_html_element(t);
                    mode_ = InsertionMode::InCaption;
                    return;
                case Tag::Colgroup:
                    clear_stack_back_to({Tag::Table});
                    insert_html_element(t);
                    mode_ = InsertionMode::InColumnGroup;
                    return;
                case Tag::Col:
                    clear_stack_back_to({Tag::Table});
                    insert_html_element(Tag::Colgroup);
                    mode_ = InsertionMode::InColumnGroup;
                    return dispatch(t);
                case Tag::Tbody:
                case Tag::Tfoot:
                case Tag::Thead:
                    clear_stack_back_to({Tag::Table});
                    insert_html_element(t);
                    mode_ = InsertionMode::InTableBody;
                    return;
                case Tag::Td:
                case Tag::Th:
                case Tag::Tr:
                    clear_stack_back_to({Tag::Table});
                    insert_html_element(Tag::Tbody);
                    mode_ = InsertionMode::InTableBody;
                    return dispatch(t);
                case Tag::Table:
                    if (!in_scope(Tag::Table, Scope::Table)) return;
                    pop_until(Tag::Table);
                    reset_insertion_mode();
                    return dispatch(t);
                case Tag::Style:
                case Tag::Script:
                case Tag::Template:
                    return in_head(t);
                case Tag::Input: {
                    bool hidden = false;
                    for (const TokenAttribute& a : t.attributes)
                        if (a.name == "type") hidden = ascii_iequals(a.value, "hidden");
                    if (!hidden) break;
                    insert_html_element(t);
                    return pop();
                }
                case Tag::Form:
                    if (has_open_template() || form_ != kNoNode) return;
                    form_ = insert_html_element(t);
                    return pop();
                default:
                    break;
            }
            break;
        case TokenType::EndTag:
            switch (t.tag) {
                case Tag::Table:
                    if (!in_scope(Tag::Table, Scope::Table)) return;
                    pop_until(Tag::Table);
                    return reset_insertion_mode();
                case Tag::Body:
                case Tag::Caption:
                case Tag::Col:
                case Tag::Colgroup:
                case Tag::Html:
                case Tag::Tbody:
                case Tag::Td:
                case Tag::Tfoot:
                case Tag::Th:
                case Tag::Thead:
                case Tag::Tr:
                    return;
                case Tag::Template:
                    return in_head(t);
                default:
                    break;
            }
            break;
        case TokenType::EndOfFile:
            return in_body(t);
    }
    in_table_anything_else(t);
}

void TreeBuilder::in_table_anything_else(const Token& t) {
    foster_parenting_ = true;
    in_body(t);
    foster_parenting_ = false;
}

void TreeBuilder::in_table_text(const Token& t) {
    if (t.type == TokenType::Characters) {
        if (t.text == std::string_view("\0", 1)) return;
        pending_table_text_.push_back(t.text);
        if (!pending_table_text_has_non_space_ && leading_spaces(t.text) != t.text.size())
            pending_table_text_has_non_space_ = true;
        return;
    }
    // Non-space text is foster-parented as the "anything else" entry of
    // "in table" says; space only is inserted where it stands.
    for (const std::string_view text : pending_table_text_) {
        if (pending_table_text_has_non_space_) {
            Token chars;
            chars.type = TokenType::Characters;
            chars.text = text;
            in_table_anything_else(chars);
        } else {
            insert_characters(text);
        }
    }
    pending_table_text_.clear();
    mode_ = original_mode_;
    dispatch(t);
}

void TreeBuilder::in_caption(const Token& t) {
    const bool closes = is_end(t, Tag::Table) ||
                        (t.type == TokenType::StartTag &&
                         one_of(t.tag, {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Td, Tag::Tfoot,
                                        Tag::Th, Tag::Thead, Tag::Tr}));
    if (is_end(t, Tag::Caption) || closes) {
        if (!in_scope(Tag::Caption, Scope::Table)) return;
        generate_implied_end_tags();
        pop_until(Tag::Caption);
        clear_formatting_to_last_marker();
        mode_ = InsertionMode::InTable;
        if (closes) dispatch(t);
        return;
    }
    if (t.type == TokenType::EndTag &&
        one_of(t.tag, {Tag::Body, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Tbody, Tag::Td, Tag::Tfoot, Tag::Th,
                       Tag::Thead, Tag::Tr}))
        return;
    in_body(t);
}

void TreeBuilder::in_column_group(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            insert_characters(t.text.substr(0, n));
            if (n == t.text.size()) return;
            if (!current().is(Tag::Colgroup)) return;
            pop();
            mode_ = InsertionMode::InTable;
            return reprocess_characters(mode_, t.text.substr(n));
        }
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            if (t.tag == Tag::Col) {
                insert_html_element(t);
                return pop();
            }
            if (t.tag == Tag::Template) return in_head(t);
            break;
        case TokenType::EndTag:
            if (t.tag == Tag::Colgroup) {
                if (!current().is(Tag::Colgroup)) return;
                pop();
                mode_ = InsertionMode::InTable;
                return;
            }
            if (t.tag == Tag::Col) return;
            if (t.tag == Tag::Template) return in_head(t);
            break;
        case TokenType::EndOfFile:
            return in_body(t);
    }
    if (!current().is(Tag::Colgroup)) return;
    pop();
    mode_ = InsertionMode::InTable;
    dispatch(t);
}

void TreeBuilder::in_table_body(const Token& t) {
    if (is_start(t, Tag::Tr)) {
        clear_stack_back_to({Tag::Tbody, Tag::Tfoot, Tag::Thead});
        insert_html_element(t);
        mode_ = InsertionMode::InRow;
        return;
    }
    if (is_start(t, Tag::Th) || is_start(t, Tag::Td)) {
        clear_stack_back_to({Tag::Tbody, Tag::Tfoot, Tag::Thead});
        insert_html_element(Tag::Tr);
        mode_ = InsertionMode::InRow;
        return dispatch(t);
    }
    if (t.type == TokenType::EndTag && one_of(t.tag, {Tag::Tbody, Tag::Tfoot, Tag::Thead})) {
        if (!in_scope(t.tag, Scope::Table)) return;
        clear_stack_back_to({Tag::Tbody, Tag::Tfoot, Tag::Thead});
        pop();
        mode_ = InsertionMode::InTable;
        return;
    }
    if ((t.type == TokenType::StartTag &&
         one_of(t.tag, {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Tfoot, Tag::Thead})) ||
        is_end(t, Tag::Table)) {
        if (!in_scope_any({Tag::Tbody, Tag::Thead, Tag::Tfoot}, Scope::Table)) return;
        clear_stack_back_to({Tag::Tbody, Tag::Tfoot, Tag::Thead});
        pop();
        mode_ = InsertionMode::InTable;
        return dispatch(t);
    }
    if (t.type == TokenType::EndTag &&
        one_of(t.tag, {Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Td, Tag::Th, Tag::Tr}))
        return;
    in_table(t);
}

void TreeBuilder::in_row(const Token& t) {
    if (is_start(t, Tag::Th) || is_start(t, Tag::Td)) {
        clear_stack_back_to({Tag::Tr});
        insert_html_element(t);
        mode_ = InsertionMode::InCell;
        push_marker();
        return;
    }
    const bool ends_row = is_end(t, Tag::Tr);
    const bool closes_row =
        (t.type == TokenType::StartTag && one_of(t.tag, {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody,
                                                          Tag::Tfoot, Tag::Thead, Tag::Tr})) ||
        is_end(t, Tag::Table);
    const bool section_end = t.type == TokenType::EndTag && one_of(t.tag, {Tag::Tbody, Tag::Tfoot, Tag::Thead});
    if (ends_row || closes_row || section_end) {
        if (section_end && !in_scope(t.tag, Scope::Table)) return;
        if (!in_scope(Tag::Tr, Scope::Table)) return;
        clear_stack_back_to({Tag::Tr});
        pop();
        mode_ = InsertionMode::InTableBody;
        if (!ends_row) dispatch(t);
        return;
    }
    if (t.type == TokenType::EndTag &&
        one_of(t.tag, {Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Td, Tag::Th}))
        return;
    in_table(t);
}

void TreeBuilder::in_cell(const Token& t) {
    if (t.type == TokenType::EndTag && (t.tag == Tag::Td || t.tag == Tag::Th)) {
        if (!in_scope(t.tag, Scope::Table)) return;
        generate_implied_end_tags();
        pop_until(t.tag);
        clear_formatting_to_last_marker();
        mode_ = InsertionMode::InRow;
        return;
    }
    if (t.type == TokenType::StartTag && one_of(t.tag, {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Td,
                                                        Tag::Tfoot, Tag::Th, Tag::Thead, Tag::Tr})) {
        if (!in_scope_any({Tag::Td, Tag::Th}, Scope::Table)) return;
        close_the_cell();
        return dispatch(t);
    }
    if (t.type == TokenType::EndTag) {
        if (one_of(t.tag, {Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html})) return;
        if (one_of(t.tag, {Tag::Table, Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Tr})) {
            if (!in_scope(t.tag, Scope::Table)) return;
            close_the_cell();
            return dispatch(t);
        }
    }
    in_body(t);
}

void TreeBuilder::in_template(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
        case TokenType::Comment:
        case TokenType::Doctype:
            return in_body(t);
        case TokenType::StartTag: {
            InsertionMode next = InsertionMode::InBody;
            switch (t.tag) {
                case Tag::Base:
                case Tag::Basefont:
                case Tag::Bgsound:
                case Tag::Link:
                case Tag::Meta:
                case Tag::Noframes:
                case Tag::Script:
                case Tag::Style:
                case Tag::Template:
                case Tag::Title:
                    return in_head(t);
                case Tag::Caption:
                case Tag::Colgroup:
                case Tag::Tbody:
                case Tag::Tfoot:
                case Tag::Thead:
                    next = InsertionMode::InTable;
                    break;
                case Tag::Col:
                    next = InsertionMode::InColumnGroup;
                    break;
                case Tag::Tr:
                    next = InsertionMode::InTableBody;
                    break;
                case Tag::Td:
                case Tag::Th:
                    next = InsertionMode::InRow;
                    break;
                default:
                    break;
            }
            template_modes_.back() = next;
            mode_ = next;
            return dispatch(t);
        }
        case TokenType::EndTag:
            if (t.tag == Tag::Template) return in_head(t);
            return;
        case TokenType::EndOfFile:
            if (!has_open_template()) return;
            pop_until(Tag::Template);
            clear_formatting_to_last_marker();
            template_modes_.pop_back();
            reset_insertion_mode();
            return dispatch(t);
    }
}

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
            return insert_comment(t.text, Place{stack_.front().node, kNoNode});
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            if (t.tag == Tag::Html) return in_body(t);
            break;
        case TokenType::EndTag:
            if (t.tag == Tag::Html) {
                if (!fragment_) mode_ = InsertionMode::AfterAfterBody;
                return;
            }
            break;
        case TokenType::EndOfFile:
            return;
    }
    mode_ = InsertionMode::InBody;
    dispatch(t);
}

void TreeBuilder::in_frameset(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            // Only the white space is kept.
            for (std::size_t i = 0; i < t.text.size();) {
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
                    return pop();
                case Tag::Noframes:
                    return in_head(t);
                default:
                    return;
            }
        case TokenType::EndTag:
            if (t.tag == Tag::Frameset) {
                if (current().is(Tag::Html)) return;
                pop();
                if (!fragment_ && !current().is(Tag::Frameset)) mode_ = InsertionMode::AfterFrameset;
            }
            return;
        default:
            return;
    }
}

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

void TreeBuilder::foreign_content(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            if (t.text == std::string_view("\0", 1)) return insert_characters("\xEF\xBF\xBD");
            insert_characters(t.text);
            if (leading_spaces(t.text) != t.text.size()) frameset_ok_ = false;
            return;
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag: {
            bool breakout = (sets::flags(id(t.tag)) & sets::kBreakout) != 0;
            if (t.tag == Tag::Font) {
                breakout = false;
                for (const TokenAttribute& a : t.attributes)
                    if (a.name == "color" || a.name == "face" || a.name == "size") breakout = true;
            }
            if (!breakout) {
                const Namespace ns = adjusted_current().ns;
                insert_foreign_element(t, ns);
                if (t.self_closing) pop();
                return;
            }
            break;
        }
        case TokenType::EndTag: {
            if (t.tag == Tag::Br || t.tag == Tag::P) break;
            // Any other end tag (an SVG script's end included): close the
            // topmost open element of that name, unless an HTML element comes
            // first, which hands the token to the insertion mode.
            if (stack_.size() == 1) return;
            const auto key = doc_.name_ids_.find(t.name);
            const std::uint32_t name = t.tag != Tag::Unknown ? id(t.tag)
                                       : key != doc_.name_ids_.end() ? key->second
                                                                     : 0;
            const std::int32_t match = name != 0 ? stack_.last_foreign(name) : -1;
            if (match > stack_.nearest(OpenElements::kHtmlElement))
                return pop_until_node(stack_[static_cast<std::size_t>(match)].node);
            return process(mode_, t);
        }
        case TokenType::EndOfFile:
            return;
    }
    // A start tag that leaves foreign content, or </br> and </p>.
    while (!stack_.empty()) {
        const Open& c = current();
        if (c.ns == Namespace::Html) break;
        if (c.ns == Namespace::MathMl &&
            (c.name == id(Tag::Mi) || c.name == id(Tag::Mo) || c.name == id(Tag::Mn) || c.name == id(Tag::Ms) ||
             c.name == id(Tag::Mtext) || (doc_.node(c.node).flags & kHtmlIntegrationPoint)))
            break;
        if (c.ns == Namespace::Svg &&
            (c.name == id(Tag::SvgForeignObject) || c.name == id(Tag::Desc) || c.name == id(Tag::Title)))
            break;
        pop();
    }
    process(mode_, t);
}

}  // namespace crawler::html
