// Headless Chromium with a phone's screen and touch, on the page at `url`.
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

// The browser to drive: TANGLE_CHROMIUM, else chromium on PATH; null when there is none.
export function findChromium() {
  if (process.env.TANGLE_CHROMIUM) return process.env.TANGLE_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
      .toString().trim() || null;
  } catch {
    return null;
  }
}

// A phone held upright: 393 x 851 CSS pixels at 2.75 device pixels each, touch only.
export const Phone = { width: 393, height: 851, deviceScaleFactor: 2.75, isMobile: true, hasTouch: true };

export async function openPhone(url, { userDataDir } = {}) {
  const executablePath = findChromium();
  if (!executablePath) throw new Error("no chromium on PATH (set TANGLE_CHROMIUM)");
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=user-gesture-required",
  ];
  // Chromium refuses to start as root inside its sandbox; players are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath, headless: true, args,
    userDataDir: userDataDir ?? mkdtempSync(join(tmpdir(), "tangle-chromium-")),
  });
  const page = await browser.newPage();
  await page.setViewport(Phone);
  const log = [];
  page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => log.push(`pageerror: ${e?.stack ?? e?.message ?? String(e)}`));
  page.on("requestfailed", (r) => log.push(`requestfailed: ${r.url()}`));
  page.on("response", (r) => { if (r.status() >= 400) log.push(`http ${r.status()}: ${r.url()}`); });
  await page.goto(url, { waitUntil: "load" });
  return { browser, page, log };
}
