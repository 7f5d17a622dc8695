#include "crawler/html/foreign.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/text.h"

namespace crawler::html {

namespace {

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
static_assert(std::is_sorted(kSvgAttributes.begin(), kSvgAttributes.end(),
                             [](const Rename& a, const Rename& b) { return a.from < b.from; }));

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
    if (ns == Namespace::Html) return {a.name, a.value, AttrNamespace::None};
    if (ns == Namespace::MathMl && a.name == "definitionurl") return {"definitionURL", a.value, AttrNamespace::None};
    if (ns == Namespace::Svg) {
        const auto it = std::lower_bound(kSvgAttributes.begin(), kSvgAttributes.end(), a.name,
                                         [](const Rename& r, std::string_view n) { return r.from < n; });
        if (it != kSvgAttributes.end() && it->from == a.name) return {it->to, a.value, AttrNamespace::None};
    }
    if (a.name.starts_with("xlink:") || a.name.starts_with("xml")) {
        for (const ForeignAttribute& f : kForeignAttributes)
            if (f.qualified == a.name) return {f.local, a.value, f.ns};
    }
    return {a.name, a.value, AttrNamespace::None};
}

bool ascii_iequals(std::string_view a, std::string_view b) { return text::iequals_ascii(a, b); }

bool same_element(const Document& doc, NodeId a, NodeId b) {
    const Node& x = doc.node(a);
    const Node& y = doc.node(b);
    if (x.name != y.name || x.ns != y.ns) return false;
    const auto xa = doc.attributes(a);
    const auto ya = doc.attributes(b);
    if (xa.size() != ya.size()) return false;
    if (xa.data() == ya.data()) return true;  // copies share their list
    auto same = [](const Attribute& p, const Attribute& q) {
        return p.ns == q.ns && p.name == q.name && p.value == q.value;
    };
    // Copies of one tag list their attributes in the same order.
    if (std::equal(xa.begin(), xa.end(), ya.begin(), same)) return true;
    constexpr std::size_t kLinearLimit = 8;
    if (xa.size() <= kLinearLimit) {
        for (const Attribute& p : xa)
            if (std::none_of(ya.begin(), ya.end(), [&](const Attribute& q) { return same(p, q); })) return false;
        return true;
    }
    // Long lists: an order-free checksum first, then (names being unique
    // within an element) sorted copies compared in order.
    auto checksum = [](std::span<const Attribute> s) {
        std::uint64_t sum = 0;
        for (const Attribute& a : s) {
            std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(a.ns);
            for (const char c : a.name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            h = (h ^ 0xFF) * 1099511628211ull;
            for (const char c : a.value) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            sum += h;
        }
        return sum;
    };
    if (checksum(xa) != checksum(ya)) return false;
    auto sorted = [](std::span<const Attribute> s) {
        std::vector<Attribute> v(s.begin(), s.end());
        std::sort(v.begin(), v.end(), [](const Attribute& p, const Attribute& q) {
            return std::pair(p.ns, p.name) < std::pair(q.ns, q.name);
        });
        return v;
    };
    const auto xs = sorted(xa);
    const auto ys = sorted(ya);
    return std::equal(xs.begin(), xs.end(), ys.begin(), same);
}

}  // namespace crawler::html
