#!/usr/bin/env python3
"""Build steps of the site that cmake cannot do alone.

    pack.py lessons SITE LESSON...        SITE/lessons/: the lessons and index.json
    pack.py page PARTS SITE OUT           OUT: the site's page
    pack.py one-file PARTS SITE OUT       OUT: the whole site as one HTML file

index.json lists the shipped lessons for the bar, in the order given: each
file's name and its titles, in English its first comment line and in Russian
its second.

Both pages are PARTS/index.html with the page's modules inlined as one
script (page.js and what it imports, in the order a browser runs them, each
in a function of its own that hands its exports to the ones after it) and
files held in a JSON table, each raw DEFLATE in base64, which the page
inflates with the browser's DecompressionStream, and SITE's list of lessons
as it is, which the bar reads as it is set up. The site's page holds the
program and its resources, so that its first frame waits for no other
request; the one file holds every file the page loads (the lessons, the help
page) and the icon, so it needs no server, fetches nothing and works from
file://, where modules do not load.
"""

import base64
import json
import os
import re
import shutil
import sys
import zlib

# The program, which both pages hold with its resources.
PROGRAM = ["equipot.js", "equipot.wasm"]

# The page's modules: imports and exports of one line each, by name alone.
IMPORT = re.compile(r'^import \{([^}]*)\} from "\./([\w-]+\.js)";\n', re.MULTILINE)
EXPORT = re.compile(r"^export (?:const|(?:async )?function\*?|class) +(\w+)", re.MULTILINE)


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


def modules(site, entry):
    """The page's modules as one classic script: each module's body in a
    function that returns its exports, run after what it imports, as a
    browser runs them."""
    order, exports, bodies = [], {}, {}

    def visit(name, path):
        if name in path:
            sys.exit("pack.py: the modules import each other in a circle: %s" % " -> ".join(path + [name]))
        if name in bodies:
            return
        source = read(site, name).decode("utf-8")
        rest = IMPORT.sub("", source)
        stray = [line for line in rest.splitlines() if re.match(r"(import|export)\b", line) and not EXPORT.match(line)]
        if stray:
            sys.exit("pack.py: %s: %s: only `import { a, b } from \"./x.js\";` and exported const, function or class"
                     % (name, stray[0]))
        for names, module in IMPORT.findall(source):
            visit(module, path + [name])
            for n in (n.strip() for n in names.split(",")):
                if n not in exports[module]:
                    sys.exit("pack.py: %s imports %s, which %s does not export" % (name, n, module))
        body = EXPORT.sub(lambda m: m.group(0)[len("export "):], rest)
        exports[name] = EXPORT.findall(source)
        for n in exports[name]:
            if any(n in e for m, e in exports.items() if m != name):
                sys.exit("pack.py: %s and another module both export %s" % (name, n))
        bodies[name] = body
        order.append(name)

    visit(entry, [])
    parts = ['"use strict";\n(() => {\n']
    for name in order:
        names = ", ".join(exports[name])
        parts.append("// %s\n%s(() => {\n%s%s})();\n" % (
            name, "const { %s } = " % names if names else "", bodies[name],
            "return { %s };\n" % names if names else ""))
    parts.append("})();\n")
    return "".join(parts)


def lesson_index(site):
    """The site's list of lessons, as `lessons` wrote it."""
    return json.loads(read(site, "lessons/index.json"))


def packed(parts, index, held, holds, keep_manifest, icon):
    """index.html of PARTS with the page's modules inlined, the files HELD
    (from the folders they are named in) in #equipot-files and the list of
    lessons INDEX in #equipot-lessons, so that the bar has it in the first
    frame."""
    files = {name: base64.b64encode(deflated(read(folder, name))).decode("ascii") for name, folder in held}
    # '<' is escaped so that no text of a file can end the script element.
    table = json.dumps(files, separators=(",", ":")).replace("<", "\\u003c")
    index = json.dumps(index, ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c")
    page_js = modules(parts, "page.js")
    if re.search(r"</script", page_js, re.IGNORECASE):
        sys.exit("pack.py: the page's modules hold </script and cannot be inlined")

    html = read(parts, "index.html").decode("utf-8")
    manifest = 1
    if not keep_manifest:
        html, manifest = re.subn(r'<link rel="manifest"[^>]*>\n', "", html)
    icons = 1
    if icon:
        html, icons = re.subn(r'href="icons/equipot-32.png"', lambda _: 'href="%s"' % icon, html)
    script = ('<script id="equipot-files" type="application/json" data-holds="%s">%s</script>\n'
              '<script id="equipot-lessons" type="application/json">%s</script>\n<script>\n%s</script>' % (
                  holds, table, index, page_js))
    html, scripts = re.subn(r'<script type="module" src="page.js"></script>', lambda _: script, html)
    if (manifest, icons, scripts) != (1, 1, 1):
        sys.exit("pack.py: index.html no longer has the manifest, the icon and page.js where expected")
    return html


def program_files(parts):
    """The program and its resources (whatever the parts' resources/ holds)."""
    return PROGRAM + sorted("resources/" + f for f in os.listdir(os.path.join(parts, "resources")))


def page(parts, site, out):
    """The site's page: it holds the program, its resources and the list of
    the lessons, so that its first frame waits for no other file; the help
    page and the lessons stay the site's files, fetched when asked for."""
    write(out, packed(parts, lesson_index(site), [(name, parts) for name in program_files(parts)], "program",
                      True, None))


def one_file(parts, site, out):
    """The one file: it holds every file the page loads, and the icon."""
    index = lesson_index(site)
    names = ["help.html"] + ["lessons/" + lesson["file"] for lesson in index]
    held = [(name, parts) for name in program_files(parts)] + [(name, site) for name in names]
    icon = "data:image/png;base64," + base64.b64encode(read(site, "icons/equipot-32.png")).decode("ascii")
    write(out, packed(parts, index, held, "all", False, icon))


def write(path, text):
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "lessons":
        lessons(argv[2], argv[3:])
    elif len(argv) == 5 and argv[1] == "page":
        page(argv[2], argv[3], argv[4])
    elif len(argv) == 5 and argv[1] == "one-file":
        one_file(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
