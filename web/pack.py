#!/usr/bin/env python3
"""Build steps of the site that cmake cannot do alone.

    pack.py lessons SITE LESSON...   SITE/lessons/: the lessons and index.json
    pack.py one-file SITE OUT        OUT: the whole site as one HTML file

index.json lists the shipped lessons for the bar, in the order given: each
file's name and its titles, in English its first comment line and in Russian
its second.

The one file is index.html with page.js inlined and every other file the
page loads (the program, its resources, the lessons, the icon) held in a
JSON table, each raw DEFLATE in base64, which page.js inflates with the
browser's DecompressionStream. So it needs no server and fetches nothing.
"""

import base64
import json
import os
import re
import shutil
import sys
import zlib

# What the one file holds besides the page itself.
PROGRAM = ["equipot.js", "equipot.wasm"]
RESOURCES = ["resources/vga.drv", "resources/font8x8.fnt", "resources/bdld.font"]


def lesson_titles(path):
    """The English and the Russian title; the file's name where a line is
    no comment."""
    with open(path, "rb") as f:
        lines = [f.readline().decode("utf-8", "replace").lstrip("\ufeff").strip() for _ in range(2)]
    titles = [line.lstrip("#").strip() if line.startswith("#") else "" for line in lines]
    english = titles[0] or os.path.splitext(os.path.basename(path))[0]
    return english, titles[1] or english


def lessons(site, sources):
    folder = os.path.join(site, "lessons")
    os.makedirs(folder, exist_ok=True)
    index = []
    for source in sources:
        name = os.path.basename(source)
        shutil.copyfile(source, os.path.join(folder, name))
        english, russian = lesson_titles(source)
        index.append({"file": name, "title": {"en": english, "ru": russian}})
    write(os.path.join(folder, "index.json"), json.dumps(index, ensure_ascii=False, indent=1) + "\n")


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return packer.compress(data) + packer.flush()


def read(site, name):
    with open(os.path.join(site, name), "rb") as f:
        return f.read()


def one_file(site, out):
    names = PROGRAM + RESOURCES + ["help.html", "lessons/index.json"]
    with open(os.path.join(site, "lessons", "index.json"), encoding="utf-8") as f:
        names += ["lessons/" + lesson["file"] for lesson in json.load(f)]
    files = {name: base64.b64encode(deflated(read(site, name))).decode("ascii") for name in names}
    # '<' is escaped so that no text of a file can end the script element.
    table = json.dumps(files, separators=(",", ":")).replace("<", "\\u003c")
    page_js = read(site, "page.js").decode("utf-8")
    if re.search(r"</script", page_js, re.IGNORECASE):
        sys.exit("pack.py: page.js holds </script and cannot be inlined")
    icon = base64.b64encode(read(site, "icons/equipot-32.png")).decode("ascii")

    html = read(site, "index.html").decode("utf-8")
    # No manifest and no service worker: the file is whole as it is.
    html, manifest = re.subn(r'<link rel="manifest"[^>]*>\n', "", html)
    # What it would preload is inside.
    html, preloads = re.subn(r'<link rel="preload"[^>]*>\n', "", html)
    html, icons = re.subn(r'href="icons/equipot-32.png"', 'href="data:image/png;base64,%s"' % icon, html)
    script = '<script id="equipot-files" type="application/json">%s</script>\n<script>\n%s</script>' % (table, page_js)
    html, scripts = re.subn(r'<script src="page.js"></script>', lambda _: script, html)
    if (manifest, preloads, icons, scripts) != (1, 2, 1, 1):
        sys.exit("pack.py: index.html no longer has the manifest, the preloads, the icon and page.js where expected")
    write(out, html)


def write(path, text):
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "lessons":
        lessons(argv[2], argv[3:])
    elif len(argv) == 4 and argv[1] == "one-file":
        one_file(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
