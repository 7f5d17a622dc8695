#pragma once
// Tree construction (internal to the parser): the insertion modes of the
// HTML standard, the stack of open elements, the list of active formatting
// elements, foster parenting and foreign content. The steps carry the
// standard's names so they can be read side by side with it.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "crawler/html/document.h"
#include "crawler/html/open_elements.h"
#include "crawler/html/tokenizer.h"

namespace crawler::html {

enum class InsertionMode : std::uint8_t {
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    InHeadNoscript,
    AfterHead,
    InBody,
    Text,
    InTable,
    InTableText,
    InCaption,
    InColumnGroup,
    InTableBody,
    InRow,
    InCell,
    InTemplate,
    AfterBody,
    InFrameset,
    AfterFrameset,
    AfterAfterBody,
    AfterAfterFrameset,
};

class TreeBuilder {
public:
    // Parses `html` into doc (which keeps a repaired copy of it when the
    // input stream needs one).
    TreeBuilder(Document& doc, std::string_view html);

    // The HTML fragment parsing algorithm's set-up for a context element.
    void set_fragment_context(std::string_view name, Namespace ns);

    void run();

private:
    using Open = OpenElements::Entry;
    // "The appropriate place for inserting a node": inside parent, before
    // `before` (kNoNode: as its last child).
    struct Place {
        NodeId parent;
        NodeId before;
    };
    enum class Scope : std::uint8_t { Default, ListItem, Button, Table };

    static std::string_view prepare_input(Document& doc, std::string_view html);

    // Dispatch.
    void dispatch(const Token& t);
    void process(InsertionMode mode, const Token& t);
    void reprocess_characters(InsertionMode mode, std::string_view text);
    bool use_insertion_mode(const Token& t) const;

    // Insertion modes.
    void initial(const Token& t);
    void before_html(const Token& t);
    void before_head(const Token& t);
    void in_head(const Token& t);
    void in_head_noscript(const Token& t);
    void after_head(const Token& t);
    void in_body(const Token& t);
    void in_body_start_tag(const Token& t);
    void in_body_end_tag(const Token& t);
    void in_body_any_other_end_tag(const Token& t);
    void text_mode(const Token& t);
    void in_table(const Token& t);
    void in_table_anything_else(const Token& t);
    void in_table_text(const Token& t);
    void in_caption(const Token& t);
    void in_column_group(const Token& t);
    void in_table_body(const Token& t);
    void in_row(const Token& t);
    void in_cell(const Token& t);
    void in_template(const Token& t);
    void after_body(const Token& t);
    void in_frameset(const Token& t);
    void after_frameset(const Token& t);
    void after_after_body(const Token& t);
    void after_after_frameset(const Token& t);
    void foreign_content(const Token& t);

    // Stack of open elements.
    const Open& current() const { return stack_.back(); }
    const Open& adjusted_current() const;
    void push(NodeId node, std::uint32_t key = 0);
    void pop();
    void pop_until(Tag tag);                 // pops up to and including an HTML `tag`
    void pop_until_one_of(std::initializer_list<Tag> tags);
    void pop_until_node(NodeId node);
    void remove_from_stack(NodeId node);
    void make_room();
    // Index of `node` in the stack, searched from the top; -1 when absent.
    std::ptrdiff_t stack_index(NodeId node) const;
    bool in_scope(Tag tag, Scope scope) const;
    bool in_scope_any(std::initializer_list<Tag> tags, Scope scope) const;
    bool node_in_scope(NodeId node) const;
    bool has_open_template() const { return stack_.last_html(id(Tag::Template)) >= 0; }
    void generate_implied_end_tags(std::uint32_t except_name = 0);
    void generate_all_implied_end_tags_thoroughly();
    void close_p_element();
    void close_p_in_button_scope();
    void clear_stack_back_to(std::initializer_list<Tag> tags);
    void reset_insertion_mode();
    void close_the_cell();

    // Active formatting elements.
    void push_formatting(NodeId node);
    void push_marker();
    void clear_formatting_to_last_marker();
    void remove_formatting(NodeId node);
    std::ptrdiff_t formatting_index(NodeId node) const;
    void reconstruct_formatting();
    bool adoption_agency(std::uint32_t subject);

    // Node creation and insertion.
    Place appropriate_place(std::optional<NodeId> override_target = std::nullopt) const;
    void insert_at(const Place& place, NodeId node);
    NodeId create_element(const Token& t, Namespace ns, std::uint32_t name);
    NodeId create_element(Tag tag);
    NodeId clone_element(NodeId element);
    NodeId insert_html_element(const Token& t);
    NodeId insert_html_element(Tag tag);
    NodeId insert_foreign_element(const Token& t, Namespace ns);
    void insert_characters(std::string_view text);
    void insert_comment(std::string_view data, std::optional<Place> place = std::nullopt);
    void parse_raw_text(const Token& t, Tokenizer::State state);
    void add_missing_attributes(NodeId element, const Token& t);
    std::uint32_t name_id(const Token& t);
    std::optional<InsertionMode> mode_for(const Open& node, bool last) const;

    Document& doc_;
    Tokenizer tokenizer_;
    InsertionMode mode_ = InsertionMode::Initial;
    InsertionMode original_mode_ = InsertionMode::Initial;
    std::vector<InsertionMode> template_modes_;
    OpenElements stack_;
    std::vector<NodeId> formatting_;  // kNoNode is a marker
    NodeId head_ = kNoNode;
    NodeId form_ = kNoNode;
    bool frameset_ok_ = true;
    bool foster_parenting_ = false;
    bool skip_newline_ = false;
    std::size_t reconstruct_budget_ = 0;  // elements reconstruction may still create
    std::unordered_map<NodeId, std::unordered_set<std::string_view>> merged_names_;
    std::vector<std::string_view> pending_table_text_;
    bool pending_table_text_has_non_space_ = false;
    // Fragment parsing: the context element, when there is one.
    bool fragment_ = false;
    Open context_{};
    NodeId context_node_ = kNoNode;
};

}  // namespace crawler::html
