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

export async function openPhone(url, { userDataDir, viewport = Phone } = {}) {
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
  await page.setViewport(viewport);
  const log = [];
  page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => log.push(`pageerror: ${e?.stack ?? e?.message ?? String(e)}`));
  page.on("requestfailed", (r) => log.push(`requestfailed: ${r.url()}`));
  page.on("response", (r) => { if (r.status() >= 400) log.push(`http ${r.status()}: ${r.url()}`); });
  await page.goto(url, { waitUntil: "load" });
  return { browser, page, log };
}

// Polls the page's published state until `test` holds for it; null after `seconds`.
export async function waitForState(page, test, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const state = await page.evaluate(() => window.tangleState ?? null);
    if (state && test(state)) return state;
    await new Promise((r) => setTimeout(r, 100));
  }
  return null;
}

// A touch at a place of the page's state: those are drawable pixels, touches CSS pixels.
export async function tapAt(page, point, scale = Phone.deviceScaleFactor) {
  await page.touchscreen.tap(point.x / scale, point.y / scale);
}

// A first visit's sign-in: the terms accepted, the sign-in button, and in the account chooser a
// new account by name. The start screen's state, or null when a step did not come.
export async function signInWithChooser(page, name, scale = Phone.deviceScaleFactor) {
  const signIn = await waitForState(page, (s) => s.buttons?.GoogleSignInButton, 60);
  if (!signIn) return { failed: "the sign-in screen did not appear" };
  if (signIn.buttons.AgreementToggle) await tapAt(page, signIn.buttons.AgreementToggle, scale);
  await tapAt(page, signIn.buttons.GoogleSignInButton, scale);
  const chooser = await waitForState(page, (s) => s.buttons?.AddAccountButton, 15);
  if (!chooser) return { failed: "the account chooser did not open" };
  await tapAt(page, chooser.buttons.NewAccountName, scale);
  await page.keyboard.type(name);
  await tapAt(page, chooser.buttons.AddAccountButton, scale);
  const start = await waitForState(page, (s) => s.start_button && !s.buttons?.AddAccountButton, 30);
  return start ? { start } : { failed: "the start screen did not appear after the chooser" };
}
