// The "in body" insertion mode and the adoption agency algorithm.

#include <algorithm>

#include "crawler/html/foreign.h"
#include "crawler/html/parser.h"
#include "crawler/html/tag_sets.h"
#include "crawler/html/tree_builder.h"

namespace crawler::html {

namespace {

// Only the five HTML whitespace bytes count as space; any other byte, NUL included, makes this
// true.
bool has_non_space(std::string_view s) {
    for (const char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return true;
    return false;
}

// Only the first "type" attribute decides, compared ASCII case-insensitively. An input with no
// type attribute counts as not hidden, so it clears frameset_ok_.
bool type_is_hidden(const Token& t) {
    for (const TokenAttribute& a : t.attributes)
        if (a.name == "type") return ascii_iequals(a.value, "hidden");
    return false;
}

}  // namespace

void TreeBuilder::in_body(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            // A token that is exactly one NUL byte is dropped in body.
            if (t.text == std::string_view("\0", 1)) return;
            // Reopens formatting elements closed early, so text lands inside them; for example, in
            // <b>x<p>y the y goes into a new b inside the p.
            reconstruct_formatting();
            insert_characters(t.text);
            if (frameset_ok_ && has_non_space(t.text)) frameset_ok_ = false;
            return;
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag:
            return in_body_start_tag(t);
        case TokenType::EndTag:
            return in_body_end_tag(t);
        case TokenType::EndOfFile:
            // End of file with template modes pending runs the template rules; otherwise parsing
            // simply ends.
            if (!template_modes_.empty()) return in_template(t);
            return;  // stop parsing
    }
}

void TreeBuilder::in_body_start_tag(const Token& t) {
    switch (t.tag) {
        case Tag::Html:
            // A later <html> adds only the attributes the root html element lacks, and only when
            // no template is open.
            if (!has_open_template()) add_missing_attributes(stack_.front().node, t);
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
        case Tag::Title:
            return in_head(t);
        case Tag::Body:
            // <body> merges attributes only when the second stack entry is body and no template is
            // open; otherwise it is ignored.
            if (stack_.size() < 2 || !stack_[1].is(Tag::Body) || has_open_template()) return;
            frameset_ok_ = false;
            return add_missing_attributes(stack_[1].node, t);
        case Tag::Frameset:
            // <frameset> replaces the body: the body node leaves the tree, everything above the
            // html element is popped, and the frameset becomes current.
            if (stack_.size() < 2 || !stack_[1].is(Tag::Body) || !frameset_ok_) return;
            doc_.detach(stack_[1].node);
            while (stack_.size() > 1) pop();
            insert_html_element(t);
            mode_ = InsertionMode::InFrameset;
            return;
        case Tag::Address:
        case Tag::Article:
        case Tag::Aside:
        case Tag::Blockquote:
        case Tag::Center:
        case Tag::Details:
        case Tag::Dialog:
        case Tag::Dir:
        case Tag::Div:
        case Tag::Dl:
        case Tag::Fieldset:
        case Tag::Figcaption:
        case Tag::Figure:
        case Tag::Footer:
        case Tag::Header:
        case Tag::Hgroup:
        case Tag::Main:
        case Tag::Menu:
        case Tag::Nav:
        case Tag::Ol:
        case Tag::P:
        case Tag::Search:
        case Tag::Section:
        case Tag::Summary:
        case Tag::Ul:
            // Closing an open p first keeps block elements out of paragraphs; for example,
            // <p>a<div> closes the p before the div opens.
            close_p_in_button_scope();
            insert_html_element(t);
            return;
        case Tag::H1:
        case Tag::H2:
        case Tag::H3:
        case Tag::H4:
        case Tag::H5:
        case Tag::H6:
            close_p_in_button_scope();
            // A heading directly inside another heading closes it, so <h1><h2> yields sibling
            // headings.
            if (current().ns == Namespace::Html && sets::is_heading(current().name)) pop();
            insert_html_element(t);
            return;
        case Tag::Pre:
        case Tag::Listing:
            close_p_in_button_scope();
            insert_html_element(t);
            // The tokenizer side drops one newline right after the start tag, so a leading newline
            // in <pre> is not content.
            skip_newline_ = true;
            frameset_ok_ = false;
            return;
        case Tag::Form: {
            // While form_ is set outside templates, a second <form> is ignored; inside a template
            // the new form is not recorded in form_.
            if (form_ != kNoNode && !has_open_template()) return;
            close_p_in_button_scope();
            const NodeId form = insert_html_element(t);
            if (!has_open_template()) form_ = form;
            return;
        }
        case Tag::Li:
        case Tag::Dd:
        case Tag::Dt: {
            // Close an open list item of the same kind (li; or dd and dt)
            // unless a special element other than address, div and p comes
            // first.
            frameset_ok_ = false;
            // For dd and dt the higher of the two open items counts, since either closes the
            // other.
            const std::int32_t item = t.tag == Tag::Li ? stack_.last_html(id(Tag::Li))
                                                       : std::max(stack_.last_html(id(Tag::Dd)),
                                                                  stack_.last_html(id(Tag::Dt)));
            // The item closes only if no special element other than address, div and p lies above
            // it. For example, in li, div, <li> the div does not stop the close.
            if (item >= 0 && item >= stack_.nearest(OpenElements::kListItemStop)) {
                const NodeId node = stack_[static_cast<std::size_t>(item)].node;
                // Implied end tags are generated except for the item's own name, then everything
                // through the item is popped.
                generate_implied_end_tags(stack_[static_cast<std::size_t>(item)].name);
                pop_until_node(node);
            }
            close_p_in_button_scope();
            insert_html_element(t);
            return;
        }
        case Tag::Plaintext:
            close_p_in_button_scope();
            insert_html_element(t);
            // From here on the tokenizer treats the rest of the input as text.
            tokenizer_.set_state(Tokenizer::State::Plaintext);
            return;
        case Tag::Button:
            // A <button> inside an open button closes the old one, so buttons never nest.
            if (in_scope(Tag::Button, Scope::Default)) {
                generate_implied_end_tags();
                pop_until(Tag::Button);
            }
            reconstruct_formatting();
            insert_html_element(t);
            frameset_ok_ = false;
            return;
        case Tag::A: {
            // Looks for an a among the formatting entries after the last marker (kNoNode).
            for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i] != kNoNode;) {
                const NodeId a = formatting_[i];
                if (!doc_.is(a, Tag::A)) continue;
                // Runs the adoption agency for the old a, then removes it from both the list and
                // the stack in case it survived. Thus <a>1<a>2 leaves two sibling links.
                if (!adoption_agency(id(Tag::A))) in_body_any_other_end_tag(t);
                remove_formatting(a);
                remove_from_stack(a);
                break;
            }
            reconstruct_formatting();
            push_formatting(insert_html_element(t));
            return;
        }
        case Tag::B:
        case Tag::Big:
        case Tag::Code:
        case Tag::Em:
        case Tag::Font:
        case Tag::I:
        case Tag::S:
        case Tag::Small:
        case Tag::Strike:
        case Tag::Strong:
        case Tag::Tt:
        case Tag::U:
            reconstruct_formatting();
            // The new element also becomes a formatting entry, so later blocks can reopen it.
            push_formatting(insert_html_element(t));
            return;
        case Tag::Nobr:
            reconstruct_formatting();
            if (in_scope(Tag::Nobr, Scope::Default)) {
                // A nested nobr closes the earlier one through the adoption agency; formatting is
                // reconstructed again because the agency changed the stack.
                if (!adoption_agency(id(Tag::Nobr))) in_body_any_other_end_tag(t);
                reconstruct_formatting();
            }
            push_formatting(insert_html_element(t));
            return;
        case Tag::Applet:
        case Tag::Marquee:
        case Tag::Object:
            reconstruct_formatting();
            insert_html_element(t);
            // The marker keeps reconstruction and the adoption agency from reaching formatting
            // entries outside this element.
            push_marker();
            frameset_ok_ = false;
            return;
        case Tag::Table:
            // Only in full quirks mode does a table stay inside an open p.
            if (doc_.quirks_ != QuirksMode::Quirks) close_p_in_button_scope();
            insert_html_element(t);
            frameset_ok_ = false;
            mode_ = InsertionMode::InTable;
            return;
        case Tag::Area:
        case Tag::Br:
        case Tag::Embed:
        case Tag::Img:
        case Tag::Keygen:
        case Tag::Wbr:
            reconstruct_formatting();
            insert_html_element(t);
            // Void elements are popped straight away and never take children.
            pop();
            frameset_ok_ = false;
            return;
        case Tag::Input:
            // Inside a select fragment context the input is ignored; with a select in scope, the
            // select is closed first.
            if (fragment_ && context_.is(Tag::Select)) return;
            if (in_scope(Tag::Select, Scope::Default)) pop_until(Tag::Select);
            reconstruct_formatting();
            insert_html_element(t);
            pop();
            if (!type_is_hidden(t)) frameset_ok_ = false;
            return;
        case Tag::Param:
        case Tag::Source:
        case Tag::Track:
            insert_html_element(t);
            pop();
            return;
        case Tag::Hr:
            close_p_in_button_scope();
            // Inside a select, an hr first generates implied end tags, which closes an open option
            // or optgroup.
            if (in_scope(Tag::Select, Scope::Default)) generate_implied_end_tags();
            insert_html_element(t);
            pop();
            frameset_ok_ = false;
            return;
        case Tag::Image: {
            // "Change the token's tag name to img and reprocess it."
            Token img = t;
            img.tag = Tag::Img;
            img.name = static_name(id(Tag::Img));
            return dispatch(img);
        }
        case Tag::Textarea:
            // The textarea content is tokenized as RCDATA; original_mode_ records where Text mode
            // returns at its end tag.
            insert_html_element(t);
            skip_newline_ = true;
            tokenizer_.set_state(Tokenizer::State::Rcdata);
            original_mode_ = mode_;
            frameset_ok_ = false;
            mode_ = InsertionMode::Text;
            return;
        case Tag::Xmp:
            close_p_in_button_scope();
            reconstruct_formatting();
            frameset_ok_ = false;
            // parse_raw_text inserts the element and reads its content as raw text until the
            // matching end tag.
            return parse_raw_text(t, Tokenizer::State::Rawtext);
        case Tag::Iframe:
            frameset_ok_ = false;
            return parse_raw_text(t, Tokenizer::State::Rawtext);
        case Tag::Noembed:
            return parse_raw_text(t, Tokenizer::State::Rawtext);
        case Tag::Select:
            if (fragment_ && context_.is(Tag::Select)) return;
            // A <select> inside an open select closes it instead of nesting.
            if (in_scope(Tag::Select, Scope::Default)) return pop_until(Tag::Select);
            reconstruct_formatting();
            insert_html_element(t);
            frameset_ok_ = false;
            return;
        case Tag::Optgroup:
        case Tag::Option:
            // Inside a select, implied end tags are generated, with an open optgroup kept when the
            // new tag is option. Outside a select, only an open option closes.
            if (in_scope(Tag::Select, Scope::Default))
                generate_implied_end_tags(t.tag == Tag::Option ? id(Tag::Optgroup) : 0);
            else if (current().is(Tag::Option))
                pop();
            reconstruct_formatting();
            insert_html_element(t);
            return;
        case Tag::Rb:
        case Tag::Rtc:
            // rb and rtc close implied elements inside ruby, including an open rt or rp.
            if (in_scope(Tag::Ruby, Scope::Default)) generate_implied_end_tags();
            insert_html_element(t);
            return;
        case Tag::Rp:
        case Tag::Rt:
            // rp and rt keep an open rtc while closing other implied elements.
            if (in_scope(Tag::Ruby, Scope::Default)) generate_implied_end_tags(id(Tag::Rtc));
            insert_html_element(t);
            return;
        case Tag::Math:
        case Tag::Svg:
            reconstruct_formatting();
            // math and svg open foreign content; later tokens go through foreign_content while
            // they are current.
            insert_foreign_element(t, t.tag == Tag::Math ? Namespace::MathMl : Namespace::Svg);
            if (t.self_closing) pop();
            return;
        case Tag::Caption:
        case Tag::Col:
        case Tag::Colgroup:
        case Tag::Frame:
        case Tag::Head:
        case Tag::Tbody:
        case Tag::Td:
        case Tag::Tfoot:
        case Tag::Th:
        case Tag::Thead:
        case Tag::Tr:
            // Table parts, head and frame have no meaning in body and are ignored.
            return;
        default:
            // Any other start tag becomes an ordinary element after reconstruction.
            reconstruct_formatting();
            insert_html_element(t);
            return;
    }
}

void TreeBuilder::in_body_end_tag(const Token& t) {
    switch (t.tag) {
        case Tag::Template:
            return in_head(t);
        case Tag::Body:
            // </body> only switches mode; its elements stay on the stack.
            if (!in_scope(Tag::Body, Scope::Default)) return;
            mode_ = InsertionMode::AfterBody;
            return;
        case Tag::Html:
            if (!in_scope(Tag::Body, Scope::Default)) return;
            mode_ = InsertionMode::AfterBody;
            // </html> switches to after body and then reprocesses the token in that mode.
            return dispatch(t);
        case Tag::Address:
        case Tag::Article:
        case Tag::Aside:
        case Tag::Blockquote:
        case Tag::Button:
        case Tag::Center:
        case Tag::Details:
        case Tag::Dialog:
        case Tag::Dir:
        case Tag::Div:
        case Tag::Dl:
        case Tag::Fieldset:
        case Tag::Figcaption:
        case Tag::Figure:
        case Tag::Footer:
        case Tag::Header:
        case Tag::Hgroup:
        case Tag::Listing:
        case Tag::Main:
        case Tag::Menu:
        case Tag::Nav:
        case Tag::Ol:
        case Tag::Pre:
        case Tag::Search:
        case Tag::Section:
        case Tag::Select:
        case Tag::Summary:
        case Tag::Ul:
            // These end tags close only an element in scope, popping through it after implied end
            // tags.
            if (!in_scope(t.tag, Scope::Default)) return;
            generate_implied_end_tags();
            return pop_until(t.tag);
        case Tag::Form:
            // Outside templates form_ is cleared even when the form cannot close.
            // remove_from_stack takes the form out wherever it is instead of popping what lies
            // above it.
            if (!has_open_template()) {
                const NodeId node = form_;
                form_ = kNoNode;
                if (node == kNoNode || !node_in_scope(node)) return;
                generate_implied_end_tags();
                return remove_from_stack(node);
            }
            if (!in_scope(Tag::Form, Scope::Default)) return;
            generate_implied_end_tags();
            return pop_until(Tag::Form);
        case Tag::P:
            // A stray </p> first creates an empty p, so it yields <p></p>.
            if (!in_scope(Tag::P, Scope::Button)) insert_html_element(Tag::P);
            return close_p_element();
        case Tag::Li:
            // li uses list-item scope, so an enclosing ol or ul hides an outer li.
            if (!in_scope(Tag::Li, Scope::ListItem)) return;
            generate_implied_end_tags(id(Tag::Li));
            return pop_until(Tag::Li);
        case Tag::Dd:
        case Tag::Dt:
            if (!in_scope(t.tag, Scope::Default)) return;
            generate_implied_end_tags(id(t.tag));
            return pop_until(t.tag);
        case Tag::H1:
        case Tag::H2:
        case Tag::H3:
        case Tag::H4:
        case Tag::H5:
        case Tag::H6:
            // Any open heading closes any other, so <h1>x</h2> closes the h1.
            if (!in_scope_any({Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6}, Scope::Default)) return;
            generate_implied_end_tags();
            return pop_until_one_of({Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6});
        case Tag::A:
        case Tag::B:
        case Tag::Big:
        case Tag::Code:
        case Tag::Em:
        case Tag::Font:
        case Tag::I:
        case Tag::Nobr:
        case Tag::S:
        case Tag::Small:
        case Tag::Strike:
        case Tag::Strong:
        case Tag::Tt:
        case Tag::U:
            // When the agency finds no formatting entry, the ordinary end-tag rule applies.
            if (!adoption_agency(id(t.tag))) in_body_any_other_end_tag(t);
            return;
        case Tag::Applet:
        case Tag::Marquee:
        case Tag::Object:
            if (!in_scope(t.tag, Scope::Default)) return;
            generate_implied_end_tags();
            pop_until(t.tag);
            // Drops the formatting entries up to the marker pushed by the matching start tag.
            return clear_formatting_to_last_marker();
        case Tag::Br:
            // Treated as a <br> start tag without attributes.
            reconstruct_formatting();
            // An end tag </br> inserts a <br> element with no attributes.
            insert_html_element(Tag::Br);
            pop();
            frameset_ok_ = false;
            return;
        default:
            return in_body_any_other_end_tag(t);
    }
}

void TreeBuilder::in_body_any_other_end_tag(const Token& t) {
    std::uint32_t name = id(t.tag);
    if (t.tag == Tag::Unknown) {
        // A name no element was ever created with matches nothing open.
        const auto it = doc_.name_ids_.find(t.name);
        // A name never interned was never given to an element, so nothing can match it.
        if (it == doc_.name_ids_.end()) return;
        name = it->second;
    }
    // The topmost element of that name closes, unless a special element
    // stands above it.
    const std::int32_t match = stack_.last_html(name);
    // A special element above the match blocks it; for example, <span><div></span> is ignored
    // because div lies above span.
    if (match < 0 || match < stack_.nearest(OpenElements::kSpecial)) return;
    generate_implied_end_tags(name);
    pop_until_node(stack_[static_cast<std::size_t>(match)].node);
}

bool TreeBuilder::adoption_agency(std::uint32_t subject) {
    // 1-2. A current node of that name that is not a formatting entry just
    // closes.
    if (current().ns == Namespace::Html && current().name == subject &&
        !(doc_.node(current().node).flags & kFormatting)) {
        // A plain current element of that name is just popped, and the agency reports success.
        pop();
        return true;
    }
    // 3-4. The outer loop, at most eight times.
    for (int outer = 0; outer < 8; ++outer) {
        // 4.3. The formatting element: the last entry of that name after the
        // last marker.
        std::ptrdiff_t fe_entry = -1;
        for (std::size_t i = formatting_.size(); i-- > 0 && formatting_[i] != kNoNode;) {
            const Node& n = doc_.node(formatting_[i]);
            if (n.ns == Namespace::Html && n.name == subject) {
                fe_entry = static_cast<std::ptrdiff_t>(i);
                break;
            }
        }
        // false sends the caller to the any-other-end-tag rule.
        if (fe_entry < 0) return false;
        const NodeId formatting_element = formatting_[static_cast<std::size_t>(fe_entry)];
        // 4.4-4.5.
        const std::ptrdiff_t fe_index = stack_index(formatting_element);
        // A formatting element already off the stack only loses its list entry.
        if (fe_index < 0) {
            remove_formatting(formatting_element);
            return true;
        }
        // A formatting element out of scope leaves everything unchanged, and the token is ignored.
        if (!node_in_scope(formatting_element)) return true;
        // 4.7. The furthest block: the first special element above it.
        std::size_t fb_index = 0;
        for (std::size_t i = static_cast<std::size_t>(fe_index) + 1; i < stack_.size(); ++i) {
            // below[kSpecial] equal to i means the nearest special element at or below i is i
            // itself, that is, element i is special.
            if (stack_[i].below[OpenElements::kSpecial] == static_cast<std::int32_t>(i)) {
                fb_index = i;
                break;
            }
        }
        // 4.8. No furthest block: pop up to the formatting element.
        if (fb_index == 0) {
            pop_until_node(formatting_element);
            remove_formatting(formatting_element);
            return true;
        }
        // For example, with <b>1<p>2</b>, html, body, b, p is open with fe_index 2 and fb_index 3.
        // The p moves under body, and a new b takes "2" inside the p.
        const NodeId furthest_block = stack_[fb_index].node;
        // 4.9-4.10. Common ancestor and bookmark (kNoNode: the formatting
        // element's own entry).
        const NodeId common_ancestor = stack_[static_cast<std::size_t>(fe_index) - 1].node;
        NodeId bookmark_after = kNoNode;
        // 4.11-4.13. The inner loop, walking from the furthest block down to
        // the formatting element. Entries leaving the stack are marked and
        // squeezed out afterwards.
        NodeId last_node = furthest_block;
        std::size_t node_index = fb_index;
        for (int inner = 1;; ++inner) {
            --node_index;
            const NodeId node = stack_[node_index].node;
            if (node == formatting_element) break;
            std::ptrdiff_t entry = formatting_index(node);
            // From the fourth step on, a node's formatting entry is dropped, so the node is
            // removed rather than cloned.
            if (inner > 3 && entry >= 0) {
                remove_formatting(node);
                entry = -1;
            }
            if (entry < 0) {
                // A node without a formatting entry loses kOpen and is marked; squeeze later takes
                // it off the stack.
                doc_.nodes_[node].flags &= static_cast<std::uint16_t>(~kOpen);
                stack_.mark_removed(node_index);
                continue;
            }
            // The clone takes the node's place in the list and on the stack. The first clone made
            // next to the furthest block becomes the bookmark.
            const NodeId fresh = clone_element(node);
            doc_.nodes_[node].flags &= static_cast<std::uint16_t>(~(kOpen | kFormatting));
            doc_.nodes_[fresh].flags |= kOpen | kFormatting;
            formatting_[static_cast<std::size_t>(entry)] = fresh;
            stack_.replace(node_index, fresh);
            if (last_node == furthest_block) bookmark_after = fresh;
            // The chain built so far moves under the clone, so cloned formatting wraps the
            // furthest block's branch.
            doc_.detach(last_node);
            doc_.append_child(fresh, last_node);
            last_node = fresh;
        }
        // 4.14. Last node goes where the common ancestor takes children.
        doc_.detach(last_node);
        // appropriate_place picks where the common ancestor takes the moved node.
        insert_at(appropriate_place(common_ancestor), last_node);
        // 4.15-4.17. A new formatting element takes the furthest block's
        // children and becomes its only child.
        const NodeId fresh = clone_element(formatting_element);
        // Every child of the furthest block moves, in order, into the new formatting element.
        while (doc_.node(furthest_block).first_child != kNoNode) {
            const NodeId child = doc_.node(furthest_block).first_child;
            doc_.detach(child);
            doc_.append_child(fresh, child);
        }
        doc_.append_child(furthest_block, fresh);
        // 4.18. The list: the new element at the bookmark.
        const std::ptrdiff_t fe_position = formatting_index(formatting_element);
        if (bookmark_after == kNoNode) {
            formatting_[static_cast<std::size_t>(fe_position)] = fresh;
        } else {
            // The bookmark index is looked up after the erase, since erasing shifted later entries
            // by one.
            formatting_.erase(formatting_.begin() + fe_position);
            formatting_.insert(formatting_.begin() + formatting_index(bookmark_after) + 1, fresh);
        }
        // The old formatting element is neither open nor a formatting entry any more; the new one
        // is both.
        doc_.nodes_[formatting_element].flags &= static_cast<std::uint16_t>(~(kOpen | kFormatting));
        doc_.nodes_[fresh].flags |= kOpen | kFormatting;
        // 4.19. The stack: without the formatting element and the removed
        // entries, the new element right after the furthest block.
        stack_.squeeze(static_cast<std::size_t>(fe_index), furthest_block, fresh);
    }
    // After eight outer passes the token counts as handled even if formatting remains.
    return true;
}

}  // namespace crawler::html
