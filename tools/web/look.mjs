// Opens the browser game as a phone would and saves a screenshot (a look by hand).
// Usage: node tools/web/look.mjs URL OUT.png [SECONDS]
import { openPhone } from "./phone.mjs";

const [url, out, seconds = "8"] = process.argv.slice(2);
const { browser, page, log } = await openPhone(url);
await new Promise((r) => setTimeout(r, Number(seconds) * 1000));
await page.screenshot({ path: out });
console.log(log.join("\n"));
await browser.close();
