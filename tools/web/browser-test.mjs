// The browser test: the built game (build/web/) in headless Chromium with a phone's screen and
// touch. The start screen appears, a touch starts level 1, touches on the movable rolls win it,
// and a reload keeps the level and the coins. Also reports the figures: download size, time
// from navigation to the first level screen that takes taps, and frame times.
//
// Usage: node tools/web/browser-test.mjs WEB_DIR
// Ends with "N passed, N failed"; exits 0 when every check passed.
import { mkdtempSync, readdirSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serveFolder } from "./static-server.mjs";
import { openPhone, Phone } from "./phone.mjs";

const webDir = process.argv[2];
if (!webDir) {
  console.error("usage: node tools/web/browser-test.mjs WEB_DIR");
  process.exit(2);
}

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// Polls the page's published state until `test` holds for it; null after `seconds`.
async function waitForState(page, test, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const state = await page.evaluate(() => window.tangleState ?? null);
    if (state && test(state)) return state;
    await new Promise((r) => setTimeout(r, 100));
  }
  return null;
}

// The state's positions are drawable pixels; touches are in CSS pixels.
async function tapAt(page, point) {
  await page.touchscreen.tap(point.x / Phone.deviceScaleFactor, point.y / Phone.deviceScaleFactor);
}

const server = await serveFolder(webDir);
const url = `http://127.0.0.1:${server.port}/index.html`;
const profile = mkdtempSync(join(tmpdir(), "tangle-phone-"));
const { browser, page, log } = await openPhone(url, { userDataDir: profile });
let status = 1;
try {
  const bytes = readdirSync(webDir).reduce((sum, f) => sum + statSync(join(webDir, f)).size, 0);
  console.log(`figure download_bytes ${bytes}`);

  const start = await waitForState(page, (s) => s.start_button, 30);
  check("the start screen appears", !!start);
  const timing = await page.evaluate(() => window.tangleTiming);
  if (timing?.interactiveMs != null)
    console.log(`figure first_interactive_ms ${Math.round(timing.interactiveMs)}`);

  if (start) {
    await tapAt(page, start.start_button);
    const playing = await waitForState(page, (s) => s.game_started && s.movable_rolls.length, 10);
    check("a touch on the start button starts level 1", !!playing && start.level === 0,
      playing ? "" : "the level did not start");
    let state = playing;
    // The front roll each time; while the containers are full, the next is waited for.
    // A roll still moving may refuse a tap: the state is read again and the tap tried again.
    const settled = (s) => s.won || s.lost || s.movable_rolls.length;
    for (let taps = 0; state && !state.won && !state.lost && taps < 80; ++taps) {
      const before = state.rolls_on_board;
      await tapAt(page, state.movable_rolls[0]);
      await waitForState(page, (s) => s.won || s.lost || s.rolls_on_board < before, 3);
      state = await waitForState(page, settled, 20);
    }
    const won = await waitForState(page, (s) => s.won, 10);
    check("touches on the rolls win level 1", !!won);
    // What the game kept; the page writes it back to the browser's storage after each change.
    const kept = await waitForState(page, (s) => s.level >= 1 && s.files_written, 10);
    check("the win is kept", !!kept, kept ? `level ${kept.level}, ${kept.coins} coins` : "");

    const frames = await page.evaluate(() => window.tangleTiming.frameMs ?? []);
    if (frames.length) {
      const sorted = [...frames].sort((a, b) => a - b);
      console.log(`figure frame_ms_median ${sorted[Math.floor(sorted.length / 2)].toFixed(2)}`);
      console.log(`figure frame_ms_p95 ${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)}`);
    }

    if (kept) {
      await page.reload({ waitUntil: "load" });
      const again = await waitForState(page, (s) => s.start_button, 30);
      check("a reload keeps the level and the coins",
        !!again && again.level === kept.level && again.coins === kept.coins,
        again ? `level ${again.level}, ${again.coins} coins` : "the page did not start again");
    }
  }
  status = results.every(Boolean) ? 0 : 1;
} catch (e) {
  check("the browser test ran", false, String(e?.stack ?? e));
} finally {
  if (status !== 0) console.log(log.join("\n"));
  await browser.close();
  server.close();
}
const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(status);
