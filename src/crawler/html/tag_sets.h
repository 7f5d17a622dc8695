#pragma once
// The element sets the tree construction rules name ("special", "formatting",
// the implied end tags, scope boundaries), as one flag word per static name.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "crawler/html/tags.h"

namespace crawler::html::sets {

enum : std::uint16_t {
    kSpecial = 1,          // the special category (HTML namespace part)
    kFormatting = 2,       // formatting elements
    kImpliedEnd = 4,       // generate implied end tags
    kImpliedThorough = 8,  // generate all implied end tags thoroughly
    kScope = 16,           // boundary of "in scope" (HTML namespace part)
    kBreakout = 32,        // start tags that leave foreign content
};

constexpr std::array<std::uint16_t, kStaticNameCount> make_flags() {
    std::array<std::uint16_t, kStaticNameCount> f{};
    auto set = [&f](std::initializer_list<Tag> tags, std::uint16_t flag) {
        for (const Tag t : tags) f[static_cast<std::size_t>(t)] |= flag;
    };
    using enum Tag;
    // select is no longer special since select may hold any content: a
    // formatting end tag around it closes it like any other element.
    set({Address, Applet, Area, Article, Aside, Base, Basefont, Bgsound, Blockquote, Body, Br, Button,
         Caption, Center, Col, Colgroup, Dd, Details, Dir, Div, Dl, Dt, Embed, Fieldset, Figcaption,
         Figure, Footer, Form, Frame, Frameset, H1, H2, H3, H4, H5, H6, Head, Header, Hgroup, Hr, Html,
         Iframe, Img, Input, Keygen, Li, Link, Listing, Main, Marquee, Menu, Meta, Nav, Noembed,
         Noframes, Noscript, Object, Ol, P, Param, Plaintext, Pre, Script, Search, Section,
         Source, Style, Summary, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Title, Tr,
         Track, Ul, Wbr, Xmp},
        kSpecial);
    set({A, B, Big, Code, Em, Font, I, Nobr, S, Small, Strike, Strong, Tt, U}, kFormatting);
    set({Dd, Dt, Li, Optgroup, Option, P, Rb, Rp, Rt, Rtc}, kImpliedEnd | kImpliedThorough);
    set({Caption, Colgroup, Tbody, Td, Tfoot, Th, Thead, Tr}, kImpliedThorough);
    set({Applet, Caption, Html, Table, Td, Th, Marquee, Object, Template}, kScope);
    set({B, Big, Blockquote, Body, Br, Center, Code, Dd, Div, Dl, Dt, Em, Embed, H1, H2, H3, H4, H5, H6,
         Head, Hr, I, Img, Li, Listing, Menu, Meta, Nobr, Ol, P, Pre, Ruby, S, Small, Span, Strong,
         Strike, Sub, Sup, Table, Tt, U, Ul, Var},
        kBreakout);
    return f;
}

inline constexpr std::array<std::uint16_t, kStaticNameCount> kFlags = make_flags();

// Flags of an HTML element's name id (interned names have none).
constexpr std::uint16_t flags(std::uint32_t name_id) {
    return name_id < kStaticNameCount ? kFlags[name_id] : 0;
}

constexpr bool is_heading(std::uint32_t name_id) {
    return name_id >= id(Tag::H1) && name_id <= id(Tag::H6);
}

}  // namespace crawler::html::sets
