#pragma once
// Interned element names: every name the tree builder or page extraction
// treats specially has a fixed id, so a tag test is one integer compare.
// Other names get ids per document (Document::intern_name).

#include <cstdint>
#include <string_view>

namespace crawler::html {

enum class Namespace : std::uint8_t { Html, Svg, MathMl };

// Name ids below kStaticNameCount are these; Unknown is never stored in a
// node (an unknown name is interned instead).
enum class Tag : std::uint16_t {
    Unknown,
    // HTML, lower case.
    A, Abbr, Address, Applet, Area, Article, Aside, Audio, B, Base, Basefont, Bdi, Bdo, Bgsound, Big,
    Blockquote, Body, Br, Button, Canvas, Caption, Center, Cite, Code, Col, Colgroup, Data, Datalist,
    Dd, Del, Details, Dfn, Dialog, Dir, Div, Dl, Dt, Em, Embed, Fieldset, Figcaption, Figure, Font,
    Footer, Form, Frame, Frameset, H1, H2, H3, H4, H5, H6, Head, Header, Hgroup, Hr, Html, I, Iframe,
    Image, Img, Input, Ins, Kbd, Keygen, Label, Legend, Li, Link, Listing, Main, Map, Mark, Marquee,
    Menu, Meta, Meter, Nav, Nobr, Noembed, Noframes, Noscript, Object, Ol, Optgroup, Option, Output,
    P, Param, Picture, Plaintext, Pre, Progress, Q, Rb, Rp, Rt, Rtc, Ruby, S, Samp, Script, Search,
    Section, Select, Selectedcontent, Slot, Small, Source, Span, Strike, Strong, Style, Sub, Summary,
    Sup, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Time, Title, Tr, Track, Tt, U, Ul,
    Var, Video, Wbr, Xmp,
    // MathML and SVG names the tree builder tests, lower case as tokenized.
    Math, Mi, Mo, Mn, Ms, Mtext, AnnotationXml, Mglyph, Malignmark, Svg, Desc, Foreignobject,
    // SVG element names with the case the foreign-content rules give them;
    // the tokenizer never yields these ids.
    SvgAltGlyph, SvgAltGlyphDef, SvgAltGlyphItem, SvgAnimateColor, SvgAnimateMotion,
    SvgAnimateTransform, SvgClipPath, SvgFeBlend, SvgFeColorMatrix, SvgFeComponentTransfer,
    SvgFeComposite, SvgFeConvolveMatrix, SvgFeDiffuseLighting, SvgFeDisplacementMap,
    SvgFeDistantLight, SvgFeDropShadow, SvgFeFlood, SvgFeFuncA, SvgFeFuncB, SvgFeFuncG, SvgFeFuncR,
    SvgFeGaussianBlur, SvgFeImage, SvgFeMerge, SvgFeMergeNode, SvgFeMorphology, SvgFeOffset,
    SvgFePointLight, SvgFeSpecularLighting, SvgFeSpotLight, SvgFeTile, SvgFeTurbulence,
    SvgForeignObject, SvgGlyphRef, SvgLinearGradient, SvgRadialGradient, SvgTextPath,
    Count
};

inline constexpr std::uint32_t kStaticNameCount = static_cast<std::uint32_t>(Tag::Count);

constexpr std::uint32_t id(Tag t) { return static_cast<std::uint32_t>(t); }

// The id of a lower-case tag name as the tokenizer yields it, Unknown when
// it has none.
Tag lookup_tag(std::string_view lower_case_name);

// The name of a static id.
std::string_view static_name(std::uint32_t name_id);

// The SVG element name for a tokenized (lower-case) one: the camel-case id
// for the names the HTML standard adjusts, otherwise `tag` itself.
Tag adjust_svg_tag(std::string_view lower_case_name, Tag tag);

}  // namespace crawler::html
