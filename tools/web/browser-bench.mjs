// The browser game's figures on a phone in headless Chromium, served by tangle-server --web:
// what it downloads, how soon after navigation it takes a touch (a first visit: the sign-in
// screen; a return: the level screen of the busiest shipped level), how long its frames take
// while that level plays, and how long a change waits in memory before IndexedDB holds it.
// Prints "figure NAME VALUE" lines (bench/web reads them).
//
// Usage: node tools/web/browser-bench.mjs --site DIR --server TANGLE_SERVER
// Exits 77, with the reason, where it cannot run (no web build, no Chromium, no puppeteer-core).
import { existsSync, mkdtempSync, readdirSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startGameServer } from "./game-server.mjs";

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) =>
  word.startsWith("--") ? [...pairs, [word.slice(2), all[i + 1]]] : pairs, []));
function skip(why) {
  console.log(`SKIP the browser figures: ${why}`);
  process.exit(77);
}
if (!args.site || !existsSync(join(args.site, "index.html")))
  skip(`no web build in ${args.site} (./tangle web builds it)`);
if (!args.server || !existsSync(args.server)) skip(`no tangle-server at ${args.server}`);
let phone;
try {
  phone = await import("./phone.mjs");
} catch {
  skip("puppeteer-core is not installed in tools/web (./tangle web --test installs it)");
}
const { openPhone, findChromium, waitForState, tapAt, signInWithChooser } = phone;
if (!findChromium()) skip("Chromium is not installed (Debian package chromium)");

// The largest board of the shipped levels (the desktop's busy-frame benchmark plays it too).
const BusyLevelIndex = 722;
const SampleSeconds = 5;

function figure(name, value) {
  console.log(`figure ${name} ${value}`);
}
function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))];
}

let plain = 0, gzip = 0;
for (const name of readdirSync(args.site)) {
  if (!/^index\.[0-9a-f]+\.(js|wasm|data)$/.test(name)) continue;
  plain += statSync(join(args.site, name)).size;
  gzip += statSync(join(args.site, name + ".gz")).size;
}
figure("download_mb", (plain / 1e6).toFixed(2));
figure("download_gzip_mb", (gzip / 1e6).toFixed(2));

const server = await startGameServer(args.server, args.site);
const url = `http://127.0.0.1:${server.port}/`;
const { browser, page, log } = await openPhone(url,
  { userDataDir: mkdtempSync(join(tmpdir(), "tangle-bench-phone-")) });
let status = 1;
try {
  // A first visit with nothing cached: the sign-in screen is the first thing to touch.
  const first = await waitForState(page, (s) => s.buttons?.GoogleSignInButton, 60);
  if (!first) throw new Error("the sign-in screen did not appear");
  figure("first_visit_touchable_ms",
    Math.round(await page.evaluate(() => window.tangleTiming.firstButtonMs)));
  const signIn = await signInWithChooser(page, "Bench");
  if (!signIn.start) throw new Error(signIn.failed);

  // A return (cached files, the account remembered) straight into the busiest level.
  await page.goto(`${url}?dev&level=${BusyLevelIndex}`, { waitUntil: "load" });
  const start = await waitForState(page, (s) => s.start_button && s.level === BusyLevelIndex, 60);
  if (!start) throw new Error("the busy level's start screen did not appear");
  const ready = await waitForState(page, () => true, 1);
  const interactive = await page.evaluate(() => window.tangleTiming.interactiveMs);
  figure("return_interactive_ms", Math.round(interactive));

  await tapAt(page, ready.start_button);
  let state = await waitForState(page, (s) => s.game_started && s.movable_rolls.length, 10);
  for (let taps = 0; state && taps < 8; ++taps) {
    await tapAt(page, state.movable_rolls[0]);
    await new Promise((r) => setTimeout(r, 150));
    state = await waitForState(page, (s) => s.movable_rolls.length || s.won || s.lost, 5);
  }
  // The frames while the rolls travel and the ropes pay out: the game's own work per frame,
  // and the intervals between the frames the browser shows.
  await page.evaluate(() => { window.tangleTiming.frameMs = []; });
  const intervals = await page.evaluate((seconds) => new Promise((resolve) => {
    const times = [];
    const until = performance.now() + seconds * 1000;
    function tick(now) {
      times.push(now);
      if (now < until) requestAnimationFrame(tick);
      else resolve(times.slice(1).map((t, i) => t - times[i]));
    }
    requestAnimationFrame(tick);
  }), SampleSeconds);
  const work = await page.evaluate(() => window.tangleTiming.frameMs);
  figure("busy_frame_work_median_ms", quantile(work, 0.5).toFixed(2));
  figure("busy_frame_work_p99_ms", quantile(work, 0.99).toFixed(2));
  figure("busy_frame_interval_median_ms", quantile(intervals, 0.5).toFixed(2));
  figure("busy_frame_interval_p99_ms", quantile(intervals, 0.99).toFixed(2));
  figure("busy_frames", work.length);

  const waits = await page.evaluate(() => window.tangleTiming.persistMs ?? []);
  if (waits.length) {
    figure("persist_wait_median_ms", quantile(waits, 0.5).toFixed(1));
    figure("persist_wait_max_ms", Math.max(...waits).toFixed(1));
  }
  status = 0;
} catch (e) {
  console.log(`FAIL the browser figures: ${e?.message ?? e}`);
  console.log(log.join("\n"));
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
