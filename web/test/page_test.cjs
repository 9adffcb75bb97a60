// The page in a real browser, opened from disk: every download must be the command line's own
// bytes, the preview canvas the preview's pixels, and nothing may leave the page.
//
// node page_test.cjs --page titlekit.html --titlekit PATH --titleimport PATH --playwright DIR
//                    --work DIR --example TITLESCR.BMP [--only NAME]
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const url = require('node:url');

function argumentsOf(argv) {
  const named = {};
  for (let i = 2; i < argv.length; i += 2) named[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const needed of ['page', 'titlekit', 'titleimport', 'playwright', 'work', 'example']) {
    if (!named[needed]) throw new Error('missing --' + needed);
  }
  return named;
}

const options = argumentsOf(process.argv);
for (const key of ['page', 'titlekit', 'titleimport', 'playwright', 'work', 'example']) {
  options[key] = path.resolve(options[key]);
}
const { chromium } = require(path.resolve(options.playwright, 'node_modules', 'playwright-core'));

function findChromium() {
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(folder, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH');
}

// --- Pictures the test makes ---------------------------------------------------------------

function bitmap24(width, height, colourAt) {
  const rowBytes = (width * 3 + 3) & ~3;
  const bytes = Buffer.alloc(54 + rowBytes * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(rowBytes * height, 34);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [red, green, blue] = colourAt(x, y);
      const at = 54 + (height - 1 - y) * rowBytes + x * 3;
      bytes[at] = blue;
      bytes[at + 1] = green;
      bytes[at + 2] = red;
    }
  }
  return bytes;
}

// Smooth light and shade with fine detail: what a photo asks of the colour rule.
function photoLike(width, height) {
  let seed = 12345;
  const noise = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648) * 24 - 12;
  const clamp = (value) => Math.max(0, Math.min(255, Math.round(value)));
  return bitmap24(width, height, (x, y) => {
    const u = x / width, v = y / height;
    return [clamp(230 * u + 20 * Math.sin(9 * v) + noise()),
            clamp(180 * v + 40 * Math.cos(7 * u) + noise()),
            clamp(120 + 100 * Math.sin(5 * (u + v)) + noise())];
  });
}

function makePictures(work, example) {
  const folder = path.join(work, 'pictures');
  fs.mkdirSync(folder, { recursive: true });
  const pictures = [];
  const add = (name, bytes, expect) => {
    const file = path.join(folder, name);
    fs.writeFileSync(file, bytes);
    pictures.push({ name, file, expect });
  };
  add('TITLESCR.BMP', fs.readFileSync(example), 'ready');
  add('photo.bmp', photoLike(400, 300), 'ready');
  const damaged = fs.readFileSync(example).subarray(0, 90);
  add('damaged.bmp', damaged, 'refused');
  // A header that claims far more than any picture the game holds.
  const huge = Buffer.from(fs.readFileSync(example).subarray(0, 200));
  huge.writeInt32LE(60000, 18);
  huge.writeInt32LE(60000, 22);
  huge.writeUInt16LE(24, 28);
  add('huge.bmp', huge, 'refused');
  if (commandExists('convert')) {
    execFileSync('convert', [path.join(folder, 'photo.bmp'), '-quality', '90', path.join(folder, 'photo.jpg')]);
    pictures.push({ name: 'photo.jpg', file: path.join(folder, 'photo.jpg'), expect: 'ready' });
    execFileSync('convert', [example, path.join(folder, 'palette.png')]);
    pictures.push({ name: 'palette.png', file: path.join(folder, 'palette.png'), expect: 'ready' });
    execFileSync('convert', [example, path.join(folder, 'title.gif')]);
    pictures.push({ name: 'title.gif', file: path.join(folder, 'title.gif'), expect: 'ready' });
    // WebP, lossless and lossy with alpha: the page decodes it with titlekit's own libwebp, so
    // the command line gets the same file.
    const webp = path.join(folder, 'photo.webp');
    execFileSync('convert', [path.join(folder, 'photo.bmp'), '-define', 'webp:lossless=true', webp]);
    pictures.push({ name: 'photo.webp', file: webp, expect: 'ready' });
    if (commandExists('cwebp')) {
      const png = path.join(folder, 'photo-alpha.png');
      execFileSync('convert', [path.join(folder, 'photo.bmp'), '-alpha', 'set', '-channel', 'A',
                               '-fx', 'i/w', png]);
      const lossy = path.join(folder, 'photo-alpha.webp');
      execFileSync('cwebp', ['-quiet', '-q', '75', png, '-o', lossy]);
      pictures.push({ name: 'photo-alpha.webp', file: lossy, expect: 'ready' });
    }
    // A photo the screen reduces by five: both decode it at libjpeg's 1/2 scale.
    const large = path.join(folder, 'photo-large.jpg');
    execFileSync('convert', [path.join(folder, 'photo.bmp'), '-resize', '400%', '-quality', '90', large]);
    pictures.push({ name: 'photo-large.jpg', file: large, expect: 'ready' });
    // A phone's portrait, stored on its side: both turn it upright as its EXIF says.
    if (commandExists('exiftool')) {
      const portrait = path.join(folder, 'portrait.jpg');
      fs.copyFileSync(path.join(folder, 'photo.jpg'), portrait);
      execFileSync('exiftool', ['-q', '-overwrite_original', '-n', '-Orientation=6', portrait]);
      pictures.push({ name: 'portrait.jpg', file: portrait, expect: 'ready' });
    }
    // AVIF, lossy even at its best here, so the command line gets the pixels the browser decodes
    // (worked out in the page before the table runs) as a bitmap.
    const avif = path.join(folder, 'photo.avif');
    if (spawnSync('convert', [path.join(folder, 'photo.bmp'), '-quality', '80', avif]).status === 0) {
      pictures.push({ name: 'photo.avif', file: avif, decodedByTheBrowser: true, expect: 'ready' });
    }
  }
  return pictures;
}

function commandExists(name) {
  return spawnSync('sh', ['-c', 'command -v ' + name], { stdio: 'ignore' }).status === 0;
}

// --- The command line's answer -------------------------------------------------------------

function fixWords(choice) {
  const words = [];
  if (choice.dither !== 'auto') words.push('--dither', choice.dither);
  if (choice.strength !== undefined) words.push('--strength', String(choice.strength));
  if (choice.size !== 'fit') words.push({ fill: '--fill', stretch: '--stretch', keep: '--keep-size' }[choice.size]);
  if (choice.keepNumbers) words.push('--keep-numbers');
  return words;
}

function commandLine(picture, choice, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  fs.copyFileSync(picture.commandLineFile || picture.file, path.join(folder, 'INPUT'));
  const run = (program, words) => spawnSync(program, words, { cwd: folder, input: '' });
  const isArchive = fs.readFileSync(picture.file).subarray(0, 4).toString('latin1') === 'SLIB';
  const made = isArchive
    ? run(options.titlekit, ['export', 'INPUT', 'TITLESCR.BMP'])
    : run(options.titlekit, ['fix', 'INPUT', 'TITLESCR.BMP', ...fixWords(choice)]);
  if (made.status !== 0) return { state: 'refused', said: made.stdout.toString() + made.stderr.toString() };
  run(options.titleimport, []);
  run(options.titlekit, ['preview', 'TITLESCR.BMP', 'TITLESCR.PNG']);
  const read = (name) => (fs.existsSync(path.join(folder, name)) ? fs.readFileSync(path.join(folder, name)) : null);
  return { state: 'ready', archive: read('ZORIDAZ.CMP'), bitmap: read('TITLESCR.BMP'), preview: read('TITLESCR.PNG') };
}

// --- The page --------------------------------------------------------------------------------

async function jobNumber(page) {
  return page.evaluate(() => Number(document.body.dataset.job || 0));
}

// Waits for the answer to a job started after job `before`.
async function settle(page, before) {
  await page.waitForFunction((after) => Number(document.body.dataset.job || 0) > after &&
                             ['ready', 'refused'].includes(document.body.dataset.state),
                             before, { timeout: 60000 });
  return page.evaluate(() => document.body.dataset.state);
}

async function download(page, id) {
  const enabled = await page.$eval('#' + id, (link) => link.getAttribute('aria-disabled') !== 'true');
  if (!enabled) return null;
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#' + id)]);
  const saved = await file.path();
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(saved) };
}

async function choose(page, choice) {
  // Each change starts a job; the last one is the one that must settle.
  await page.selectOption('#dither', choice.dither);
  await page.selectOption('#size', choice.size);
  await page.setChecked('#keep-numbers', !!choice.keepNumbers);
  await page.$eval('#strength', (range, value) => {
    if (range.value === String(value)) return;
    range.value = String(value);
    range.dispatchEvent(new Event('change'));
  }, choice.strength === undefined ? defaultStrength : choice.strength);
}

let defaultStrength = 0;

const choices = [
  { dither: 'auto', size: 'fit' },
  { dither: 'none', size: 'fill' },
  { dither: 'diffusion', size: 'stretch', strength: 50 },
  { dither: 'pattern', size: 'keep' },
  { dither: 'none', size: 'keep', keepNumbers: true },
];

async function main() {
  const work = path.resolve(options.work);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const pictures = makePictures(work, options.example);
  // The example's archive, to open as the game's own file.
  const archiveFolder = path.join(work, 'archive');
  fs.mkdirSync(archiveFolder);
  fs.copyFileSync(options.example, path.join(archiveFolder, 'TITLESCR.BMP'));
  spawnSync(options.titleimport, [], { cwd: archiveFolder, input: '' });
  pictures.push({ name: 'ZORIDAZ.CMP', file: path.join(archiveFolder, 'ZORIDAZ.CMP'), expect: 'ready' });

  const browser = await chromium.launch({
    executablePath: options.chromium || findChromium(),
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  context.on('request', (request) => {
    const address = request.url();
    if (!/^(file|blob|data):/.test(address)) problems.push('request left the page: ' + address);
  });
  await page.goto(url.pathToFileURL(path.resolve(options.page)).href);
  defaultStrength = Number(await page.$eval('#strength', (range) => range.value));
  for (const picture of pictures.filter((p) => p.decodedByTheBrowser)) {
    picture.commandLineFile = path.join(work, 'pictures', picture.name + '.bmp');
    fs.writeFileSync(picture.commandLineFile, await decodedByTheBrowser(page, picture.file));
  }

  let failures = 0, passed = 0;
  const check = async (label, body) => {
    try {
      await body();
      passed += 1;
      console.log('ok   ' + label);
    } catch (failure) {
      failures += 1;
      console.log('FAIL ' + label + '\n     ' + String(failure.message || failure).split('\n').join('\n     '));
    }
  };

  for (const picture of pictures) {
    if (options.only && picture.name !== options.only) continue;
    for (const [index, choice] of choices.entries()) {
      // Archives have no options; one look is enough.
      if (picture.name === 'ZORIDAZ.CMP' && index > 0) continue;
      await check(picture.name + ' ' + JSON.stringify(choice), async () => {
        const expected = commandLine(picture, choice, path.join(work, 'expected'));
        if (index === 0 && picture.expect !== 'any') {
          assert.equal(expected.state, picture.expect, 'the command line: ' + expected.said);
        }
        let before = await jobNumber(page);
        await choose(page, choice);
        if (index === 0) {
          before = await jobNumber(page);
          await page.setInputFiles('#picture', picture.file);
        }
        const state = await settle(page, before);
        const report = await page.textContent('#report');
        assert.equal(state, expected.state, 'the page said: ' + report);
        if (state === 'refused') {
          assert.ok(report.trim().length > 0, 'a refusal shows its message');
          return;
        }
        for (const [id, name, key] of [['download-archive', 'ZORIDAZ.CMP', 'archive'],
                                       ['download-bitmap', 'TITLESCR.BMP', 'bitmap'],
                                       ['download-preview', 'TITLESCR.PNG', 'preview']]) {
          const got = await download(page, id);
          if (expected[key] === null) {
            assert.equal(got, null, name + ' is offered, though the command line wrote none');
            continue;
          }
          assert.ok(got, name + ' is not offered');
          assert.equal(got.name, name);
          assert.ok(got.bytes.equals(expected[key]), name + ' differs from the command line\'s (' +
                    got.bytes.length + ' bytes against ' + expected[key].length + ')');
        }
        if (expected.preview) await samePixels(page, expected.preview, work);
      });
    }
  }
  await check('nothing left the page and nothing went wrong in it', async () => {
    assert.deepEqual(problems, []);
  });
  await browser.close();
  console.log(passed + ' passed, ' + failures + ' failed');
  process.exitCode = failures === 0 ? 0 : 1;
}

// A picture as the browser decodes it (colour conversion off), as a 24-bit bitmap, transparent
// parts over black: what the page gives titlekit for a format only the browser reads.
async function decodedByTheBrowser(page, file) {
  const { width, height, rgba } = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes]), {
      colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, rgba: btoa(text) };
  }, fs.readFileSync(file).toString('base64'));
  const pixels = Buffer.from(rgba, 'base64');
  return bitmap24(width, height, (x, y) => {
    const at = 4 * (y * width + x);
    return [0, 1, 2].map((c) => Math.round(pixels[at + c] * pixels[at + 3] / 255));
  });
}

// The preview canvas against the preview PNG as an independent decoder reads it.
async function samePixels(page, png, work) {
  const file = path.join(work, 'preview.png');
  fs.writeFileSync(file, png);
  const decoded = spawnSync('/usr/bin/python3', ['-c', [
    'import sys', 'from PIL import Image',
    'image = Image.open(sys.argv[1]).convert("RGB")',
    'sys.stdout.write("%d %d\\n" % image.size)', 'sys.stdout.flush()',
    'sys.stdout.buffer.write(image.tobytes())'].join('\n'), file], { maxBuffer: 256 << 20 });
  if (decoded.status !== 0) throw new Error('Pillow could not read the preview: ' + decoded.stderr);
  const newline = decoded.stdout.indexOf(10);
  const [width, height] = decoded.stdout.subarray(0, newline).toString().split(' ').map(Number);
  const expected = decoded.stdout.subarray(newline + 1);
  // One FNV-1a digest per row of red, green and blue: a few numbers cross from the page, not
  // millions, and the first row that differs is still named.
  const rowDigests = (pixels, width, height, stride) => {
    const digests = [];
    for (let y = 0; y < height; ++y) {
      let hash = 0x811c9dc5;
      for (let x = 0; x < width; ++x) {
        for (let c = 0; c < 3; ++c) {
          hash ^= pixels[(y * width + x) * stride + c];
          hash = Math.imul(hash, 0x01000193) >>> 0;
        }
      }
      digests.push(hash);
    }
    return digests;
  };
  const canvas = await page.$eval('#preview', (element, digestSource) => {
    const digestRows = eval('(' + digestSource + ')');
    const { data } = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    return { width: element.width, height: element.height,
             rows: digestRows(data, element.width, element.height, 4) };
  }, rowDigests.toString());
  assert.equal(canvas.width + ' x ' + canvas.height, width + ' x ' + height, 'the canvas size');
  const expectedRows = rowDigests(expected, width, height, 3);
  const first = expectedRows.findIndex((digest, y) => digest !== canvas.rows[y]);
  if (first >= 0) throw new Error('the canvas differs from the preview first in row ' + first);
}

main().catch((failure) => {
  console.error(failure);
  process.exitCode = 1;
});
