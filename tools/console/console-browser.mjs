// Drives the operator's console in headless Chromium (Debian's chromium, through puppeteer-core,
// which brings no browser of its own) as an operator would: signs in, then runs the steps of
// a plan and prints one JSON line per step. Exits 1 with the reason when a step fails.
//
//   node console-browser.mjs PLAN.json
//   PLAN: {"url": "http://127.0.0.1:PORT", "name": "...", "password": "...",
//          "chromium": "/usr/bin/chromium", "steps": [STEP, ...]}
//   STEP: {"do": "createCode", "code": "X", "reward": "{...}"}
//       | {"do": "expect", "path": "/codes", "text": "X", "within": "CSS selector"}
//       | {"do": "openPlayer", "search": "name or id", "expect": "text on the player's page"}
//       | {"do": "charts", "path": "/levels", "count": 1}
//       | {"do": "screenshot", "path": "/levels", "file": "out.png"}
import { readFileSync } from "node:fs";
import puppeteer from "puppeteer-core";

const plan = JSON.parse(readFileSync(process.argv[2], "utf8"));

function fail(message) {
  console.log(JSON.stringify({ ok: false, error: message }));
  process.exit(1);
}

async function open(page, path) {
  const response = await page.goto(plan.url + path, { waitUntil: "load" });
  if (!response || response.status() !== 200) {
    fail(`${path} answered ${response ? response.status() : "nothing"}`);
  }
}

async function textOf(page, selector) {
  return page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent).join("\n"));
}

const steps = {
  async createCode(page, step) {
    await open(page, "/codes");
    await page.type("form.new-code input[name=code]", step.code);
    await page.type("form.new-code input[name=reward]", step.reward);
    await Promise.all([page.waitForNavigation(), page.click("form.new-code button")]);
    const notice = await textOf(page, ".notice");
    if (!notice.includes(`Added ${step.code.toUpperCase()}.`)) fail(`no "Added": ${notice}`);
    return { notice };
  },
  async expect(page, step) {
    await open(page, step.path);
    const text = await textOf(page, step.within || "main");
    if (!text.includes(step.text)) fail(`${step.path}: "${step.text}" not in ${text.slice(0, 400)}`);
    return { found: step.text };
  },
  async openPlayer(page, step) {
    await open(page, "/players?q=" + encodeURIComponent(step.search));
    const link = await page.$("main table a[href^='/player?id=']");
    if (!link) fail(`no player found for "${step.search}"`);
    await Promise.all([page.waitForNavigation(), link.click()]);
    const text = await textOf(page, "main");
    if (!text.includes(step.expect)) fail(`player page lacks "${step.expect}": ${text.slice(0, 400)}`);
    return { url: page.url().replace(plan.url, "") };
  },
  async charts(page, step) {
    await open(page, step.path);
    await page.waitForSelector("figure.chart.drawn canvas", { timeout: 5000 }).catch(() => {});
    const drawn = await page.$$eval("figure.chart.drawn canvas", (c) => c.length);
    if (drawn < step.count) fail(`${step.path}: ${drawn} charts drawn, wanted ${step.count}`);
    return { drawn };
  },
  async screenshot(page, step) {
    await open(page, step.path);
    await new Promise((r) => setTimeout(r, 300)); // the charts draw after load
    await page.screenshot({ path: step.file, fullPage: true });
    return { file: step.file };
  },
};

const browser = await puppeteer.launch({
  executablePath: plan.chromium,
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
  await page.goto(plan.url + "/sign-in", { waitUntil: "load" });
  await page.type("input[name=name]", plan.name);
  await page.type("input[name=password]", plan.password);
  await Promise.all([page.waitForNavigation(), page.click("form.sign-in button")]);
  if (!page.url().endsWith("/")) {
    fail(`sign-in went to ${page.url()}: ${(await textOf(page, "main")).slice(0, 300)}`);
  }
  console.log(JSON.stringify({ ok: true, step: "signIn" }));
  for (const step of plan.steps) {
    const result = await steps[step.do](page, step);
    console.log(JSON.stringify({ ok: true, step: step.do, ...result }));
  }
  if (problems.length) fail(`the page's script failed: ${problems.join("; ")}`);
} finally {
  await browser.close();
}
