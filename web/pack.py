#!/usr/bin/env python3
"""Build steps of the site that cmake cannot do alone.

    pack.py lessons SITE LESSON...   SITE/lessons/: the lessons and index.json
    pack.py one-file SITE OUT        OUT: the whole site as one HTML file

index.json lists the shipped lessons for the bar, in the order given: each
file's name and its titles, in English its first comment line and in Russian
its second.

The one file is index.html with the page's modules inlined as one script
(page.js and what it imports, in the order a browser runs them, each in a
function of its own that hands its exports to the ones after it) and every
other file the page loads (the program, its resources, the lessons, the
icon) held in a JSON table, each raw DEFLATE in base64, which the page
inflates with the browser's DecompressionStream. So it needs no server,
fetches nothing and works from file://, where modules do not load.
"""

import base64
import json
import os
import re
import shutil
import sys
import zlib

# The program, which the one file holds besides the page, its resources
# (whatever the site's resources/ holds), the help page and the lessons.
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
    return "".join(parts), order


def one_file(site, out):
    resources = sorted("resources/" + f for f in os.listdir(os.path.join(site, "resources")))
    names = PROGRAM + resources + ["help.html", "lessons/index.json"]
    with open(os.path.join(site, "lessons", "index.json"), encoding="utf-8") as f:
        names += ["lessons/" + lesson["file"] for lesson in json.load(f)]
    files = {name: base64.b64encode(deflated(read(site, name))).decode("ascii") for name in names}
    # '<' is escaped so that no text of a file can end the script element.
    table = json.dumps(files, separators=(",", ":")).replace("<", "\\u003c")
    page_js, module_names = modules(site, "page.js")
    if re.search(r"</script", page_js, re.IGNORECASE):
        sys.exit("pack.py: the page's modules hold </script and cannot be inlined")
    icon = base64.b64encode(read(site, "icons/equipot-32.png")).decode("ascii")

    html = read(site, "index.html").decode("utf-8")
    # No manifest and no service worker: the file is whole as it is.
    html, manifest = re.subn(r'<link rel="manifest"[^>]*>\n', "", html)
    # What it would preload is inside.
    html, preloads = re.subn(r'<!-- Everything the first frame waits for.*?-->\n|<link rel="(module)?preload"[^>]*>\n',
                             "", html, flags=re.DOTALL)
    preloaded = sorted(re.findall(r'<link rel="(?:module)?preload" href="([^"]*)"', read(site, "index.html").decode("utf-8")))
    if preloaded != sorted(PROGRAM + resources + [m for m in module_names if m != "page.js"]):
        sys.exit("pack.py: index.html preloads %s, not the program, every module page.js imports and every resource"
                 % ", ".join(preloaded))
    html, icons = re.subn(r'href="icons/equipot-32.png"', 'href="data:image/png;base64,%s"' % icon, html)
    script = '<script id="equipot-files" type="application/json">%s</script>\n<script>\n%s</script>' % (table, page_js)
    html, scripts = re.subn(r'<script type="module" src="page.js"></script>', lambda _: script, html)
    if (manifest, preloads > 0, icons, scripts) != (1, True, 1, 1):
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
