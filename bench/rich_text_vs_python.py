#!/usr/bin/env python3
"""Times the HTML and RTF forms of a 1 MB styled field (tvrun) against python3 reading the same
text, side by side in one run.

The field holds about 1 MB of text in paragraphs of bold, italic, coloured, sized and linked
runs, some of them list items. The engine times, inside one process and with the milliseconds,
getting its htmlText, setting it back, getting its rtfText and setting that back. python3 times
html.parser over the same HTML (every tag, attribute and text callback) and a plain RTF
tokenizer (a regular expression over control words, groups, escapes and text, keeping a group
stack) over the same RTF. Each row's figure is the median over --runs runs (default 3), the
ratio ours over python3's; the load average at the end is printed with the table.

    TVRUN=build/optimised/tools/tvrun bench/rich_text_vs_python.py [--runs 5]
"""
import argparse
import html.parser
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

PARAGRAPHS = 7000

ENGINE = """on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  create field "F"
  put url "binfile:source.html" into tSource
  set the htmlText of field "F" to tSource
  put the milliseconds into t0
  get the htmlText of field "F"
  put it into tHtml
  put the milliseconds into t1
  set the htmlText of field "F" to tHtml
  put the milliseconds into t2
  get the rtfText of field "F"
  put it into tRtf
  put the milliseconds into t3
  set the rtfText of field "F" to tRtf
  put the milliseconds into t4
  put tHtml into url "binfile:out.html"
  put tRtf into url "binfile:out.rtf"
  put (t1 - t0) & "," & (t2 - t1) & "," & (t3 - t2) & "," & (t4 - t3) & "," & the number of chars of field "F"
end startup
"""


def source_html():
    words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()
    parts = []
    for i in range(PARAGRAPHS):
        w = [words[(i + k) % len(words)] for k in range(24)]
        text = (f"<b>{w[0]} {w[1]}</b> {w[2]} <i>{w[3]} {w[4]}</i> <font color=\"#C02040\">{w[5]}</font> "
                f"{' '.join(w[6:12])} <font face=\"Liberation Serif\" size=\"18\">{w[12]} {w[13]}</font> "
                f"<a href=\"http://example.invalid/{i}\">{w[14]}</a> {' '.join(w[15:24])} caf&eacute; &amp; "
                f"{i}")
        if i % 10 < 3:
            parts.append(f"<ul type=\"disc\"><li><p>{text}</p></li></ul>")
        else:
            parts.append(f"<p align=\"{('left', 'center', 'right')[i % 3]}\">{text}</p>")
    return "\n".join(parts)


class Collector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = 0
        self.chars = 0

    def handle_starttag(self, tag, attrs):
        self.tags += 1

    def handle_endtag(self, tag):
        self.tags += 1

    def handle_data(self, data):
        self.chars += len(data)


RTF_TOKEN = re.compile(rb"\\([a-zA-Z]{1,32})(-?\d{1,10})? ?|\\'([0-9a-fA-F]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+",
                       re.S)


def tokenize_rtf(data):
    depth = 0
    words = 0
    text = 0
    for match in RTF_TOKEN.finditer(data):
        word, _, hexa, symbol, brace, plain = match.groups()
        if word is not None:
            words += 1
        elif brace is not None:
            depth += 1 if brace == b"{" else -1
        elif plain is not None:
            text += len(plain)
        elif hexa is not None or symbol is not None:
            text += 1
    return words, text, depth


def python_times(folder):
    with open(os.path.join(folder, "out.html"), "rb") as f:
        html_bytes = f.read()
    with open(os.path.join(folder, "out.rtf"), "rb") as f:
        rtf_bytes = f.read()
    start = time.process_time()
    parser = Collector()
    parser.feed(html_bytes.decode("latin-1"))
    parser.close()
    middle = time.process_time()
    tokenize_rtf(rtf_bytes)
    end = time.process_time()
    return (middle - start) * 1000, (end - middle) * 1000, len(html_bytes), len(rtf_bytes)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    tvrun = os.environ.get("TVRUN", "build/optimised/tools/tvrun")
    folder = tempfile.mkdtemp(prefix="tarvish-rich-text-bench-")
    with open(os.path.join(folder, "source.html"), "w") as f:
        f.write(source_html())
    with open(os.path.join(folder, "bench.tvs"), "w") as f:
        f.write(ENGINE)
    environment = dict(os.environ, HOME=folder, TMPDIR=folder)
    environment.pop("DISPLAY", None)
    ours = [[], [], [], []]
    peers = [[], []]
    sizes = None
    for _ in range(arguments.runs):
        result = subprocess.run([os.path.abspath(tvrun), "bench.tvs"], cwd=folder, env=environment,
                                capture_output=True, text=True, check=True)
        figures = [int(x) for x in result.stdout.strip().split(",")]
        for i in range(4):
            ours[i].append(figures[i])
        html_ms, rtf_ms, html_size, rtf_size = python_times(folder)
        peers[0].append(html_ms)
        peers[1].append(rtf_ms)
        sizes = (figures[4], html_size, rtf_size)
    print(f"field of {sizes[0]:,} characters; its HTML {sizes[1]:,} bytes, its RTF {sizes[2]:,} bytes; "
          f"median of {arguments.runs} runs, milliseconds")
    html_peer = statistics.median(peers[0])
    rtf_peer = statistics.median(peers[1])
    rows = [
        ("get htmlText", ours[0], "html.parser", html_peer),
        ("set htmlText", ours[1], "html.parser", html_peer),
        ("get rtfText", ours[2], "python RTF tokenizer", rtf_peer),
        ("set rtfText", ours[3], "python RTF tokenizer", rtf_peer),
    ]
    print(f"{'row':<14} {'tarvish':>9} {'peer':>22} {'peer ms':>9} {'ratio':>7}")
    for name, values, peer, peer_ms in rows:
        mine = statistics.median(values)
        print(f"{name:<14} {mine:>9.0f} {peer:>22} {peer_ms:>9.0f} {mine / peer_ms:>7.2f}")
    print("load average:", " ".join(f"{x:.2f}" for x in os.getloadavg()))
    subprocess.run(["rm", "-rf", folder], check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
