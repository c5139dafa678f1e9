#!/usr/bin/python3
"""The web edition in a real browser: Debian's chromium, driven through
chromium-driver by python3-selenium, on a page served from 127.0.0.1.

Every picture of the page is held to the native program: the canvas's pixels
after real pointer clicks, a touch tap, a lesson by link, a new session and
the saved picture must equal what `equipot --replay SCRIPT --screenshot` makes
of the same actions. Also: lesson errors and refused links, the offline
start from the service worker, and the figures (size, first paint, the
demonstration's build time, idle CPU) printed for the report.

    web_test.py --site build-web/web --equipot build/host/equipot

Chromium is found on PATH (chromium) or through $EQUIPOT_CHROMIUM, its
driver likewise (chromedriver, $EQUIPOT_CHROMEDRIVER).
"""

import argparse
import base64
import contextlib
import functools
import http.server
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WIDTH, HEIGHT = 640, 480
DEMO = (500, 15)  # демонстрация
OK = (370, 255)  # OK on the potential keypad
EXIT = (40, 15)  # выход
TIMEOUT = 60  # seconds for anything the page does

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


# --- PNG files, as indexed pixels --------------------------------------------


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in " + kind.decode("latin-1"))
        yield kind, body
        at += 12 + length


def unfilter(raw, stride, height):
    """The rows of a one-channel image of at most 8 bits a pixel, stride bytes
    each, all five filters undone (the filters work on whole bytes)."""
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 1] if i else 0
            b, c = prev[i], prev[i - 1] if i else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError("unknown filter %d" % kind)
        rows.append(bytes(line))
        prev = line
    return rows


def unpack(rows, width, depth):
    """Packed rows of depth-bit indices, the first pixel in the high bits, as one
    byte per pixel."""
    if depth == 8:
        return b"".join(row[:width] for row in rows)
    per_byte, mask = 8 // depth, (1 << depth) - 1
    out = bytearray()
    for row in rows:
        for x in range(width):
            shift = 8 - depth * (x % per_byte + 1)
            out.append((row[x // per_byte] >> shift) & mask)
    return bytes(out)


def read_png(path):
    """(palette as bytes of RGB, pixels as bytes of indices) of an indexed PNG."""
    with open(path, "rb") as f:
        data = f.read()
    header, palette, idat = None, b"", b""
    for kind, body in png_chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if (width, height, colour, interlace) != (WIDTH, HEIGHT, 3, 0) or depth not in (1, 2, 4, 8):
        raise ValueError("%s: not a 640x480 indexed picture: %r" % (path, header))
    stride = (width * depth + 7) // 8
    return palette, unpack(unfilter(zlib.decompress(idat), stride, height), width, depth)


def write_png(path, palette, pixels):
    """An indexed PNG, for looking at what the page showed."""

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(b"\0" + pixels[y * WIDTH : (y + 1) * WIDTH] for y in range(HEIGHT))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 3, 0, 0, 0)))
        f.write(chunk(b"PLTE", palette))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


def differences(a, b):
    diff = [i for i in range(len(a)) if a[i] != b[i]] if len(a) == len(b) else [0]
    if not diff:
        return "none"
    xs, ys = [i % WIDTH for i in diff], [i // WIDTH for i in diff]
    return "%d pixels in x %d..%d, y %d..%d" % (len(diff), min(xs), max(xs), min(ys), max(ys))


# --- the native program ------------------------------------------------------


class Native:
    def __init__(self, equipot, work):
        self.equipot, self.work, self.count = equipot, work, 0

    def replay(self, script):
        """The screenshot that --replay makes of the script: (palette, pixels)."""
        self.count += 1
        script_path = os.path.join(self.work, "native-%d.txt" % self.count)
        shot = os.path.join(self.work, "native-%d.png" % self.count)
        with open(script_path, "w") as f:
            f.write(script)
        subprocess.run([self.equipot, "--replay", script_path, "--screenshot", shot], check=True, timeout=TIMEOUT)
        return read_png(shot)


# --- the site and the browser ------------------------------------------------


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


class Server:
    """python's http.server on 127.0.0.1 over a folder holding the site
    (web/) and the lessons (lessons/)."""

    def __init__(self, root):
        self.root = root
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            self.port = s.getsockname()[1]
        self.httpd = None

    def start(self):
        handler = functools.partial(QuietHandler, directory=self.root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)


def find_program(env, names):
    if os.environ.get(env):
        return os.environ[env]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    sys.exit("%s not found: install it or set %s" % (" or ".join(names), env))


def start_browser(profile, downloads, language="en-US"):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("EQUIPOT_CHROMIUM", ["chromium", "chromium-browser"])
    for flag in [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + profile,
        "--window-size=1400,1100",
        "--lang=" + language,
    ]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium refuses to run as root with its sandbox
    try:
        shm = os.statvfs("/dev/shm")
        if shm.f_frsize * shm.f_blocks < 512 << 20:
            options.add_argument("--disable-dev-shm-usage")  # a container's small /dev/shm crashes pages
    except OSError:
        pass
    options.add_experimental_option(
        "prefs",
        {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1,
            "intl.accept_languages": language,
        },
    )
    service = Service(find_program("EQUIPOT_CHROMEDRIVER", ["chromedriver"]))
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    return driver


class Page:
    def __init__(self, driver, server, palette):
        self.driver, self.server, self.palette = driver, server, palette

    def open(self, query=""):
        self.driver.get(self.server.url("web/index.html" + query))
        self.wait_for("document.body.dataset.state === 'running'", "the first frame")

    def wait_for(self, condition, what, timeout=TIMEOUT):
        try:
            WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: d.execute_script("return " + condition)
            )
            return True
        except TimeoutException:
            return check(False, "in time: " + what)

    def wait_idle(self):
        """Until the program waits for input with nothing left to take."""
        self.wait_for("document.body.dataset.input === 'waiting'", "the program waiting for input")
        time.sleep(0.3)
        self.wait_for("document.body.dataset.input === 'waiting'", "the program waiting for input")

    def pixels(self):
        """The canvas's pixels as palette indices (255 where no colour fits)."""
        data = self.driver.execute_script(
            """
            const [palette] = arguments;
            const index = new Map();
            for (let i = 0; i < 16; ++i) index.set((palette[3*i] << 16) | (palette[3*i+1] << 8) | palette[3*i+2], i);
            const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
            const out = new Uint8Array(640 * 480);
            for (let i = 0; i < out.length; ++i) {
              const v = index.get((d[4*i] << 16) | (d[4*i+1] << 8) | d[4*i+2]);
              out[i] = v === undefined ? 255 : v;
            }
            let s = '';
            for (let i = 0; i < out.length; i += 0x8000) s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
            return btoa(s);
            """,
            list(self.palette),
        )
        return base64.b64decode(data)

    def _offset(self, x, y):
        """A screen pixel's centre as an offset from the point where WebDriver
        puts the canvas's centre (rounded down to whole CSS pixels)."""
        left, top, width, height = self.driver.execute_script(
            "const r = document.getElementById('screen').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];"
        )
        target_x = math.floor(left + (x + 0.5) * width / WIDTH)
        target_y = math.floor(top + (y + 0.5) * height / HEIGHT)
        return target_x - math.floor(left + width / 2), target_y - math.floor(top + height / 2)

    def click(self, x, y):
        canvas = self.driver.find_element(By.ID, "screen")
        dx, dy = self._offset(x, y)
        ActionChains(self.driver).move_to_element_with_offset(canvas, dx, dy).click().perform()

    def tap(self, x, y):
        canvas = self.driver.find_element(By.ID, "screen")
        dx, dy = self._offset(x, y)
        actions = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to(canvas, dx, dy).pointer_down().pause(0.05).pointer_up()
        actions.perform()

    def data(self, key):
        return self.driver.execute_script("return document.body.dataset[arguments[0]] || '';", key)

    def message(self):
        return self.driver.find_element(By.ID, "message").text

    def stats(self):
        return self.driver.execute_script("return Object.assign({}, window.equipotPage);")


def same_screen(page, expected, what, artifacts):
    shown = page.pixels()
    ok = check(shown == expected, what + " (differences: %s)" % differences(shown, expected))
    if not ok:
        name = "".join(c if c.isalnum() else "-" for c in what)[:60]
        write_png(os.path.join(artifacts, name + "-page.png"), page.palette, shown.replace(b"\xff", b"\x0f"))
        write_png(os.path.join(artifacts, name + "-native.png"), page.palette, expected)
    return ok


def wait_for_download(folder, suffix, before):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        new = [f for f in os.listdir(folder) if f.endswith(suffix) and f not in before]
        if new:
            path = os.path.join(folder, new[0])
            time.sleep(0.2)  # the download is renamed when complete
            return path
        time.sleep(0.05)
    check(False, "in time: a download ending in " + suffix)
    return None


def cpu_ticks(profile):
    """User and system time of every process of this browser, in ticks."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if profile.encode() not in f.read():
                    continue
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            continue
    return total


# --- the tests ---------------------------------------------------------------


def test_demo_by_pointer(page, native, artifacts, figures):
    """Real pointer clicks: the demonstration and OK; the build's last line."""
    page.open()
    page.wait_idle()
    figures["first frame (ms after navigation)"] = round(page.stats()["firstFrameMs"])
    paint = page.driver.execute_script(
        "const p = performance.getEntriesByName('first-contentful-paint')[0]; return p ? p.startTime : 0;"
    )
    figures["first contentful paint (ms)"] = round(paint)
    page.click(*DEMO)
    page.wait_idle()
    page.click(*OK)
    page.wait_idle()
    stats = page.stats()
    figures["demonstration build, OK to last line (ms)"] = round(stats["waitingSinceMs"] - stats["lastPointerMs"])
    _, expected = native.replay("click %d %d\nclick %d %d\n" % (DEMO + OK))
    same_screen(page, expected, "clicks on the canvas: the demonstration build as --replay draws it", artifacts)
    return expected


def test_idle_cpu(page, profile, figures):
    page.driver.execute_cdp_cmd("Performance.enable", {})

    def task_seconds():
        metrics = page.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    hz = os.sysconf("SC_CLK_TCK")
    t0, ticks0, busy0 = time.time(), cpu_ticks(profile), task_seconds()
    time.sleep(5)
    t1, ticks1, busy1 = time.time(), cpu_ticks(profile), task_seconds()
    page_share = 100 * (busy1 - busy0) / (t1 - t0)
    browser_share = 100 * (ticks1 - ticks0) / hz / (t1 - t0)
    figures["idle page: main thread busy (% of one core)"] = round(page_share, 2)
    figures["idle page: all browser processes (% of one core)"] = round(browser_share, 2)
    check(page_share < 2, "the idle page keeps its thread almost free (%.2f%%)" % page_share)


def test_save_picture(page, downloads, expected_palette, expected_pixels):
    before = set(os.listdir(downloads))
    page.driver.find_element(By.ID, "save-picture").click()
    path = wait_for_download(downloads, ".png", before)
    if not path:
        return
    palette, pixels = read_png(path)
    check(palette == expected_palette, "the saved picture has the VGA palette of --screenshot")
    check(pixels == expected_pixels, "the saved picture's pixels are those of --screenshot (%s)" % differences(pixels, expected_pixels))


def test_record_and_lesson(page, native, server, downloads, artifacts):
    """A session recorded in the page, then opened as a lesson by link."""
    page.open()
    page.wait_idle()
    page.click(300, 200)  # a charge: the keypad opens at 30
    page.wait_idle()
    page.click(*OK)
    page.wait_idle()
    page.click(*DEMO)
    page.wait_idle()
    page.click(*OK)
    page.wait_idle()
    live = page.pixels()
    before = set(os.listdir(downloads))
    page.driver.find_element(By.ID, "record-lesson").click()
    path = wait_for_download(downloads, ".txt", before)
    if not path:
        return
    with open(path) as f:
        recorded = f.read()
    check("press left" in recorded and "move " in recorded, "the recorded lesson holds moves and presses")
    _, replayed = native.replay(recorded)
    check(replayed == live, "the recorded lesson replays natively to the page's screen (%s)" % differences(replayed, live))
    shutil.copy(path, os.path.join(server.root, "lessons", "recorded.txt"))

    page.open("?lesson=../lessons/recorded.txt&pace=0")
    page.wait_for("document.body.dataset.lesson === 'done'", "the recorded lesson to end")
    check(page.data("lesson") == "done", "the lesson by link ends: done")
    same_screen(page, replayed, "the lesson by link ends on the native replay's last screen", artifacts)

    # The same lesson from a file, through the bar's file picker.
    page.open("?pace=0")
    picker = page.driver.find_element(By.ID, "lesson-file")
    page.driver.execute_script("arguments[0].hidden = false;", picker)
    picker.send_keys(os.path.abspath(path))
    page.wait_for("document.body.dataset.lesson === 'done'", "the lesson from a file to end")
    same_screen(page, replayed, "the lesson opened from a file ends on the native replay's last screen", artifacts)


def test_lesson_pace(page, server):
    """The pause before each action: four actions at 300 ms take over a second."""
    with open(os.path.join(server.root, "lessons", "paced.txt"), "w") as f:
        f.write("move 100 100\nmove 120 120\nmove 140 140\nmove 160 160\n")
    start = time.time()
    page.open("?lesson=../lessons/paced.txt&pace=300")
    page.wait_for("document.body.dataset.lesson === 'done'", "the paced lesson to end")
    took = time.time() - start
    check(took >= 1.2, "a lesson at pace 300 pauses before each of its 4 actions (%.2f s)" % took)


def test_lesson_errors(page, server):
    with open(os.path.join(server.root, "lessons", "bad.txt"), "w") as f:
        f.write("click 500 15\nclick 370 oops\n")
    with open(os.path.join(server.root, "lessons", "large.txt"), "w") as f:
        f.write(("#" * 99 + "\n") * ((17 << 20) // 100))  # past the parser's 16 MiB
    cases = [
        ("?lesson=../lessons/bad.txt", "bad.txt:2: expected Y"),
        ("?lesson=../lessons/missing.txt", "missing.txt"),
        ("?lesson=../lessons/large.txt", "goes on past"),
        ("?lesson=http://localhost:%d/lessons/bad.txt" % server.port, "http://localhost"),
        ("?lesson=https://example.org/lesson.txt", "https://example.org/lesson.txt"),
    ]
    for query, expected in cases:
        page.open(query)
        page.wait_for("document.body.dataset.lesson === 'error'", "an error for " + query, timeout=30)
        check(page.data("lesson") == "error" and expected in page.message(),
              "%s: lesson error, message %r holds %r" % (query, page.message(), expected))
        check(page.data("state") == "running", "%s: the workbench still runs live" % query)


def test_touch_tap(page, native, artifacts):
    page.open()
    page.wait_idle()
    page.tap(*DEMO)
    page.wait_idle()
    # A tap is a move, a press and a release, one per poll, as a real pointer gives them.
    _, expected = native.replay("move %d %d\npress left\nrelease left\n" % DEMO)
    same_screen(page, expected, "a touch tap on the demonstration button opens its potential keypad", artifacts)


def test_end_and_new_session(page, native, artifacts):
    page.open()
    page.wait_idle()
    page.click(*DEMO)
    page.wait_idle()
    page.click(*OK)
    page.wait_idle()
    page.click(*EXIT)
    page.wait_for("document.body.dataset.state === 'ended'", "the session to end")
    # The pointer comes to the exit button before it is pressed there.
    _, ended = native.replay("click %d %d\nclick %d %d\nmove %d %d\npress left\nrelease left\n" % (DEMO + OK + EXIT))
    same_screen(page, ended, "the exit button: the last screen stays", artifacts)
    button = page.driver.find_element(By.ID, "new-session")
    check(button.is_displayed(), "the ended page offers a new session")
    button.click()
    page.wait_for("document.body.dataset.state === 'running'", "the new session's first frame")
    page.wait_idle()
    _, fresh = native.replay("")
    same_screen(page, fresh, "the new session starts as a fresh process does", artifacts)
    # Nothing of the first session's builds lives on in the second's.
    page.click(*DEMO)
    page.wait_idle()
    page.click(*OK)
    page.wait_idle()
    _, demo = native.replay("click %d %d\nclick %d %d\n" % (DEMO + OK))
    same_screen(page, demo, "the new session's demonstration builds as a fresh process's does", artifacts)


def test_crisp_and_in_russian(page):
    """A high-DPI screen: a 640x480 backing store, shown at the largest whole
    number of device pixels per pixel that fits, on whole device pixels;
    the bar in the browser's language (a browser started in Russian)."""
    driver = page.driver
    driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride", {"width": 1300, "height": 1000, "deviceScaleFactor": 2, "mobile": False}
    )
    try:
        page.open()
        shown = driver.execute_script(
            """
            const c = document.getElementById('screen'), r = c.getBoundingClientRect(), dpr = devicePixelRatio;
            const below = document.getElementById('bar').offsetHeight + document.getElementById('message').offsetHeight;
            return {dpr, backing: [c.width, c.height], device: [r.width * dpr, r.height * dpr],
                    corner: [r.left * dpr, r.top * dpr],
                    room: [innerWidth * dpr, (innerHeight - below) * dpr]};
            """
        )
        scale = shown["device"][0] / WIDTH
        check(shown["dpr"] == 2 and shown["backing"] == [WIDTH, HEIGHT], "the canvas holds 640x480 pixels at 2 device pixels per CSS pixel")
        check(scale == int(scale) and shown["device"][1] == HEIGHT * scale, "each screen pixel is %r x %r device pixels" % (scale, scale))
        check(WIDTH * (scale + 1) > shown["room"][0] or HEIGHT * (scale + 1) > shown["room"][1],
              "%d is the largest scale that fits %r" % (scale, shown["room"]))
        check(all(float(v).is_integer() for v in shown["corner"]), "the screen starts on a whole device pixel %r" % shown["corner"])
        labels = [driver.find_element(By.ID, i).text for i in ["fullscreen", "save-picture", "open-lesson", "record-lesson"]]
        check(labels == ["Во весь экран", "Сохранить картинку", "Открыть урок", "Записать урок"], "the bar speaks Russian: %r" % labels)
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def test_offline(page, server):
    page.open()
    page.wait_for("navigator.serviceWorker.controller !== null", "the service worker to take the page")
    page.wait_for("caches.keys().then(k => k.length > 0) && true", "the cache")
    time.sleep(1)
    server.stop()
    try:
        page.driver.refresh()
        ok = page.wait_for("document.body.dataset.state === 'running'", "the page to start offline", timeout=30)
        check(ok, "with the server gone, the page starts from the service worker's cache")
    finally:
        server.start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, help="the built site, build-web/web")
    parser.add_argument("--equipot", required=True, help="the native program, build/host/equipot")
    parser.add_argument("--artifacts", default=os.environ.get("TEST_ARTIFACTS", tempfile.gettempdir()))
    args = parser.parse_args()

    figures = {}
    wasm = os.path.getsize(os.path.join(args.site, "equipot.wasm"))
    js = os.path.getsize(os.path.join(args.site, "equipot.js")) + os.path.getsize(os.path.join(args.site, "page.js"))
    figures["size: equipot.wasm (bytes)"] = wasm
    figures["size: equipot.js + page.js (bytes)"] = js

    with contextlib.ExitStack() as stack:
        work = stack.enter_context(tempfile.TemporaryDirectory(prefix="equipot-web-"))
        root = os.path.join(work, "site")
        os.makedirs(os.path.join(root, "lessons"))
        os.symlink(os.path.abspath(args.site), os.path.join(root, "web"))
        downloads = os.path.join(work, "downloads")
        profile = os.path.join(work, "profile")
        os.makedirs(downloads)
        os.makedirs(profile)
        os.makedirs(args.artifacts, exist_ok=True)
        native = Native(os.path.abspath(args.equipot), work)
        server = Server(root)
        server.start()
        stack.callback(server.stop)
        driver = start_browser(profile, downloads)
        stack.callback(driver.quit)
        palette, _ = native.replay("")
        page = Page(driver, server, palette)

        demo = test_demo_by_pointer(page, native, args.artifacts, figures)
        test_idle_cpu(page, profile, figures)
        test_save_picture(page, downloads, palette, demo)
        test_touch_tap(page, native, args.artifacts)
        test_end_and_new_session(page, native, args.artifacts)
        test_record_and_lesson(page, native, server, downloads, args.artifacts)
        test_lesson_pace(page, server)
        test_lesson_errors(page, server)
        russian = os.path.join(work, "profile-ru")
        os.makedirs(russian)
        driver_ru = start_browser(russian, downloads, "ru-RU")
        stack.callback(driver_ru.quit)
        test_crisp_and_in_russian(Page(driver_ru, server, palette))
        test_offline(page, server)

    for name, value in figures.items():
        print("figure: %s: %s" % (name, value))
    if failures:
        print("failed: " + "; ".join(failures))
        return 1
    print("web edition: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
