// The insertion modes of tables and templates: "in table" and "in table
// text", caption, column group, table body, row, cell and "in template".

#include "crawler/html/foreign.h"
#include "crawler/html/token_tests.h"
#include "crawler/html/tree_builder.h"

namespace crawler::html {

using namespace token_tests;

// The "in table" insertion mode. Start tags that build table structure clear the stack back to the
// table, insert any implied wrapper, switch mode and, where the token still has to be placed,
// reprocess it through dispatch. Tokens that fall out of the switches go to
// in_table_anything_else.
void TreeBuilder::in_table(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const Open& c = current();
            // With any other current node the text falls through to in_table_anything_else and is
            // foster-parented.
            if (c.is(Tag::Table) || c.is(Tag::Tbody) || c.is(Tag::Template) || c.is(Tag::Tfoot) ||
                c.is(Tag::Thead) || c.is(Tag::Tr)) {
                pending_table_text_.clear();
                pending_table_text_has_non_space_ = false;
                // original_mode_ is the mode in_table_text returns to once a token other than
                // characters arrives.
                original_mode_ = mode_;
                mode_ = InsertionMode::InTableText;
                // Reprocessed in the new mode, so this same token becomes the first piece of
                // pending text.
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
                    // The marker stops formatting elements opened before the caption from being
                    // reconstructed inside it; in_caption clears back to it when the caption
                    // closes.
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
                    // A bare <col> gets an implied colgroup and is then reprocessed in column
                    // group mode, which inserts it there.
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
                    // A cell or row without a section gets an implied tbody; table body mode may
                    // in turn imply a tr for a cell.
                    insert_html_element(Tag::Tbody);
                    mode_ = InsertionMode::InTableBody;
                    return dispatch(t);
                case Tag::Table:
                    // A nested <table> start tag closes the open table, or is ignored when none is
                    // in table scope, and is then reprocessed in the mode reset_insertion_mode
                    // picks, so the new table becomes a sibling.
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
                    // Only a type of hidden, compared ASCII case-insensitively, keeps the input
                    // inside the table; any other input is foster-parented through the
                    // anything-else path.
                    for (const TokenAttribute& a : t.attributes)
                        if (a.name == "type") hidden = ascii_iequals(a.value, "hidden");
                    if (!hidden) break;
                    insert_html_element(t);
                    return pop();
                }
                case Tag::Form:
                    // Ignored inside a template or while form_ is already set.
                    if (has_open_template() || form_ != kNoNode) return;
                    // The form is recorded in form_ but popped at once, so the content after it is
                    // not placed inside it.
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
    // Runs the body rules with foster parenting on, so nodes that would land inside the table are
    // placed before it.
    foster_parenting_ = true;
    in_body(t);
    foster_parenting_ = false;
}

// Collects character tokens in table text and drops a token that is a single U+0000. The first
// other token flushes the pieces: if any piece held a non-space character, every piece, spaces
// included, is foster-parented; otherwise all are inserted in place. The saved mode is then
// restored and the token reprocessed there.
void TreeBuilder::in_table_text(const Token& t) {
    if (t.type == TokenType::Characters) {
        if (t.text == std::string_view("\0", 1)) return;
        pending_table_text_.push_back(t.text);
        // Once set, the flag stays set until in_table resets it for the next run of table text.
        if (!pending_table_text_has_non_space_ && leading_spaces(t.text) != t.text.size())
            pending_table_text_has_non_space_ = true;
        return;
    }
    // Non-space text is foster-parented as the "anything else" entry of
    // "in table" says; space only is inserted where it stands.
    for (const std::string_view text : pending_table_text_) {
        if (pending_table_text_has_non_space_) {
            // One token per stored piece, so foster parenting runs through the body rules
            // unchanged.
            Token chars;
            chars.type = TokenType::Characters;
            chars.text = text;
            in_table_anything_else(chars);
        } else {
            insert_characters(text);
        }
    }
    pending_table_text_.clear();
    // Restoring the mode before dispatch makes the flushing token go to the mode that started the
    // text, such as table body mode for a <tr> after stray text.
    mode_ = original_mode_;
    dispatch(t);
}

// Caption mode. </caption> closes the caption; table structure start tags and </table> close it
// the same way and are then reprocessed in table mode. Without a caption in table scope the token
// is ignored.
void TreeBuilder::in_caption(const Token& t) {
    const bool closes = is_end(t, Tag::Table) ||
                        (t.type == TokenType::StartTag &&
                         one_of(t.tag, {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Td, Tag::Tfoot,
                                        Tag::Th, Tag::Thead, Tag::Tr}));
    if (is_end(t, Tag::Caption) || closes) {
        if (!in_scope(Tag::Caption, Scope::Table)) return;
        generate_implied_end_tags();
        pop_until(Tag::Caption);
        // Drops the formatting entries back to the marker pushed when the caption opened.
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

// Column group mode. Leading spaces stay in the colgroup. The first non-space character, or any
// token not handled here, closes the colgroup and is reprocessed in table mode, but only when the
// current node is a colgroup; otherwise the token is ignored.
void TreeBuilder::in_column_group(const Token& t) {
    switch (t.type) {
        case TokenType::Characters: {
            const std::size_t n = leading_spaces(t.text);
            // For "  x" the two spaces are inserted here and only "x" is reprocessed below, so the
            // spaces are not inserted twice.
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

// Table body mode. Rows open here and a stray cell gets an implied tr. Closing a section needs
// that section in table scope; other section start tags and </table> close the open section and
// are reprocessed; everything else goes to in_table.
void TreeBuilder::in_table_body(const Token& t) {
    if (is_start(t, Tag::Tr)) {
        // Clearing back to the section makes the row open directly inside tbody, thead or tfoot.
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
        // Without any section open in table scope the token is ignored.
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

// Row mode. A cell start tag opens the cell and pushes a marker. </tr> closes the row; row-closing
// start tags, </table> and section end tags close it too and are then reprocessed in table body
// mode.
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
        // A section end tag needs its own section in table scope as well as a tr; otherwise it is
        // ignored.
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

// Cell mode. </td> or </th> closes the cell of that name; table structure start tags and table
// element end tags first close whichever cell is open and are then reprocessed.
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
        // Either cell kind counts, so <td><th> closes the td before the th opens.
        if (!in_scope_any({Tag::Td, Tag::Th}, Scope::Table)) return;
        close_the_cell();
        return dispatch(t);
    }
    if (t.type == TokenType::EndTag) {
        if (one_of(t.tag, {Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html})) return;
        if (one_of(t.tag, {Tag::Table, Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Tr})) {
            // Checked against the end tag's own element: a </tbody> with no tbody in table scope
            // is ignored and the cell stays open.
            if (!in_scope(t.tag, Scope::Table)) return;
            close_the_cell();
            return dispatch(t);
        }
    }
    in_body(t);
}

// Template mode. Head-content tags go to in_head. Any other start tag picks the mode its element
// implies, replaces the top of template_modes_ with it and is reprocessed there; a <tr>, for
// instance, moves to table body mode. End tags other than </template> are ignored.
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
            // With no template open at end of file nothing more is done.
            if (!has_open_template()) return;
            // Otherwise the template is closed with its formatting entries and mode entry, and end
            // of file is reprocessed in the mode reset_insertion_mode picks, so nested templates
            // close one per pass.
            pop_until(Tag::Template);
            clear_formatting_to_last_marker();
            template_modes_.pop_back();
            reset_insertion_mode();
            return dispatch(t);
    }
}

}  // namespace crawler::html
