// The browser test: the built game (build/web/) served by tangle-server --web, in headless
// Chromium with a phone's screen and touch. The start screen appears after the player signs in
// with the account chooser against that server; touches on the solver's rolls win level 1 and
// the win panel shows; a reload keeps the level and the coins; the shop says it is a test store;
// the level screen looks like the desktop's reference picture of it; and from a server others
// reach (no development keys) the page plays offline at once. Prints the figures it saw on "figure NAME VALUE" lines.
//
// Usage: node tools/web/browser-test.mjs --site DIR --server TANGLE_SERVER [--reference PNG]
//        [--shots DIR]   (also saves the phone's start screen and shop there)
// Ends with "N passed, N failed"; exits 0 when every check passed, 77 when it cannot run here
// (no web build, no Chromium, no puppeteer-core), with the reason.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startGameServer } from "./game-server.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, word, i, all) =>
  word.startsWith("--") ? [...pairs, [word.slice(2), all[i + 1]]] : pairs, []));
const site = args.site;
const serverProgram = args.server;
const reference = args.reference ??
  join(here, "../../tests/desktop/fixtures/pictures/level-1-start-panel.png");
if (!site || !serverProgram) {
  console.error("usage: node tools/web/browser-test.mjs --site DIR --server TANGLE_SERVER");
  process.exit(2);
}

const CannotRun = 77;
function skip(why) {
  console.log(`SKIP the browser test: ${why}`);
  process.exit(CannotRun);
}
if (!existsSync(join(site, "index.html"))) skip(`no web build in ${site} (./tangle web builds it)`);
// Both modules drive the browser through puppeteer-core, which may be missing: loaded here, so
// that its absence is a skip with the reason rather than a failure to load this script.
let phone, picture;
try {
  phone = await import("./phone.mjs");
  picture = await import("./picture.mjs");
} catch (e) {
  if (e?.code !== "ERR_MODULE_NOT_FOUND") throw e;
  skip("puppeteer-core is not installed in tools/web (./tangle web --test installs it)");
}
const { openPhone, findChromium, waitForState, tapAt, signInWithChooser } = phone;
const { comparePictures, goldPixels, PictureTolerance } = picture;
if (!findChromium()) skip("Chromium is not installed (Debian package chromium)");
if (!existsSync(serverProgram)) skip(`no ${serverProgram} (./tangle build builds it)`);

const results = [];
function check(name, ok, detail = "") {
  results.push(ok);
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  return ok;
}

// What a browser downloads: the script, the WebAssembly and the assets, as the server sends them
// to a browser that takes gzip.
function downloadBytes() {
  let plain = 0, gzip = 0;
  for (const name of readdirSync(site)) {
    if (!/^index\.[0-9a-f]+\.(js|wasm|data)$/.test(name)) continue;
    plain += statSync(join(site, name)).size;
    gzip += statSync(join(site, name + ".gz")).size;
  }
  return { plain, gzip };
}

const server = await startGameServer(serverProgram, site);
const url = `http://127.0.0.1:${server.port}/`;
const profile = mkdtempSync(join(tmpdir(), "tangle-phone-"));
let status = 1;
let session = null;
try {
  const bytes = downloadBytes();
  console.log(`figure download_bytes ${bytes.plain}`);
  console.log(`figure download_gzip_bytes ${bytes.gzip}`);
  session = await openPhone(url, { userDataDir: profile });
  const { page } = session;

  // A first visit: the sign-in screen, since the page's server offers sign-in; the account
  // chooser in the page; then the start screen.
  const signIn = await signInWithChooser(page, "Ada");
  const start = signIn.start;
  check("the player signs in with the account chooser and the start screen appears", !!start,
    signIn.failed ?? "");
  check("the page's server signed the player in",
    server.log.some((line) => line.includes("signed in player=") && line.includes("new=true")));
  if (args.shots && start) await page.screenshot({ path: join(args.shots, "phone-start.png") });
  const timing = await page.evaluate(() => window.tangleTiming);
  if (timing?.interactiveMs != null)
    console.log(`figure first_interactive_ms ${Math.round(timing.interactiveMs)}`);

  if (start) {
    await tapAt(page, start.start_button);
    const playing = await waitForState(page, (s) => s.game_started && s.movable_rolls.length, 10);
    check("a touch on the start button starts level 1", !!playing && start.level === 0,
      playing ? "" : "the level did not start");
    let state = playing;
    // The solver's order for level 1 is the front roll each time; while the containers are
    // full, the next is waited for. A roll still moving may refuse a tap: the state is read
    // again and the tap tried again.
    const settled = (s) => s.won || s.lost || s.movable_rolls.length;
    for (let taps = 0; state && !state.won && !state.lost && taps < 80; ++taps) {
      const before = state.rolls_on_board;
      await tapAt(page, state.movable_rolls[0]);
      await waitForState(page, (s) => s.won || s.lost || s.rolls_on_board < before, 3);
      state = await waitForState(page, settled, 20);
    }
    const panel = await waitForState(page, (s) => s.won && s.buttons?.NextButton, 15);
    check("touches on the rolls win level 1 and the win panel shows", !!panel);
    // What the game kept; the page writes it to the browser's storage after each change.
    const kept = await waitForState(page, (s) => s.level >= 1 && s.files_written, 10);
    check("the win is kept", !!kept, kept ? `level ${kept.level}, ${kept.coins} coins` : "");

    if (kept) {
      await page.reload({ waitUntil: "load" });
      // The remembered account signs in without the chooser.
      const again = await waitForState(page, (s) => s.start_button, 40);
      check("a reload keeps the level and the coins",
        !!again && again.level === kept.level && again.coins === kept.coins,
        again ? `level ${again.level}, ${again.coins} coins` : "the page did not start again");
      // The shop's store is the stand-in, and says so.
      if (again?.buttons.ShopButton) await tapAt(page, again.buttons.ShopButton);
      const shop = await waitForState(page, (s) => s.buttons?.ShopCloseButton, 10);
      const mark = shop?.test_store_label ? await goldPixels(page, shop.test_store_label) : 0;
      check("the shop opens, marked as a test store on screen", mark > 50,
        !shop ? "the shop did not open" : !shop.test_store_label ? "no test store label"
          : `${mark} gold pixels where the label is`);
      if (args.shots) await page.screenshot({ path: join(args.shots, "phone-shop.png") });
    }
  }
  await session.browser.close();
  session = null;

  // The level screen against the desktop's picture of it: the same size, the same backdrop,
  // signed in (an offline badge would differ), in a profile of its own.
  const picture = await comparePictures(url, reference);
  check("the level screen looks like the desktop's picture", picture.ok,
    picture.failed ?? (`${picture.visible} of ${picture.pixels} pixels differ visibly (at most ` +
    `${PictureTolerance.visibleShare * 100} %), mean channel difference ` +
    `${picture.meanChannel.toFixed(2)} (at most ${PictureTolerance.meanChannel})` +
    (picture.saved ? `; the page's picture is ${picture.saved}` : "")));

  // From a server others reach (no development keys for the page) the player plays offline at
  // once: there is no sign-in the page could complete.
  const open = await startGameServer(serverProgram, site,
    { listen: "0.0.0.0:0", extra: ["--insecure-dev-identity"] });
  try {
    const other = await openPhone(`http://127.0.0.1:${open.port}/`,
      { userDataDir: mkdtempSync(join(tmpdir(), "tangle-phone-open-")) });
    const offline = await waitForState(other.page,
      (s) => s.start_button || s.buttons?.GoogleSignInButton, 60);
    check("from a server others reach, the page plays offline at once",
      !!offline?.start_button && !offline.buttons.GoogleSignInButton,
      offline ? "" : "nothing appeared");
    await other.browser.close();
  } finally {
    open.close();
  }
  status = results.every(Boolean) ? 0 : 1;
} catch (e) {
  check("the browser test ran", false, String(e?.stack ?? e));
} finally {
  if (status !== 0 && session) console.log(session.log.join("\n"));
  if (status !== 0) console.log(server.log.join("\n"));
  if (session) await session.browser.close();
  server.close();
}
const passed = results.filter(Boolean).length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(status);
