#!/usr/bin/env python3
"""Writes a static web site for the crawl benchmark.

gen_site.py DIR BASE_URL [PAGES] [SEED] [MIN_KB] [MAX_KB]

Every page is a blog-like article of MIN_KB to MAX_KB (10 to 50 KB): a CMS-style head (title,
description, Open Graph, canonical, styles, scripts, JSON-LD), a navigation
bar, article sections with inline links and images, and a footer. Each page
has 20 to 60 internal links and reaches the next page, so a crawl from "/"
finds every page. Also writes robots.txt, sitemap.xml, and the few style,
script and image files the pages share. Same arguments, same site.
"""

import os
import random
import sys

WORDS = (
    "coffee brewing water grind the a filter temperature kettle minutes and with beans roast flavour of "
    "to pour-over bloom extraction ratio grams method espresso crema milk steam origin washed natural "
    "process acidity body sweetness finish aroma burr mill scale timer carafe dripper paper metal"
).split()

CATEGORIES = ["brewing", "beans", "gear", "recipes", "guides", "news", "origins", "roasting"]


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def page_path(i):
    return "/" if i == 0 else "/%s/post-%d.html" % (CATEGORIES[i % len(CATEGORIES)], i)


def head(i, rng):
    title = "Post %d: %s" % (i, words(rng, 6).title())
    desc = words(rng, 24).capitalize() + "."
    url = page_path(i)
    return (
        '<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        "<title>%s</title>\n"
        '<meta name="description" content="%s">\n'
        '<link rel="canonical" href="%s">\n'
        '<meta property="og:title" content="%s">\n'
        '<meta property="og:description" content="%s">\n'
        '<meta property="og:image" content="/img/cover-%d.jpg">\n'
        '<meta name="twitter:card" content="summary_large_image">\n'
        '<link rel="alternate" hreflang="en" href="%s">\n'
        '<link rel="stylesheet" href="/assets/site.css">\n'
        '<link rel="stylesheet" href="/assets/print.css" media="print">\n'
        '<script src="/assets/vendor.js"></script>\n'
        '<script src="/assets/app.js" defer></script>\n'
        '<script type="application/ld+json">{"@context": "https://schema.org", "@type": "BlogPosting", '
        '"headline": "%s", "datePublished": "2024-03-%02d", "author": {"@type": "Person", "name": "Editor"}}'
        "</script>\n</head>\n" % (title, desc, url, title, desc, i % 10, url, title, 1 + i % 28)
    )


def nav():
    items = ['<li><a href="/">Home</a></li>']
    for c in CATEGORIES:
        items.append('<li><a href="/%s/post-%d.html">%s</a></li>' % (c, CATEGORIES.index(c) or 8, c.title()))
    return '<header><nav class="main"><ul>%s</ul></nav></header>\n' % "".join(items)


def body(i, pages, rng, min_bytes, max_bytes):
    target_size = rng.randint(min_bytes, max_bytes)
    link_budget = rng.randint(20, 60) - (len(CATEGORIES) + 1) - 3  # nav and footer links
    out = [nav(), '<main><article>\n<h1>%s</h1>\n' % words(rng, 7).title()]
    out.append('<p class="crumbs"><a href="/">Home</a> / <a href="%s">Next post</a></p>\n'
               % page_path((i + 1) % pages))
    link_budget -= 1
    size = sum(len(s) for s in out)
    section = 0
    while size < target_size - 800:
        if size > 600 * (section + 1) * 4:
            section += 1
            out.append("<h2>%s</h2>\n" % words(rng, 5).title())
        parts = [words(rng, rng.randint(30, 70))]
        if link_budget > 0 and rng.random() < 0.7:
            parts.append(' <a href="%s">%s</a> ' % (page_path(rng.randrange(pages)), words(rng, 3)))
            link_budget -= 1
        parts.append(words(rng, rng.randint(10, 40)) + ".")
        p = "<p>%s</p>\n" % "".join(parts)
        if rng.random() < 0.12:
            p += ('<figure><img src="/img/photo-%d.jpg" alt="%s" width="800" height="533" loading="lazy">'
                  "<figcaption>%s</figcaption></figure>\n" % (rng.randrange(10), words(rng, 4), words(rng, 6)))
        out.append(p)
        size += len(p)
    # Links left over go to a related-posts list.
    related = []
    while link_budget > 0:
        related.append('<li><a href="%s">%s</a></li>' % (page_path(rng.randrange(pages)), words(rng, 4).title()))
        link_budget -= 1
    if related:
        out.append('<aside><h2>Related</h2><ul>%s</ul></aside>\n' % "".join(related))
    out.append("</article></main>\n")
    out.append('<footer><a href="/">Home</a> <a href="/guides/post-4.html">About</a> '
               '<a href="/news/post-5.html">Contact</a> '
               '<a href="https://social.example/coffee">Social</a> '
               '<a href="https://partner.example/shop">Shop</a></footer>\n</body>\n</html>\n')
    return "<body>\n" + "".join(out)


def main():
    root = sys.argv[1]
    base = sys.argv[2].rstrip("/")
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 42)
    min_bytes = int(float(sys.argv[5]) * 1000) if len(sys.argv) > 5 else 10_000
    max_bytes = int(float(sys.argv[6]) * 1000) if len(sys.argv) > 6 else 50_000
    total = 0
    for i in range(pages):
        path = page_path(i)
        file = os.path.join(root, "index.html" if i == 0 else path.lstrip("/"))
        os.makedirs(os.path.dirname(file), exist_ok=True)
        html = head(i, rng) + body(i, pages, rng, min_bytes, max_bytes)
        with open(file, "w") as f:
            f.write(html)
        total += len(html)
    for d, names in (("assets", ["site.css", "print.css", "vendor.js", "app.js"]),
                     ("img", ["photo-%d.jpg" % k for k in range(10)] + ["cover-%d.jpg" % k for k in range(10)])):
        os.makedirs(os.path.join(root, d), exist_ok=True)
        for n in names:
            with open(os.path.join(root, d, n), "w") as f:
                f.write("/* bench asset */\n")
    with open(os.path.join(root, "robots.txt"), "w") as f:
        f.write("User-agent: *\nDisallow: /search\nSitemap: /sitemap.xml\n")
    with open(os.path.join(root, "sitemap.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">\n')
        for i in range(pages):
            f.write("<url><loc>%s%s</loc></url>\n" % (base, page_path(i)))
        f.write("</urlset>\n")
    print("%d pages, %.1f MB of HTML, %.1f KB on average" % (pages, total / 1e6, total / pages / 1e3))


if __name__ == "__main__":
    main()
