// The page's speed against the native programs, in one run on this machine:
//   node bench/web_speed.cjs PAGE NATIVE_TITLEKIT PLAYWRIGHT_DIR WORK_DIR
// 1. A 4000 x 3000 photo-like JPEG, from choosing the file to a ready preview, against native
//    `titlekit fix` of the same file (medians of 5 runs each), on a warm page and as the first
//    job of a fresh page (its module compiled as it is opened; medians of 3).
// 2. A change of option on a loaded picture with a 320 x 200 result, to a new ready preview:
//    each dither mode (medians of 3 each).
'use strict';

const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const url = require('node:url');

const [page, titlekit, playwright, work] = process.argv.slice(2).map((p) => path.resolve(p));
const { chromium } = require(path.join(playwright, 'node_modules', 'playwright-core'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function makePhoto(file) {
  // ImageMagick draws a smooth, noisy picture: what a camera gives the decoder.
  execFileSync('convert', ['-size', '4000x3000', 'plasma:fractal', '-seed', '7', '-blur', '0x1',
                           '-quality', '90', file]);
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const photo = path.join(work, 'photo.jpg');
  if (!fs.existsSync(photo)) makePhoto(photo);
  const title = path.join(work, 'title.png');
  if (!fs.existsSync(title)) execFileSync('convert', [photo, '-resize', '320x200!', 'PNG24:' + title]);

  const native = [];
  for (let i = 0; i < 5; ++i) {
    const folder = fs.mkdtempSync(path.join(work, 'native-'));
    const start = process.hrtime.bigint();
    const run = spawnSync(titlekit, ['fix', photo, path.join(folder, 'TITLESCR.BMP')]);
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0) throw new Error('native fix failed: ' + run.stderr);
    fs.rmSync(folder, { recursive: true });
  }

  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
                                          args: ['--disable-gpu', '--disable-background-networking'] });
  // A ready preview: the job's preview is drawn (the page sets data-preview to its number).
  const settledOn = (tab, before) => tab.waitForFunction(
    (after) => Number(document.body.dataset.preview) > after, before, { timeout: 120000 });
  const fresh = [], opened = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    // From opening the page, as a player does with the photo in hand.
    const start = Date.now();
    await tab.goto(url.pathToFileURL(page).href);
    await tab.setInputFiles('#picture', photo);
    await settledOn(tab, 0);
    opened.push(Date.now() - start);
    await context.close();
  }
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    // The first job of a page that has just loaded.
    await tab.goto(url.pathToFileURL(page).href);
    const start = Date.now();
    await tab.setInputFiles('#picture', photo);
    await settledOn(tab, 0);
    fresh.push(Date.now() - start);
    await context.close();
  }
  const tab = await browser.newPage();
  await tab.goto(url.pathToFileURL(page).href);
  const settled = (before) => settledOn(tab, before);
  const job = () => tab.evaluate(() => Number(document.body.dataset.job || 0));

  const inPage = [];
  for (let i = 0; i < 5; ++i) {
    const before = await job();
    const start = Date.now();
    // The same file chosen again is no change to the page: alternate two names.
    const copy = path.join(work, 'photo-' + (i % 2) + '.jpg');
    if (!fs.existsSync(copy)) fs.copyFileSync(photo, copy);
    await tab.setInputFiles('#picture', copy);
    await settled(before);
    inPage.push(Date.now() - start);
  }
  const n = median(native), p = median(inPage), f = median(fresh), o = median(opened);
  console.log('4000 x 3000 JPEG: native fix ' + n.toFixed(0) + ' ms, page to ready preview ' +
              p.toFixed(0) + ' ms: ' + (p / n).toFixed(2) + 'x (medians of 5); the first job of a page ' +
              'just loaded ' + f.toFixed(0) + ' ms, ' + (f / n).toFixed(2) + 'x, and from opening the page ' +
              o.toFixed(0) + ' ms, ' + (o / n).toFixed(2) + 'x (medians of 3)');
  const before = await job();
  await tab.setInputFiles('#picture', title);
  await settled(before);
  const modes = ['none', 'diffusion', 'pattern', 'search', 'auto'];
  const changes = Object.fromEntries(modes.map((mode) => [mode, []]));
  // From another mode each time, so that every change is a new job.
  for (let round = 0; round < 3; ++round) {
    for (const mode of modes) {
      const prior = await job();
      const start = Date.now();
      await tab.selectOption('#dither', mode);
      await settled(prior);
      changes[mode].push(Date.now() - start);
    }
  }
  await browser.close();
  console.log('option change, 320 x 200 result: ' +
              modes.map((mode) => mode + ' ' + median(changes[mode]).toFixed(0) + ' ms').join(', ') +
              ' (medians of 3)');
}

main().catch((failure) => {
  console.error(failure);
  process.exitCode = 1;
});
