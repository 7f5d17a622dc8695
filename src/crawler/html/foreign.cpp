/*
 * Converts tokenizer attributes into stored attributes for MathML and SVG elements, and applies
 * the tree builder's rules to each token while the adjusted current node is foreign.
 * adjust_attribute binary-searches the sorted SVG rename table, then linearly scans the
 * foreign-attribute table for names starting with "xlink:" or "xml". TreeBuilder::foreign_content
 * handles each token in one of three ways. It inserts the token into the foreign subtree, or
 * closes a matching foreign element. Otherwise it pops foreign elements until an HTML element or
 * integration point is current and hands the token to process(mode_, t).
 */
#include "crawler/html/foreign.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/text.h"
#include "crawler/html/tag_sets.h"
#include "crawler/html/token_tests.h"
#include "crawler/html/tree_builder.h"

namespace crawler::html {

namespace {

// Pairs the lower-case name a token carries with the camel-case name the stored SVG attribute
// gets; both are views into literals, so the table stays constexpr.
struct Rename {
    std::string_view from;
    std::string_view to;
};

// "Adjust SVG attributes", sorted by the lower-case name.
constexpr std::array<Rename, 58> kSvgAttributes = {{
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
}};
// adjust_attribute's lower_bound needs this order by `from`, so an entry added out of place fails
// the build instead of silently never matching.
static_assert(std::is_sorted(kSvgAttributes.begin(), kSvgAttributes.end(),
                             [](const Rename& a, const Rename& b) { return a.from < b.from; }));

// Maps the qualified name as it arrives in the token to the namespace and local name stored on the
// element.
struct ForeignAttribute {
    std::string_view qualified;
    AttrNamespace ns;
    std::string_view local;
};

// "Adjust foreign attributes".
constexpr std::array<ForeignAttribute, 11> kForeignAttributes = {{
    {"xlink:actuate", AttrNamespace::XLink, "actuate"},
    {"xlink:arcrole", AttrNamespace::XLink, "arcrole"},
    {"xlink:href", AttrNamespace::XLink, "href"},
    {"xlink:role", AttrNamespace::XLink, "role"},
    {"xlink:show", AttrNamespace::XLink, "show"},
    {"xlink:title", AttrNamespace::XLink, "title"},
    {"xlink:type", AttrNamespace::XLink, "type"},
    {"xml:lang", AttrNamespace::Xml, "lang"},
    {"xml:space", AttrNamespace::Xml, "space"},
    {"xmlns", AttrNamespace::Xmlns, "xmlns"},
    {"xmlns:xlink", AttrNamespace::Xmlns, "xlink"},
}};

}  // namespace

Attribute adjust_attribute(const TokenAttribute& a, Namespace ns) {
    // HTML elements keep every attribute exactly as tokenized, in no namespace.
    if (ns == Namespace::Html) return {a.name, a.value, AttrNamespace::None};
    // definitionurl is the only MathML rename; any other MathML attribute falls through to the
    // foreign-attribute check below.
    if (ns == Namespace::MathMl && a.name == "definitionurl") return {"definitionURL", a.value, AttrNamespace::None};
    if (ns == Namespace::Svg) {
        // Heterogeneous comparison of a table entry against the token's name; for example
        // "viewbox" finds {"viewbox", "viewBox"} and is stored as viewBox.
        const auto it = std::lower_bound(kSvgAttributes.begin(), kSvgAttributes.end(), a.name,
                                         [](const Rename& r, std::string_view n) { return r.from < n; });
        // An SVG name missing from the table falls through, so "xlink:href" on an SVG element
        // still gets the XLink namespace below.
        if (it != kSvgAttributes.end() && it->from == a.name) return {it->to, a.value, AttrNamespace::None};
    }
    // The prefix test skips the scan for most names; "xml" covers both "xml:" and "xmlns". For
    // example "xmlns:xlink" becomes local name "xlink" in namespace Xmlns.
    if (a.name.starts_with("xlink:") || a.name.starts_with("xml")) {
        for (const ForeignAttribute& f : kForeignAttributes)
            if (f.qualified == a.name) return {f.local, a.value, f.ns};
    }
    return {a.name, a.value, AttrNamespace::None};
}

// Exposed through foreign.h so in_body.cpp can compare attribute values such as type="HIDDEN"
// without its own case folding.
bool ascii_iequals(std::string_view a, std::string_view b) { return text::iequals_ascii(a, b); }

// The rules for parsing tokens in foreign content (MathML and SVG).
void TreeBuilder::foreign_content(const Token& t) {
    switch (t.type) {
        case TokenType::Characters:
            // A token that is exactly one NUL byte becomes U+FFFD, and this return leaves
            // frameset_ok_ untouched.
            if (t.text == std::string_view("\0", 1)) return insert_characters("\xEF\xBF\xBD");
            insert_characters(t.text);
            // Only a run made entirely of whitespace keeps frameset_ok_; any other character
            // clears it.
            if (token_tests::leading_spaces(t.text) != t.text.size()) frameset_ok_ = false;
            return;
        case TokenType::Comment:
            return insert_comment(t.text);
        case TokenType::Doctype:
            return;
        case TokenType::StartTag: {
            // Start tags in the breakout set leave foreign content through the popping loop after
            // the switch.
            bool breakout = (sets::flags(id(t.tag)) & sets::kBreakout) != 0;
            // <font> breaks out only with a color, face or size attribute; without one it becomes
            // a foreign element like any other tag.
            if (t.tag == Tag::Font) {
                breakout = false;
                for (const TokenAttribute& a : t.attributes)
                    if (a.name == "color" || a.name == "face" || a.name == "size") breakout = true;
            }
            if (!breakout) {
                // The new element takes the adjusted current node's namespace, so a <g> inside
                // <svg> is created in SVG.
                const Namespace ns = adjusted_current().ns;
                insert_foreign_element(t, ns);
                // A self-closing foreign element is popped at once, so it never takes children.
                if (t.self_closing) pop();
                return;
            }
            break;
        }
        case TokenType::EndTag: {
            // </br> and </p> leave the switch and are handled like breakout start tags below.
            if (t.tag == Tag::Br || t.tag == Tag::P) break;
            // Any other end tag (an SVG script's end included): close the
            // topmost open element of that name, unless an HTML element comes
            // first, which hands the token to the insertion mode.
            if (stack_.size() == 1) return;
            // A known tag uses its static id, and an unknown name uses its interned id. A name
            // never interned gets 0, which no open element can carry.
            const auto key = doc_.name_ids_.find(t.name);
            const std::uint32_t name = t.tag != Tag::Unknown ? id(t.tag)
                                       : key != doc_.name_ids_.end() ? key->second
                                                                     : 0;
            // Index of the topmost foreign element with that name, or -1 when none is open.
            const std::int32_t match = name != 0 ? stack_.last_foreign(name) : -1;
            // The match counts only above the nearest HTML element. For example, with html, body,
            // svg, g open, </g> matches index 3 above body at 1 and pops through g; -1 never
            // passes.
            if (match > stack_.nearest(OpenElements::kHtmlElement))
                return pop_until_node(stack_[static_cast<std::size_t>(match)].node);
            // No foreign match above an HTML element: the insertion mode's end-tag rules decide.
            return process(mode_, t);
        }
        case TokenType::EndOfFile:
            // End of file is ignored here, in foreign content.
            return;
    }
    // A start tag that leaves foreign content, or </br> and </p>.
    while (!stack_.empty()) {
        const Open& c = current();
        if (c.ns == Namespace::Html) break;
        // MathML text integration points (mi, mo, mn, ms, mtext) and annotation-xml flagged as an
        // HTML integration point stop the popping.
        if (c.ns == Namespace::MathMl &&
            (c.name == id(Tag::Mi) || c.name == id(Tag::Mo) || c.name == id(Tag::Mn) || c.name == id(Tag::Ms) ||
             c.name == id(Tag::Mtext) || (doc_.node(c.node).flags & kHtmlIntegrationPoint)))
            break;
        // SVG foreignObject, desc and title also stop the popping.
        if (c.ns == Namespace::Svg &&
            (c.name == id(Tag::SvgForeignObject) || c.name == id(Tag::Desc) || c.name == id(Tag::Title)))
            break;
        pop();
    }
    // Reprocesses the token in the current insertion mode, now with a non-foreign or
    // integration-point current node.
    process(mode_, t);
}

}  // namespace crawler::html
