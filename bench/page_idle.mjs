// What an idle page costs: the one file opened from disk in Debian's
// chromium and firefox-esr, left alone for 5 s once the program waits for
// input. Prints, per browser, the share of one core that all of the
// browser's processes used (from /proc), and for chromium the page's main
// thread's busy time (CDP's TaskDuration).
//
//   node bench/page_idle.mjs [build-web/equipot.html]
// Uses the puppeteer-core that tests/web/run.sh installs (npm ci there).
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

const file = path.resolve(process.argv[2] || "build-web/equipot.html");
const SECONDS = 5;
const hz = 100;  // USER_HZ, the unit of /proc/PID/stat's times on Linux

// User and system time of every process whose command line names the profile.
function ticks(profile) {
  let total = 0;
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, "latin1").includes(profile)) continue;
      const fields = fs.readFileSync(`/proc/${pid}/stat`, "latin1").split(")").pop().trim().split(" ");
      total += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone
    }
  }
  return total;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "equipot-page-bench-"));
try {
  for (const kind of ["chrome", "firefox"]) {
    const profile = fs.mkdtempSync(path.join(work, `${kind}-`));
    const browser = kind === "chrome"
      ? await puppeteer.launch({ browser: "chrome", executablePath: "/usr/bin/chromium", headless: true,
                                 args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
                                        ...(process.getuid() === 0 ? ["--no-sandbox"] : [])] })
      : await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true, userDataDir: profile });
    try {
      const page = await browser.newPage();
      await page.goto(`file://${file}`);
      await page.waitForFunction(() => document.body.dataset.input === "waiting", { timeout: 60000 });
      const cdp = kind === "chrome" ? await page.createCDPSession() : null;
      const busy = async () => {
        if (!cdp) return 0;
        await cdp.send("Performance.enable");
        const { metrics } = await cdp.send("Performance.getMetrics");
        return metrics.find((m) => m.name === "TaskDuration").value;
      };
      const t0 = performance.now(), ticks0 = ticks(profile), busy0 = await busy();
      await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
      const seconds = (performance.now() - t0) / 1000;
      const all = (100 * (ticks(profile) - ticks0)) / hz / seconds;
      console.log(`${kind}: idle page, all browser processes: ${all.toFixed(2)} % of one core`);
      if (cdp) console.log(`${kind}: idle page, main thread busy: ${((100 * ((await busy()) - busy0)) / seconds).toFixed(2)} % of one core`);
    } finally {
      await browser.close();
    }
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
