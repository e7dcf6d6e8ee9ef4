// The browser's level screen against the desktop's reference picture of it
// (tests/desktop/fixtures/pictures/level-1-start-panel.png: level 1's start panel at 270 x 480,
// the first backdrop). The page is opened at that size, one drawable pixel per CSS pixel, its
// backdrop set to the same colour, and its screenshot compared pixel by pixel.
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openPhone, signInWithChooser, waitForState } from "./phone.mjs";

// The browser draws through WebGL and the desktop reference in software, and its glyphs come
// out a little different: measured, 3.5 to 3.8 % of the pixels differ by more than a visible step
// and the channels by 3.6 to 4.1 on average (edges of the knots, the rolls and the text). A missing or
// misplaced piece moves far more: the start button alone covers 5.5 % of the screen and would
// add about 8 to the mean; so the bounds sit between.
export const PictureTolerance = { visibleStep: 24, visibleShare: 0.06, meanChannel: 6 };

const Viewport = { width: 270, height: 480, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

export async function comparePictures(url, referencePng) {
  const profile = mkdtempSync(join(tmpdir(), "tangle-picture-"));
  const { browser, page, log } = await openPhone(url, { viewport: Viewport, userDataDir: profile });
  try {
    const signIn = await signInWithChooser(page, "Picture", Viewport.deviceScaleFactor);
    if (!signIn.start) return { ok: false, failed: signIn.failed + ": " + log.join(" | ") };
    await page.evaluate(() => { window.tangleBackdrop = 0; });
    // The backdrop is set after a frame and drawn in the next; the toast of the sign-in and the
    // start panel's tweens end.
    await waitForState(page, (s) => s.backdrop === 0, 5);
    await new Promise((r) => setTimeout(r, 4000));
    const shot = await page.screenshot({ encoding: "base64" });
    await addPixelReader(page);
    const result = await page.evaluate(async (shotPng, referencePng, tolerance) => {
      const a = await window.tanglePixels(shotPng), b = await window.tanglePixels(referencePng);
      if (a.width !== b.width || a.height !== b.height)
        return { sizeError: `${a.width}x${a.height} against ${b.width}x${b.height}` };
      let visible = 0, sum = 0;
      for (let i = 0; i < a.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) {
          const step = Math.abs(a.data[i + c] - b.data[i + c]);
          sum += step;
          worst = Math.max(worst, step);
        }
        if (worst > tolerance.visibleStep) ++visible;
      }
      const pixels_ = a.width * a.height;
      return { visible, pixels: pixels_, meanChannel: sum / (pixels_ * 3) };
    }, shot, readFileSync(referencePng).toString("base64"), PictureTolerance);
    if (result.sizeError) throw new Error("the pictures differ in size: " + result.sizeError);
    result.ok = result.visible <= result.pixels * PictureTolerance.visibleShare &&
      result.meanChannel <= PictureTolerance.meanChannel;
    if (!result.ok) {
      result.saved = join(tmpdir(), "tangle-browser-level-1-start-panel.png");
      writeFileSync(result.saved, Buffer.from(shot, "base64"));
    }
    return result;
  } finally {
    await browser.close();
  }
}

// How many pixels of the page's screenshot inside `rect` (drawable pixels) are the look's gold
// (the test store label's colour): the label is on screen, not merely in the tree.
export async function goldPixels(page, rect) {
  const shot = await page.screenshot({ encoding: "base64" });
  await addPixelReader(page);
  return page.evaluate(async (png, rect) => {
    const image = await window.tanglePixels(png);
    const scale = image.width / window.innerWidth / window.devicePixelRatio;
    const x = Math.max(0, Math.floor(rect.left * scale)), y = Math.max(0, Math.floor(rect.top * scale));
    const w = Math.max(1, Math.ceil(rect.width * scale)), h = Math.max(1, Math.ceil(rect.height * scale));
    let gold = 0;
    for (let row = y; row < Math.min(image.height, y + h); ++row)
      for (let column = x; column < Math.min(image.width, x + w); ++column) {
        const i = (row * image.width + column) * 4, d = image.data;
        if (d[i] > 200 && d[i + 1] > 160 && d[i + 1] < 235 && d[i + 2] < 130) ++gold;
      }
    return gold;
  }, shot, rect);
}

// window.tanglePixels(png base64) in the page: the picture's pixels, decoded by the browser.
async function addPixelReader(page) {
  await page.evaluate(() => {
    window.tanglePixels = async (png) => {
      const image = new Image();
      image.src = "data:image/png;base64," + png;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
  });
}
