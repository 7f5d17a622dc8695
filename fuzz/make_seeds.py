#!/usr/bin/env python3
"""Rebuilds the seed corpora of fuzz/corpus/ from the project's own test data.

Usage: fuzz/make_seeds.py FUZZ_BUILD_DIR [NAME...]   (default: every target)

Raw seeds come from tests/data (the WHATWG URL cases, the sample pages, the
html5lib inputs) and from the string literals of the readers' test files; each
target's fuzzer then keeps only the seeds that add coverage (libFuzzer's
-merge), so the committed corpus stays small.
"""

import codecs
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data"
MAX_SEED_BYTES = 64 * 1024

# Raw strings, ordinary strings, and character literals (matched only so that
# a quote inside one does not start a string).
LITERAL = re.compile(r'R"\((.*?)\)"|"((?:[^"\\\n]|\\.)*)"|\'(?:[^\'\\\n]|\\.)+\'', re.S)


def cxx_literals(path):
    """The string literals of a C++ file, adjacent ones joined, as bytes."""
    src = path.read_text(encoding="utf-8")
    out, last_end = [], None
    for m in LITERAL.finditer(src):
        if m.group(1) is not None:
            value = m.group(1).encode("utf-8")
        elif m.group(2) is not None:
            value = codecs.escape_decode(m.group(2).encode("utf-8"))[0]
        else:
            last_end = None
            continue
        if out and last_end is not None and src[last_end:m.start()].strip() == "":
            out[-1] += value
        else:
            out.append(value)
        last_end = m.end()
    return [v for v in out if v]


def literals(test, *needles):
    path = ROOT / "tests" / test
    if not path.exists():
        return []
    return [v for v in cxx_literals(path) if any(n in v for n in needles)]


def html_pages():
    pages = [p.read_bytes() for p in sorted((DATA / "pages").glob("*.html"))]
    pages += [p.read_bytes() for p in sorted((DATA / "html-corpus").glob("*.html"))
              if p.stat().st_size <= MAX_SEED_BYTES]
    for dat in sorted((DATA / "html5lib" / "tree-construction").glob("*.dat")):
        for case in dat.read_bytes().split(b"\n\n#data\n"):
            body = case[len(b"#data\n"):] if case.startswith(b"#data\n") else case
            pages.append(body.split(b"\n#errors", 1)[0])
    pages += literals("crawler/extract_test.cpp", b"<")
    pages += literals("crawler/wp_signals_test.cpp", b"<")
    return pages


# Fragment contexts of fuzz/html_fuzz.cpp, in its order; any other first byte
# below 32 parses a whole document.
HTML_CONTEXTS = ["body", "div", "table", "tbody", "tr", "td", "caption", "colgroup", "select", "template",
                 "html", "head", "frameset", "textarea", "title", "style", "script", "plaintext", "noscript",
                 "svg svg", "svg desc", "svg foreignObject", "svg path", "math math", "math mi",
                 "math annotation-xml"]
HTML_DOCUMENT = bytes([31])


def html_tree_seeds(pages):
    """Whole pages as documents, and the html5lib fragment cases in their context."""
    seeds = [HTML_DOCUMENT + p for p in pages]
    for dat in sorted((DATA / "html5lib" / "tree-construction").glob("*.dat")):
        for case in dat.read_bytes().split(b"\n\n#data\n"):
            body = case[len(b"#data\n"):] if case.startswith(b"#data\n") else case
            data, _, rest = body.partition(b"\n#errors")
            context = re.search(rb"\n#document-fragment\n([^\n]*)", rest)
            if context and context.group(1).decode() in HTML_CONTEXTS:
                seeds.append(bytes([HTML_CONTEXTS.index(context.group(1).decode())]) + data)
    return seeds


def url_seeds():
    seeds = []
    for case in json.loads((DATA / "url" / "urltestdata.json").read_text(encoding="utf-8")):
        if not isinstance(case, dict):
            continue
        seed = case["input"].encode("utf-8", "surrogatepass")
        if case.get("base"):
            seed += b"\0" + case["base"].encode("utf-8", "surrogatepass")
        seeds.append(seed)
    for case in json.loads((DATA / "url" / "toascii.json").read_text(encoding="utf-8")):
        if isinstance(case, dict):
            seeds.append(("https://" + case["input"] + "/").encode("utf-8", "surrogatepass"))
    seeds += literals("crawler/url_helpers_test.cpp", b"://", b"/")
    return seeds


def json_ld_blocks(pages):
    blocks = []
    pattern = re.compile(rb'<script type="application/ld\+json">(.*?)</script>', re.S)
    for page in pages:
        blocks += pattern.findall(page)
    blocks += literals("crawler/jsonld_test.cpp", b"@", b"{")
    return blocks + [a + b"\0" + b for a, b in zip(blocks, blocks[1:])]


def robots_seeds():
    bodies = literals("crawler/robots_test.cpp", b"ser-agent", b"isallow", b"itemap", b"SER-AGENT")
    urls = b"\0https://example.com/private/x?q=1\n/shop/open\n/\n\nrelative/path\n"
    return bodies + [b + urls for b in bodies]


def snapshot_seeds():
    return literals("app/snapshots_test.cpp", b"url=", b"label=")


def recent_url_seeds():
    return literals("app/recent_urls_test.cpp", b"\n", b"://")


def sitemap_seeds():
    docs = literals("crawler/sitemaps_test.cpp", b"<loc>", b"urlset")
    docs += literals("audit/sitemap_test.cpp", b"<loc>", b"https://s/")
    return docs


def all_seeds():
    pages = html_pages()
    return {
        "url": url_seeds(),
        "extract": [bytes([i % 4]) + p for i, p in enumerate(pages)],
        "html": html_tree_seeds(pages),
        "page_audit": [b"https://example.com/Blog_Post/2024/05/a%20b.html\0" + p + b"\0\x10\x27\0\0\x40\x06\0\0\x0c\0\x02\0\x05\xc8\0\x07"
                       for p in pages[:200]],
        "jsonld": json_ld_blocks(pages),
        "robots": robots_seeds(),
        "sitemap": sitemap_seeds(),
        "snapshot": snapshot_seeds(),
        "recent_urls": recent_url_seeds(),
    }


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    fuzzers = pathlib.Path(sys.argv[1]) / "fuzz"
    wanted = sys.argv[2:]
    for name, seeds in all_seeds().items():
        if wanted and name not in wanted:
            continue
        binary = fuzzers / f"fuzz_{name}"
        if not binary.exists():
            print(f"make_seeds: {binary} not built, {name} skipped")
            continue
        corpus = ROOT / "fuzz" / "corpus" / name
        with tempfile.TemporaryDirectory() as raw:
            for i, seed in enumerate(seeds):
                (pathlib.Path(raw) / f"seed-{i:05d}").write_bytes(seed[:MAX_SEED_BYTES])
            shutil.rmtree(corpus, ignore_errors=True)
            corpus.mkdir(parents=True)
            subprocess.run([str(binary), "-merge=1", "-timeout=10", str(corpus), raw],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(f"{name}: {len(seeds)} raw seeds, {len(list(corpus.iterdir()))} kept")


if __name__ == "__main__":
    main()
