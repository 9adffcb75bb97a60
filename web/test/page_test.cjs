// The page in a real browser, opened from disk: every download must be the command line's own
// bytes, the title on the screen the preview's pixels, the page must end on the picture chosen
// last, say plainly what went wrong, work by keyboard, keep its settings, pass axe-core in every
// state, and nothing may leave the page.
//
// node page_test.cjs --page titlekit.html --titlekit PATH --titleimport PATH --playwright DIR
//                    --work DIR --example TITLESCR.BMP [--only PICTURE] [--parts a,b,...]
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
const axeSource = fs.readFileSync(path.resolve(options.playwright, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const parts = options.parts ? options.parts.split(',') : null;
const wanted = (part) => !parts || parts.includes(part);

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

// An 8-bit bitmap with a palette of `colours` ([red, green, blue] each), pixel (x, y) the number
// numberAt(x, y).
function bitmap8(width, height, colours, numberAt) {
  const rowBytes = (width + 3) & ~3;
  const offset = 54 + 4 * colours.length;
  const bytes = Buffer.alloc(offset + rowBytes * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(offset, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(8, 28);
  bytes.writeUInt32LE(rowBytes * height, 34);
  bytes.writeUInt32LE(colours.length, 46);
  colours.forEach(([red, green, blue], n) => {
    bytes[54 + 4 * n] = blue;
    bytes[55 + 4 * n] = green;
    bytes[56 + 4 * n] = red;
  });
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) bytes[offset + (height - 1 - y) * rowBytes + x] = numberAt(x, y);
  }
  return bytes;
}

// A 24-bit bitmap of `width` x `height` whose rows are all one gradient: large, and quick to make.
function largeBitmap(width, height) {
  const rowBytes = (width * 3 + 3) & ~3;
  const header = bitmap24(1, 1, () => [0, 0, 0]).subarray(0, 54);
  const bytes = Buffer.alloc(54 + rowBytes * height);
  header.copy(bytes);
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt32LE(rowBytes * height, 34);
  for (let x = 0; x < width; ++x) {
    bytes[54 + 3 * x] = (x * 7) & 255;
    bytes[55 + 3 * x] = (x * 3) & 255;
    bytes[56 + 3 * x] = x & 255;
  }
  for (let y = 1; y < height; ++y) bytes.copy(bytes, 54 + y * rowBytes, 54, 54 + rowBytes);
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
    pictures.push({ name: 'photo-large.jpg', file: large, expect: 'ready', largerThanTheScreen: true });
    // A phone's portrait, stored on its side: both turn it upright as its EXIF says.
    if (commandExists('exiftool')) {
      const portrait = path.join(folder, 'portrait.jpg');
      fs.copyFileSync(path.join(folder, 'photo.jpg'), portrait);
      execFileSync('exiftool', ['-q', '-overwrite_original', '-n', '-Orientation=6', portrait]);
      pictures.push({ name: 'portrait.jpg', file: portrait, expect: 'ready', largerThanTheScreen: true });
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

// Files the page must refuse, each with its one sentence, word for word, and what the page says
// it read of it (`read`; by default that it made nothing). `keepNumbers`: chosen with the colour
// numbers kept.
function makeRefusals(work, example) {
  const folder = path.join(work, 'refusals');
  fs.mkdirSync(folder, { recursive: true });
  const refusals = [];
  const add = (name, bytes, says, more = {}) => {
    const file = path.join(folder, name);
    if (bytes) fs.writeFileSync(file, bytes);
    refusals.push({ name, file, says, read: ['No title was made from ' + name + '.'], ...more });
  };
  const damaged = (name) => name + ' is damaged or cut short: save it again from your paint program and choose it again.';
  const asPng = 'which the page does not read: save it as a PNG from your paint program and choose that.';
  const photo = fs.readFileSync(path.join(work, 'pictures', 'photo.bmp'));
  add('damaged.bmp', fs.readFileSync(example).subarray(0, 90), damaged('damaged.bmp'));
  add('cut.bmp', photo.subarray(0, photo.length - 5000), damaged('cut.bmp'));
  const huge = Buffer.from(fs.readFileSync(example).subarray(0, 200));
  huge.writeInt32LE(60000, 18);
  huge.writeInt32LE(60000, 22);
  huge.writeUInt16LE(24, 28);
  add('huge.bmp', huge, 'huge.bmp is too large (60000 x 60000 pixels) for the page: save a smaller copy of it and choose that.');
  add('notes.txt', Buffer.from('A list of things to do, not a picture.\n'),
      'notes.txt is not a picture the page reads: choose a PNG, JPEG, GIF, BMP, PCX, LBM, WebP or AVIF picture.');
  add('empty.png', Buffer.alloc(0), 'empty.png is empty: choose the picture file itself.');
  add('broken.cmp', Buffer.concat([Buffer.from('SLIB'), Buffer.alloc(40, 7)]),
      'broken.cmp holds no title the page can take out: choose the game\'s own ZORIDAZ.CMP, or a picture.');
  // A photo has no colour numbers to keep.
  add('photo-kept.bmp', photo, 'photo-kept.bmp has no palette, so its colour numbers cannot be kept: untick ' +
      '\u201cKeep the picture\'s colour numbers\u201d.', { keepNumbers: true, read: ['Your picture: a 24-bit bitmap of 400 x 300.'] });
  if (commandExists('convert')) {
    const jpeg = fs.readFileSync(path.join(work, 'pictures', 'photo.jpg'));
    add('cut.jpg', jpeg.subarray(0, 3000), damaged('cut.jpg'));
    const png = fs.readFileSync(path.join(work, 'pictures', 'palette.png'));
    add('cut.png', png.subarray(0, Math.floor(png.length / 2)), damaged('cut.png'));
    const photoFile = path.join(work, 'pictures', 'photo.bmp');
    execFileSync('convert', [photoFile, path.join(folder, 'photo.tif')]);
    add('photo.tif', null, 'photo.tif is a TIFF image, ' + asPng);
    execFileSync('convert', [photoFile, '-resize', '32x32', path.join(folder, 'icon.ico')]);
    add('icon.ico', null, 'icon.ico is a Windows icon, ' + asPng);
  }
  return refusals;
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
  if (choice.focus) words.push('--focus', choice.focus);
  if (choice.keepNumbers) words.push('--keep-numbers');
  for (const name of adjustments) if (choice[name] !== undefined) words.push('--' + name, String(choice[name]));
  return words;
}

const adjustments = ['brightness', 'contrast', 'saturation', 'gamma'];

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
  return { state: 'ready', folder, said: made.stdout.toString(), archive: read('ZORIDAZ.CMP'), bitmap: read('TITLESCR.BMP'),
           preview: read('TITLESCR.PNG') };
}

// A picture's pixels as Pillow reads them, red, green and blue, top row first.
function pillowPixels(file) {
  const decoded = spawnSync('/usr/bin/python3', ['-c', [
    'import sys', 'from PIL import Image', 'Image.MAX_IMAGE_PIXELS = None',
    'image = Image.open(sys.argv[1]).convert("RGB")',
    'sys.stdout.write("%d %d\\n" % image.size)', 'sys.stdout.flush()',
    'sys.stdout.buffer.write(image.tobytes())'].join('\n'), file], { maxBuffer: 1 << 30 });
  if (decoded.status !== 0) throw new Error('Pillow could not read ' + file + ': ' + decoded.stderr);
  const newline = decoded.stdout.indexOf(10);
  const [width, height] = decoded.stdout.subarray(0, newline).toString().split(' ').map(Number);
  return { width, height, rgb: decoded.stdout.subarray(newline + 1) };
}

// A picture resized by Pillow (bicubic), to stand for what the compare view draws of it.
function pillowResized(file, width, height) {
  const resized = path.join(path.dirname(file), 'resized-' + path.basename(file) + '.png');
  execFileSync('/usr/bin/python3', ['-c', [
    'import sys', 'from PIL import Image',
    'Image.open(sys.argv[1]).convert("RGB").resize((int(sys.argv[2]), int(sys.argv[3])), Image.BICUBIC).save(sys.argv[4])',
  ].join('\n'), file, String(width), String(height), resized]);
  return pillowPixels(resized);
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

// Chooses a file and waits for its answer, with nothing still being read or decoded.
async function chooseFile(page, file) {
  // The same file chosen again is no change to the input: it is emptied first.
  await page.setInputFiles('#picture', []);
  const before = await jobNumber(page);
  await page.setInputFiles('#picture', file);
  const state = await settle(page, before);
  await page.waitForFunction(() => Number(document.body.dataset.pending || 0) === 0);
  return state;
}

// Chromium lets a page start at most 10 downloads a second and silently drops the next (measured:
// the 11th within 900 ms never starts, at 1000 ms it does): the downloads are paced to that.
const downloadStarts = [];

async function pacedDownload() {
  if (downloadStarts.length < 10) return;
  const wait = downloadStarts[downloadStarts.length - 10] + 1100 - Date.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
}

async function download(page, id) {
  const enabled = await page.$eval('#' + id, (link) => link.getAttribute('aria-disabled') !== 'true');
  if (!enabled) return null;
  await pacedDownload();
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#' + id)]);
  downloadStarts.push(Date.now());
  const saved = await file.path();
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(saved) };
}

const downloadIds = [['download-archive', 'ZORIDAZ.CMP', 'archive'],
                     ['download-bitmap', 'TITLESCR.BMP', 'bitmap'],
                     ['download-preview', 'TITLESCR.PNG', 'preview']];

// Each download offered is the command line's file, and each it did not write is not offered.
async function sameDownloads(page, expected) {
  for (const [id, name, key] of downloadIds) {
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
}

async function choose(page, choice) {
  // Each change starts a job; the last one is the one that must settle.
  await page.selectOption('#dither', choice.dither);
  await page.selectOption('#size', choice.size);
  await page.setChecked('#keep-numbers', !!choice.keepNumbers);
  const setRange = (id, value) => page.$eval('#' + id, (range, v) => {
    if (range.value === String(v)) return;
    range.value = String(v);
    range.dispatchEvent(new Event('change'));
  }, value);
  await setRange('strength', choice.strength === undefined ? defaultStrength : choice.strength);
  for (const name of ['brightness', 'contrast', 'saturation']) await setRange(name, choice[name] || 0);
  await setRange('gamma', gammaStep(choice.gamma || '1'));
}

// The gamma slider's value for a gamma, as the page steps through them.
function gammaStep(gamma) {
  return gammaSteps.indexOf(gamma) - gammaSteps.indexOf('1');
}
let gammaSteps = [];

let defaultStrength = 0;

const choices = [
  { dither: 'auto', size: 'fit' },
  { dither: 'none', size: 'fill' },
  { dither: 'diffusion', size: 'stretch', strength: 50 },
  { dither: 'pattern', size: 'keep' },
  { dither: 'none', size: 'keep', keepNumbers: true },
  { dither: 'auto', size: 'fill', brightness: 20, contrast: -10, saturation: 30, gamma: '1.8' },
];

// The title's canvas: its pixels and where the page says it drew the title (its scale, p / q
// device pixels for each title pixel across, and its top left corner).
async function canvasOf(page) {
  const canvas = await page.$eval('#preview', (element) => {
    const { data } = element.getContext('2d').getImageData(0, 0, element.width, element.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    const [p, q] = (element.dataset.scale || '0/1').split('/').map(Number);
    return { width: element.width, height: element.height, rgba: btoa(text), p, q,
             left: Number(element.dataset.left), top: Number(element.dataset.top) };
  });
  return { ...canvas, rgba: Buffer.from(canvas.rgba, 'base64') };
}

// Where the title lies on the canvas at its scale: each of its pixels p / q device pixels wide
// and 1.2 times that tall, as the game's 4:3 screen shows them.
function titleArea(canvas, titleWidth, titleHeight) {
  const { p, q, left, top } = canvas;
  return { left, top, width: Math.floor((titleWidth * p) / q), height: Math.floor((6 * titleHeight * p) / (5 * q)),
           column: (x) => Math.floor(((x - left) * q) / p), row: (y) => Math.floor((5 * (y - top) * q) / (6 * p)) };
}

// The canvas against the title whose pixel (column, row) is colourAt(column, row), black around
// it. `expect(x, y, got, wanted)` may judge a pixel itself (return true or false), or leave it to
// the equality (undefined). Throws at the first pixel that is wrong, naming it.
function checkCanvas(canvas, titleWidth, titleHeight, colourAt, expect = () => undefined) {
  assert.ok(canvas.p >= canvas.q && canvas.p > 0, 'a title drawn at ' + canvas.p + '/' + canvas.q + ' is averaged');
  const area = titleArea(canvas, titleWidth, titleHeight);
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const inside = x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height;
      const wanted = inside ? colourAt(area.column(x), area.row(y)) : [0, 0, 0];
      const at = 4 * (y * canvas.width + x);
      const got = [canvas.rgba[at], canvas.rgba[at + 1], canvas.rgba[at + 2]];
      const judged = expect(x, y, got, wanted, inside);
      const right = judged === undefined ? got.every((value, c) => value === wanted[c]) : judged;
      if (!right) {
        throw new Error('the title on the screen is wrong at (' + x + ', ' + y + '): ' + got.join(',') +
                        ' where ' + wanted.join(',') + ' was wanted (scale ' + canvas.p + '/' + canvas.q +
                        ', corner ' + area.left + ', ' + area.top + ')');
      }
    }
  }
}

// The colour of title pixel (column, row) in the preview PNG, whose pixels are 5 x 6 blocks.
function pngColours(png) {
  return (column, row) => {
    const at = 3 * (row * 6 * png.width + column * 5);
    return [png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]];
  };
}

function pixelColours(picture) {
  return (column, row) => {
    const at = 3 * (row * picture.width + column);
    return [picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]];
  };
}

// The title on the screen holds the preview PNG's pixels as Pillow reads them.
async function samePixels(page, png, work) {
  const file = path.join(work, 'preview.png');
  fs.writeFileSync(file, png);
  const decoded = pillowPixels(file);
  const canvas = await canvasOf(page);
  assert.equal(canvas.q, 1, 'a title that fits is drawn at a whole-number scale, not ' + canvas.p + '/' + canvas.q);
  checkCanvas(canvas, decoded.width / 5, decoded.height / 6, pngColours(decoded));
  return { canvas, decoded };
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

const text = (page, id) => page.$eval('#' + id, (e) => e.textContent);
const attribute = (page, id, name) => page.$eval('#' + id, (e, n) => e.getAttribute(n), name);

async function resetOptions(page) {
  const before = await jobNumber(page);
  await page.click('#reset');
  // A reset that changed an option starts a job on the picture there is.
  if ((await jobNumber(page)) > before && (await page.evaluate(() => document.body.dataset.state)) === 'working') {
    await settle(page, before);
  }
}

// The viewer as it starts: not full screen, not zoomed, no compare, no colour picked out.
async function plainView(page) {
  if (await page.evaluate(() => document.fullscreenElement !== null)) {
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => document.fullscreenElement === null);
  }
  await page.fill('#zoom', '1');
  if (!(await page.$eval('#compare', (range) => range.disabled))) await page.fill('#compare', '0');
  await page.$$eval('#palette button[aria-pressed="true"]', (buttons) => buttons.forEach((b) => b.click()));
}

// One plain sentence: a single full stop, at its end (the names in it may hold dots of their own).
function assertOneSentence(sentence) {
  const stops = sentence.match(/[.!?](\s|$)/g) || [];
  assert.equal(stops.length, 1, 'not one sentence: "' + sentence + '"');
  assert.match(sentence, /[.]$/);
  assert.doesNotMatch(sentence, /--|titlekit (fix|check|export|preview)|NEW\.BMP/, 'command-line words: ' + sentence);
}

// What the page says it did with the picture, one sentence an item.
const sentencesOf = (page) => page.$$eval('#sentences li', (items) => items.map((item) => item.textContent));

// The command line's words, which a player must meet only under Details.
const commandLineWords = ['--', 'titlekit ', 'NEW.BMP', 'run titleimport', 'choose another with'];

// The words a player meets in the page's state now: its visible text and what a screen reader says
// of its parts (their labels, values and titles), all but Details, which holds titlekit's report.
async function assertPlayerWords(page, state) {
  const said = await page.evaluate(() => {
    const details = document.getElementById('details');
    const open = details && details.open ? details.innerText : '';
    const parts = [document.body.innerText.replace(open, '')];
    for (const part of document.querySelectorAll('[aria-label], [aria-valuetext], [title]')) {
      if (details && details.contains(part)) continue;
      for (const name of ['aria-label', 'aria-valuetext', 'title']) {
        if (part.hasAttribute(name)) parts.push(part.getAttribute(name));
      }
    }
    return parts.join('\n');
  });
  assert.ok(said.length > 100, state + ': hardly any words: ' + said);
  for (const word of commandLineWords) {
    const at = said.indexOf(word);
    assert.equal(at, -1, state + ': the command line\'s "' + word + '" in "' + said.slice(Math.max(0, at - 80), at + 80) + '"');
  }
}

// --- The parts of the test -------------------------------------------------------------------

async function table(page, pictures, work, check) {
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
        await assertPlayerWords(page, picture.name + ' ' + state);
        if (state === 'refused') {
          assert.ok(report.trim().length > 0, 'a refusal shows its message');
          return;
        }
        await sameDownloads(page, expected);
        // At its own size a title larger than the screen is drawn scaled (the 12 MP test looks
        // at that); its files are compared all the same.
        const drawnScaled = picture.largerThanTheScreen && choice.size === 'keep';
        if (expected.preview && !drawnScaled) await samePixels(page, expected.preview, work);
      });
    }
  }
}

// The page's own sentences for a table of pictures, word for word: what it read, how the picture
// met the screen, its colours, what each download is, and the sentence of the state; none says a
// thing and its opposite, and no command-line word shows. Where Automatic chose by the eye model's
// errors (which its tuning may move), the mode is the one titlekit fix names for the same file.
async function pageWords(page, work, check) {
  const folder = path.join(work, 'words');
  fs.mkdirSync(folder, { recursive: true });
  const photo = path.join(work, 'pictures', 'photo.bmp');
  const python = (code, ...files) => execFileSync('/usr/bin/python3', ['-c', 'import sys\nfrom PIL import Image\n' + code, ...files]);
  const grey = path.join(folder, 'grey.png');
  python('Image.open(sys.argv[1]).convert("L").save(sys.argv[2])', photo, grey);
  // A sprite in four colours none of which is the game's: a face on a blue ground.
  const sprite = path.join(folder, 'sprite.bmp');
  fs.writeFileSync(sprite, bitmap8(32, 32, [[48, 96, 192], [240, 208, 32], [32, 32, 32], [192, 48, 48]], (x, y) => {
    const inFace = (x - 15.5) ** 2 + (y - 15.5) ** 2 < 144;
    if (!inFace) return 0;
    if ((x >= 10 && x <= 12 || x >= 19 && x <= 21) && y >= 10 && y <= 13) return 2;
    if (x >= 10 && x <= 21 && y >= 21 && y <= 23) return 3;
    return 1;
  }));
  // The example with an info header of 64 bytes, a size no Windows bitmap has: titlekit's decoder
  // refuses it, titleimport reads its first 40 bytes and the palette after all 64.
  const example = fs.readFileSync(options.example);
  const oddHeader = path.join(folder, 'odd-header.bmp');
  const odd = Buffer.concat([example.subarray(0, 54), Buffer.alloc(24), example.subarray(54)]);
  odd.writeUInt32LE(odd.length, 2);
  odd.writeUInt32LE(example.readUInt32LE(10) + 24, 10);
  odd.writeUInt32LE(64, 14);
  fs.writeFileSync(oddHeader, odd);
  const modes = { none: 'Nearest colour', diffusion: 'Diffusion', pattern: 'Pattern', search: 'Search' };
  // What the page says of Automatic's choice, from titlekit fix's words for it.
  const automatic = (said) => {
    const used = /^Dithering: used (\w+) because (.*)$/m.exec(said);
    assert.ok(used, 'titlekit fix names no mode: ' + said);
    const chose = 'Colours: Automatic chose ' + modes[used[1]];
    if (used[2].startsWith('it looks nearest')) return chose + ', because it looks nearest your picture.';
    if (/none looks within/.test(used[2])) {
      return chose + ', because it keeps the flat areas of your drawing flat and looks about as near your picture as the others.';
    }
    if (used[2].startsWith('every colour of the picture is an EGA colour')) {
      return 'Colours: every colour is one of the game\'s 16, so Automatic kept them exactly.';
    }
    throw new Error('no words for ' + used[0]);
  };
  const ready = (name) => 'The title from ' + name + ' is ready: download ZORIDAZ.CMP and put it in the game\'s folder.';
  const hints = (width, height) => ['for the game\'s folder, in place of the old one (keep a copy of that)',
                                    width + ' x ' + height + ' in 16 colours, for titleimport or a paint program',
                                    'the title as the 4:3 screen shows it, ' + 5 * width + ' x ' + 6 * height + ', to share'];
  const fitted = 'Shape: \u201cFit the 4:3 screen\u201d scaled it to 320 x 200, filling the screen.';
  const rows = [
    { name: 'TITLESCR.BMP', file: options.example, sentences: [
      'Your picture: a bitmap of 320 x 200, with a palette of 16 colours.',
      'Shape: it is 320 x 200, the game\'s own size, so it was taken as it is.', 'AUTO'] },
    { name: 'grey.png', file: grey, sentences: ['Your picture: a greyscale PNG of 400 x 300.', fitted, 'AUTO'] },
    { name: 'sprite.bmp', file: sprite, sentences: [
      'Your drawing: a bitmap of 32 x 32, with a palette of 4 colours.',
      'Shape: \u201cFit the 4:3 screen\u201d enlarged it by whole pixels, each 7 x 6 of the game\'s, to 224 x 192, with ' +
      'black bars around it, so that it stays crisp.', 'AUTO'] },
    { name: 'photo.bmp', file: photo, choice: { dither: 'diffusion', size: 'stretch', strength: 50 }, sentences: [
      'Your photo: a 24-bit bitmap of 400 x 300.',
      'Shape: \u201cStretch to 320 x 200\u201d stretched it to 320 x 200, whatever its shape.',
      'Colours: Diffusion at 50 % strength, as you chose.'] },
    { name: 'TITLESCR.BMP', file: options.example, choice: { dither: 'none', size: 'fit', keepNumbers: true }, sentences: [
      'Your picture: a bitmap of 320 x 200, with a palette of 16 colours.',
      'Shape: it is 320 x 200, the game\'s own size, so it was taken as it is.',
      'Colours: \u201cKeep the picture\'s colour numbers\u201d kept them as they are, and the game shows every pixel as painted.'] },
    { name: 'odd-header.bmp', file: oddHeader, sentences: [
      'Your picture: a 16-colour bitmap of 320 x 200, read as titleimport reads it.',
      'Shape: it is 320 x 200, the game\'s own size, so it was taken as it is.',
      'Colours: its palette lists the game\'s 16 colours, matched as titleimport matches them.'] },
    { name: 'ZORIDAZ.CMP', file: path.join(work, 'archive', 'ZORIDAZ.CMP'),
      message: 'The title in ZORIDAZ.CMP is ready: download TITLESCR.BMP to change it in a paint program, or TITLESCR.PNG ' +
               'to share it.',
      sentences: ['Your archive: the game\'s title archive, with a title of 320 x 200.',
                  'Shape and colours: the title is taken out as the game shows it, so the options change nothing.'] },
  ];
  if (commandExists('convert')) {
    // A photo dithered to 64 colours: few colours, and few of its pixels in flat areas, so neither
    // drawn art nor "more than 256" colours.
    const gif = path.join(folder, 'photo64.gif');
    execFileSync('convert', [photo, '-colors', '64', gif]);
    rows.push({ name: 'photo64.gif', file: gif, forbidden: /more than 256|\bphoto\b|drawing/, sentences: [
      'Your picture: a GIF of 400 x 300, with a palette of 64 colours.', fitted, 'AUTO'] });
    rows.push({ name: 'photo.jpg', file: path.join(work, 'pictures', 'photo.jpg'),
                sentences: ['Your photo: a JPEG of 400 x 300.', fitted, 'AUTO'] });
    rows.push({ name: 'photo.webp', file: path.join(work, 'pictures', 'photo.webp'),
                sentences: ['Your photo: a WebP of 400 x 300, lossless.', fitted, 'AUTO'] });
    if (fs.existsSync(path.join(work, 'pictures', 'portrait.jpg'))) {
      rows.push({ name: 'portrait.jpg', file: path.join(work, 'pictures', 'portrait.jpg'), sentences: [
        'Your photo: a JPEG of 400 x 300, turned upright as the camera recorded it, to 300 x 400.',
        'Shape: \u201cFit the 4:3 screen\u201d scaled it to 180 x 200, with black bars on the left and right.',
        'AUTO'] });
    }
  }
  for (const row of rows) {
    const choice = { dither: 'auto', size: 'fit', ...row.choice };
    await check('the page\'s words for ' + row.name + (row.choice ? ' ' + JSON.stringify(row.choice) : ''), async () => {
      const expected = commandLine({ file: row.commandLineFile || row.file }, choice, path.join(work, 'expected'));
      assert.equal(expected.state, 'ready', expected.said);
      await resetOptions(page);
      await choose(page, choice);
      assert.equal(await chooseFile(page, row.file), 'ready', await text(page, 'report'));
      const sentences = row.sentences.map((sentence) => (sentence === 'AUTO' ? automatic(expected.said) : sentence));
      assert.equal(await text(page, 'message'), row.message || ready(row.name));
      assert.deepEqual(await sentencesOf(page), sentences);
      assert.deepEqual(await page.evaluate(() => ['archive', 'bitmap', 'preview'].map((key) =>
        document.getElementById(key + '-hint').textContent)), hints(320, 200));
      for (const sentence of sentences) assertOneSentence(sentence);
      if (row.forbidden) {
        const said = (await text(page, 'message')) + ' ' + sentences.join(' ');
        assert.doesNotMatch(said, row.forbidden);
      }
      await assertPlayerWords(page, 'ready ' + row.name);
    });
  }
  await resetOptions(page);
}

// A huge bitmap chosen and at once a small one: the page must end on the small one, whichever
// read, decode or job finishes first.
async function race(page, work, check) {
  const folder = path.join(work, 'race');
  fs.mkdirSync(folder, { recursive: true });
  const big = path.join(folder, 'race-big.bmp');
  fs.writeFileSync(big, largeBitmap(8000, 6000));
  const icon = { name: 'icon16.bmp', file: path.join(folder, 'icon16.bmp') };
  fs.writeFileSync(icon.file, bitmap24(16, 16, (x, y) => [x * 16, y * 16, (x ^ y) * 16]));
  await check('a huge bitmap and at once a 16 x 16 icon: the page ends on the icon', async () => {
    await resetOptions(page);
    const expected = commandLine(icon, choices[0], path.join(work, 'expected'));
    const dropped = Number(await page.evaluate(() => document.body.dataset.dropped || 0));
    await page.setInputFiles('#picture', big);
    const before = await jobNumber(page);
    await page.setInputFiles('#picture', icon.file);
    assert.equal(await settle(page, before), 'ready');
    await page.waitForFunction(() => Number(document.body.dataset.pending || 0) === 0, null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ready');
    assert.match(await text(page, 'message'), /^The title from icon16\.bmp is ready/);
    assert.match(await attribute(page, 'original', 'aria-label'), /icon16\.bmp: 16 x 16 pixels/);
    assert.match(await attribute(page, 'preview', 'aria-label'), /made from icon16\.bmp/);
    assert.equal((await sentencesOf(page))[0], 'Your picture: a 24-bit bitmap of 16 x 16.');
    const report = await text(page, 'report');
    assert.doesNotMatch(report, /race-big|8000/, 'the report speaks of the big picture');
    await sameDownloads(page, expected);
    await samePixels(page, expected.preview, work);
    const droppedNow = Number(await page.evaluate(() => document.body.dataset.dropped || 0));
    console.log('     (the page dropped ' + (droppedNow - dropped) + ' late answers)');
  });
  fs.rmSync(big);
}

// After a success, each refused file clears the title and the downloads and says in one sentence
// what is wrong and what to do; titlekit's own words are in Details.
async function refusals(page, work, check) {
  const good = path.join(work, 'pictures', 'photo.bmp');
  for (const refusal of makeRefusals(work, options.example)) {
    await check('a refusal after a success: ' + refusal.name, async () => {
      if (refusal.keepNumbers) {
        const before = await jobNumber(page);
        await page.check('#keep-numbers');
        await settle(page, before);
      }
      // With the numbers kept, the success is a picture with a palette.
      assert.equal(await chooseFile(page, refusal.keepNumbers ? options.example : good), 'ready');
      assert.equal(await chooseFile(page, refusal.file), 'refused');
      const sentence = await text(page, 'message');
      assert.equal(sentence, refusal.says);
      assertOneSentence(sentence);
      assert.deepEqual(await sentencesOf(page), refusal.read);
      await assertPlayerWords(page, 'refused ' + refusal.name);
      assert.match(await text(page, 'report'), /titlekit: /, 'Details holds titlekit\'s own words');
      assert.equal(await attribute(page, 'preview', 'aria-label'), 'No title: ' + refusal.name + ' could not be used.');
      assert.equal(await page.evaluate(() => document.body.dataset.title), 'none');
      const canvas = await canvasOf(page);
      assert.ok(canvas.rgba.every((value, i) => i % 4 === 3 || value === 0), 'the old title still shows');
      for (const [id] of downloadIds) {
        assert.equal(await attribute(page, id, 'aria-disabled'), 'true', id + ' is still offered');
        assert.equal(await attribute(page, id, 'href'), null, id + ' still has a file');
      }
      assert.equal(await page.$$eval('#palette button', (buttons) => buttons.filter((b) => !b.disabled).length), 0);
      if (refusal.keepNumbers) {
        const before = await jobNumber(page);
        await page.uncheck('#keep-numbers');
        await settle(page, before);
      }
    });
  }
}

// Every refusal code titlekit has (its words' table, src/kit/refusal_words.cpp) gets a sentence of
// its own from the page, one sentence, with no command-line word: a new code without words fails
// here. Only the codes of what the page itself asked wrongly may say that something went wrong
// inside the page.
async function everyRefusalCode(page, check) {
  await check('every refusal code has a sentence of the page\'s own', async () => {
    const table = fs.readFileSync(path.join(__dirname, '..', '..', 'src', 'kit', 'refusal_words.cpp'), 'utf8');
    const codes = [...table.matchAll(/^\s+WORDS\(\s*(\w+),/gm)].map((found) => found[1]).filter((code) => code !== 'none');
    // Every entry read (all but the macro's own definition, and none).
    assert.equal(codes.length, table.match(/WORDS\(/g).length - 2, 'codes missed in the table');
    const asked = new Set(['output_is_input', 'output_is_another_name_for_input', 'output_exists', 'output_not_written',
                           'output_not_written_old_kept', 'in_place_not_a_bitmap', 'png_too_large', 'png_not_written',
                           'picture_is_archive', 'bmp_game_archive', 'frame_past_last']);
    const said = await page.evaluate((all) => all.map((code) => {
      const archive = code.startsWith('archive_');
      const facts = { refusal: { code, values: ['12', '34', '56', '78', '90', '21'] },
                      stage: code.startsWith('file_') ? 'reading' : code === 'archive_no_title' ? 'no_title' : 'decoding' };
      return [code, words.refusal('picture.xyz', 1, facts, labels, archive)];
    }), codes);
    for (const [code, sentence] of said) {
      assertOneSentence(sentence);
      assert.ok(sentence.includes('picture.xyz'), code + ': ' + sentence);
      assert.doesNotMatch(sentence, /NaN|undefined/, code + ': ' + sentence);
      for (const word of commandLineWords) assert.ok(!sentence.includes(word), code + ': ' + sentence);
      const inside = sentence.startsWith('Something went wrong inside the page');
      assert.equal(inside, asked.has(code), code + ': ' + sentence);
      assert.doesNotMatch(sentence, /^The page could not read picture\.xyz as a picture/, code + ' has no words of its own');
    }
  });
}

// "Keep the picture's own size" on a 12 MP photo: a title too big to draw whole is drawn scaled
// with a note, its PNG's absence is explained, and at 1:1 it shows the bitmap's own pixels.
async function keepSize(page, work, check) {
  if (!commandExists('convert')) return;
  const photo = { name: 'big-photo.jpg', file: path.join(work, 'pictures', 'big-photo.jpg') };
  execFileSync('convert', ['-size', '4000x3000', '-seed', '7', 'plasma:fractal', '-blur', '0x1', '-quality', '90', photo.file]);
  await check('keep the size of a 12 MP photo', async () => {
    await page.setViewportSize({ width: 1920, height: 1080 });
    await resetOptions(page);
    assert.equal(await chooseFile(page, path.join(work, 'pictures', 'photo.bmp')), 'ready');
    const before = await jobNumber(page);
    await page.selectOption('#size', 'keep');
    await settle(page, before);
    assert.equal(await chooseFile(page, photo.file), 'ready', await text(page, 'report'));
    const expected = commandLine(photo, { dither: 'auto', size: 'keep' }, path.join(work, 'expected'));
    assert.equal(expected.preview, null, 'the command line wrote a PNG after all');
    await sameDownloads(page, expected);
    assert.equal(await text(page, 'preview-hint'), 'Not made: this title is too big for a picture of the screen; ' +
                 'TITLESCR.BMP holds it whole.');
    assert.equal(await text(page, 'bitmap-hint'), '4000 x 3000 in 16 colours, for titleimport or a paint program');
    assert.equal((await sentencesOf(page))[1], 'Shape: \u201cKeep the picture\'s own size\u201d kept it at 4000 x 3000; ' +
                 'the game\'s title screen is 320 x 200.');
    await assertPlayerWords(page, 'keep the size of a 12 MP photo');
    assert.match(await text(page, 'note'), /^4000 x 3000, shown at 1\/\d+ of its size/);
    assert.equal(await page.$eval('#note', (note) => note.hidden), false);
    let canvas = await canvasOf(page);
    assert.ok(canvas.q > 1, 'the title is not drawn smaller');
    // Zoomed in to one device pixel each, the title shows the bitmap's pixels about its middle.
    await page.fill('#zoom', String(canvas.q));
    canvas = await canvasOf(page);
    assert.equal(canvas.p + '/' + canvas.q, '1/1');
    assert.ok(canvas.left < 0 && canvas.top < 0, 'the view is not about the middle');
    fs.writeFileSync(path.join(work, 'big.bmp'), expected.bitmap);
    checkCanvas(canvas, 4000, 3000, pixelColours(pillowPixels(path.join(work, 'big.bmp'))));
    await page.fill('#zoom', '1');
    await resetOptions(page);
  });
  await page.setViewportSize({ width: 1280, height: 720 });
}

// The before/after slider, zoom with its grid and panning, the palette and full screen, by mouse.
async function tools(page, work, check) {
  const photo = { name: 'photo.bmp', file: path.join(work, 'pictures', 'photo.bmp') };
  let expected, png;
  await check('the tools: a picture to use them on', async () => {
    await resetOptions(page);
    assert.equal(await chooseFile(page, photo.file), 'ready');
    expected = commandLine(photo, choices[0], path.join(work, 'expected'));
    ({ decoded: png } = await samePixels(page, expected.preview, work));
  });
  if (!png) return;
  const titleAt = pngColours(png);
  await check('the before/after slider, dragged with the mouse', async () => {
    await plainView(page);
    const box = await page.locator('#compare').boundingBox();
    await page.mouse.move(box.x + 4, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    const value = Number(await page.$eval('#compare', (range) => range.value));
    assert.ok(value > 35 && value < 65, 'the slider is at ' + value);
    assert.match(await attribute(page, 'preview', 'aria-label'), new RegExp('The left ' + value + ' % shows your picture'));
    const canvas = await canvasOf(page);
    const area = titleArea(canvas, 320, 200);
    const divider = area.left + Math.round((area.width * value) / 100);
    // The photo fills the 4:3 screen as its title does: Pillow's resize of it stands for it.
    const before = pillowResized(photo.file, area.width, area.height);
    let offBefore = 0, offTitle = 0, count = 0;
    checkCanvas(canvas, 320, 200, titleAt, (x, y, got, wanted, inside) => {
      if (!inside || x >= divider + 1) return undefined;
      if (x >= divider - 1) return true;
      const at = 3 * ((y - area.top) * before.width + (x - area.left));
      for (let c = 0; c < 3; ++c) {
        offBefore += Math.abs(got[c] - before.rgb[at + c]);
        offTitle += Math.abs(got[c] - wanted[c]);
      }
      count += 3;
      return true;
    });
    assert.ok(offBefore / count < 8, 'left of the divider is not the picture: ' + (offBefore / count).toFixed(1) + ' off');
    assert.ok(offTitle / count > 2 * (offBefore / count), 'left of the divider is the title');
    await page.fill('#compare', '0');
    checkCanvas(await canvasOf(page), 320, 200, titleAt);
  });
  await check('zoom in whole steps, a grid from 4 times, panning by keys and by dragging', async () => {
    await plainView(page);
    const base = (await canvasOf(page)).p;
    await page.fill('#zoom', '2');
    let canvas = await canvasOf(page);
    assert.equal(canvas.p + '/' + canvas.q, 2 * base + '/1');
    checkCanvas(canvas, 320, 200, titleAt);
    await page.fill('#zoom', '4');
    canvas = await canvasOf(page);
    assert.equal(canvas.p, 4 * base);
    // The grid: the first device column and row of each title pixel, in a colour of its own.
    const onGrid = (x, y) => {
      const area = titleArea(canvas, 320, 200);
      return (x - area.left) % canvas.p === 0 || area.row(y) !== area.row(y - 1);
    };
    let gridPixels = 0;
    checkCanvas(canvas, 320, 200, titleAt, (x, y, got, wanted, inside) => {
      if (!inside || !onGrid(x, y)) return undefined;
      gridPixels += 1;
      return got.some((value, c) => value !== wanted[c]);
    });
    assert.ok(gridPixels > 1000);
    // Arrow keys move the view by an eighth of the stage.
    await page.focus('#stage');
    const step = Math.round(Math.min(canvas.width, canvas.height) / 8);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    let moved = await canvasOf(page);
    assert.deepEqual([moved.left, moved.top], [canvas.left - step, canvas.top - step]);
    // Dragging moves the title with the pointer.
    const box = await page.locator('#stage').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 30, box.y + box.height / 2 + 20, { steps: 3 });
    await page.mouse.up();
    canvas = await canvasOf(page);
    assert.deepEqual([canvas.left, canvas.top], [moved.left + 30, moved.top + 20]);
    checkCanvas(canvas, 320, 200, titleAt, (x, y, got, wanted, inside) =>
      (inside && onGrid(x, y) ? true : undefined));
    await page.fill('#zoom', '1');
  });
  await check('the palette: each colour\'s pixels counted, and a click shows where they are', async () => {
    await plainView(page);
    fs.writeFileSync(path.join(work, 'tools.bmp'), expected.bitmap);
    const bitmap = pillowPixels(path.join(work, 'tools.bmp'));
    const counts = new Map();
    for (let i = 0; i < bitmap.rgb.length; i += 3) {
      const key = bitmap.rgb.subarray(i, i + 3).join(',');
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const buttons = await page.$$eval('#palette button', (all) => all.map((b) => ({
      colour: getComputedStyle(b.querySelector('.swatch')).backgroundColor.match(/\d+/g).join(','),
      label: b.getAttribute('aria-label'), disabled: b.disabled })));
    assert.equal(buttons.length, 16);
    for (const button of buttons) {
      const count = counts.get(button.colour) || 0;
      assert.match(button.label, new RegExp(': ' + count.toLocaleString('en-GB') + ' pixels'), button.label);
      assert.equal(button.disabled, count === 0);
    }
    const [common] = [...counts.entries()].sort((a, b) => b[1] - a[1])[0];
    const index = buttons.findIndex((b) => b.colour === common);
    const button = page.locator('#palette button').nth(index);
    await button.click();
    assert.equal(await button.getAttribute('aria-pressed'), 'true');
    assert.match(await attribute(page, 'preview', 'aria-label'), /Only its .+ pixels are shown bright/);
    const chosen = common.split(',').map(Number);
    checkCanvas(await canvasOf(page), 320, 200, titleAt, (x, y, got, wanted, inside) => {
      if (!inside) return undefined;
      const isChosen = wanted.every((value, c) => value === chosen[c]);
      const same = got.every((value, c) => value === wanted[c]);
      return isChosen ? same : !same;
    });
    await button.click();
    assert.equal(await button.getAttribute('aria-pressed'), 'false');
    checkCanvas(await canvasOf(page), 320, 200, titleAt);
  });
  await check('full screen and back', async () => {
    await plainView(page);
    const small = await canvasOf(page);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'viewer');
    await page.waitForFunction((width) => document.getElementById('preview').width > width, small.width);
    assert.equal(await text(page, 'fullscreen'), 'Leave full screen');
    const large = await canvasOf(page);
    assert.ok(large.p >= small.p);
    checkCanvas(large, 320, 200, titleAt);
    await page.click('#fullscreen');
    await page.waitForFunction(() => !document.fullscreenElement);
    await page.waitForFunction((width) => document.getElementById('preview').width === width, small.width);
  });
}

// Every control, reached with Tab and worked with the keys alone.
async function keyboard(page, work, check) {
  const photo = path.join(work, 'pictures', 'photo.bmp');
  await check('every control by keyboard', async () => {
    await plainView(page);
    await resetOptions(page);
    assert.equal(await chooseFile(page, photo), 'ready');
    await page.selectOption('#dither', 'diffusion');
    await settle(page, (await jobNumber(page)) - 1);
    // Tab from the top reaches each control, in the page's order.
    await page.click('h1');
    const reached = [];
    for (let i = 0; i < 60; ++i) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => {
        const active = document.activeElement;
        if (active.dataset.colour !== undefined) return 'palette';
        return active.id || active.tagName.toLowerCase();
      });
      if (id === 'body' || (reached.length > 0 && id === reached[0])) break;
      if (reached[reached.length - 1] !== id) reached.push(id);
    }
    assert.deepEqual(reached, ['picture', 'reset', 'dither', 'strength', 'size', 'keep-numbers', 'adjustments', 'stage',
                               'compare', 'zoom', 'fullscreen', 'palette', 'download-archive', 'download-bitmap',
                               'download-preview', 'summary']);
    const press = async (selector, ...keys) => {
      await page.focus(selector);
      for (const key of keys) await page.keyboard.press(key);
    };
    const changed = async (selector, keys, property) => {
      const before = await jobNumber(page);
      await press(selector, ...keys);
      await settle(page, before);
      return page.$eval(selector, (e, p) => e[p], property);
    };
    // The picture: Enter opens the file chooser.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), press('#picture', 'Enter')]);
    const before = await jobNumber(page);
    const copy = path.join(work, 'pictures', 'chosen-by-keyboard.bmp');
    fs.copyFileSync(photo, copy);
    await chooser.setFiles(copy);
    assert.equal(await settle(page, before), 'ready');
    assert.equal(await changed('#strength', ['ArrowLeft'], 'value'), String(defaultStrength - 1));
    assert.equal(await changed('#dither', ['ArrowDown'], 'value'), 'pattern');
    assert.equal(await changed('#size', ['ArrowDown'], 'value'), 'fill');
    assert.equal(await changed('#keep-numbers', ['Space'], 'checked'), true);
    assert.equal(await changed('#reset', ['Enter'], 'id'), 'reset');
    assert.deepEqual(await page.evaluate(() => ['dither', 'size', 'strength'].map((id) => document.getElementById(id).value)
      .concat(document.getElementById('keep-numbers').checked)), ['auto', 'fit', String(defaultStrength), false]);
    await press('#compare', 'End');
    assert.equal(await page.$eval('#compare', (e) => e.value), '100');
    await press('#compare', 'Home', 'ArrowRight');
    assert.equal(await page.$eval('#compare', (e) => e.value), '1');
    await press('#compare', 'Home');
    await press('#zoom', 'ArrowRight', 'ArrowRight');
    assert.equal((await canvasOf(page)).p % 3, 0, 'zoom 3 is not 3 times the scale');
    assert.equal(await text(page, 'zoom-value'), '3x');
    const left = (await canvasOf(page)).left;
    await press('#stage', 'ArrowLeft');
    assert.ok((await canvasOf(page)).left > left, 'the arrow keys do not move the view');
    await press('#stage', '-', '-');
    assert.equal(await page.$eval('#zoom', (e) => e.value), '1');
    await press('#fullscreen', 'Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await press('#fullscreen', 'Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await press('#palette button:not([disabled])', 'Space');
    assert.equal(await page.$eval('#palette button:not([disabled])', (b) => b.getAttribute('aria-pressed')), 'true');
    await press('#palette button:not([disabled])', 'Enter');
    assert.equal(await page.$eval('#palette button:not([disabled])', (b) => b.getAttribute('aria-pressed')), 'false');
    const expected = commandLine({ file: photo }, choices[0], path.join(work, 'expected'));
    for (const [id, name, key] of downloadIds) {
      await pacedDownload();
      const [file] = await Promise.all([page.waitForEvent('download'), press('#' + id, 'Enter')]);
      downloadStarts.push(Date.now());
      assert.equal(file.suggestedFilename(), name);
      assert.ok(fs.readFileSync(await file.path()).equals(expected[key]), name + ' by keyboard differs');
    }
    await press('#details summary', 'Enter');
    assert.equal(await page.$eval('#details', (d) => d.open), true);
    assert.ok(await page.$eval('#report', (r) => r.getBoundingClientRect().height > 0));
    await press('#details summary', 'Enter');
  });
}

// Brightness, contrast, saturation and gamma, each by keyboard and one by mouse: each shows its
// value, and the downloads are titlekit fix's with the same option; with the numbers kept they are
// off and not sent.
async function adjust(page, work, check) {
  const photo = { file: path.join(work, 'pictures', 'photo.bmp') };
  const plain = commandLine(photo, choices[0], path.join(work, 'plain'));
  const same = async (choice, label) => {
    const expected = commandLine(photo, { dither: 'auto', size: 'fit', ...choice }, path.join(work, 'expected'));
    assert.equal(expected.state, 'ready', expected.said);
    await sameDownloads(page, expected);
    await samePixels(page, expected.preview, work);
    assert.ok(!plain.bitmap.equals(expected.bitmap), label + ' changes nothing');
  };
  const openAdjustments = async () => {
    if (!(await page.$eval('#adjust', (details) => details.open))) await page.click('#adjustments');
  };
  await check('every gamma step is one titlekit takes, in order from 0.1 to 10', async () => {
    const runs = gammaSteps.map((gamma) => spawnSync(options.titlekit, ['check', '--gamma', gamma, photo.file]));
    assert.deepEqual(runs.map((run) => run.status), gammaSteps.map(() => 1), 'a step titlekit does not take');
    const numbers = gammaSteps.map(Number);
    assert.deepEqual([...numbers].sort((a, b) => a - b), numbers);
    assert.deepEqual([numbers[0], numbers[numbers.length - 1], gammaStep('1')], [0.1, 10, 0]);
  });
  const cases = [
    ['brightness', Array(4).fill('ArrowRight'), '+4', 4],
    ['contrast', ['ArrowLeft', 'ArrowLeft'], '-2', -2],
    ['saturation', ['Home'], '-100', -100],
    ['gamma', Array(9).fill('ArrowRight'), '2.2', '2.2'],
  ];
  for (const [id, keys, shown, value] of cases) {
    await check(id + ' by keyboard, against titlekit fix --' + id + ' ' + value, async () => {
      await plainView(page);
      await resetOptions(page);
      assert.equal(await chooseFile(page, photo.file), 'ready');
      await page.focus('#adjustments');
      if (!(await page.$eval('#adjust', (details) => details.open))) await page.keyboard.press('Enter');
      await page.focus('#' + id);
      const before = await jobNumber(page);
      for (const key of keys) await page.keyboard.press(key);
      // Each key is a choice of its own: the last one's answer is the one to wait for.
      await settle(page, before + keys.length - 1);
      assert.equal(await jobNumber(page), before + keys.length);
      assert.equal(await text(page, id + '-value'), shown);
      assert.equal(await attribute(page, id, 'aria-valuetext'), shown);
      assert.equal(await text(page, 'adjustments'), 'Adjust the colours: ' + id + ' ' + shown);
      assert.match(await text(page, 'report'), new RegExp('Adjusted the colours: .*' + id + ' ' + shown.replace('+', '\\+')));
      assert.ok((await sentencesOf(page)).includes('Adjusted the colours: ' + id + ' ' + shown + '.'), id + ' is not said');
      await same({ [id]: value }, id);
    });
  }
  await check('gamma dragged with the mouse, against titlekit fix --gamma', async () => {
    await plainView(page);
    await resetOptions(page);
    assert.equal(await chooseFile(page, photo.file), 'ready');
    await openAdjustments();
    await page.locator('#gamma').scrollIntoViewIfNeeded();
    const box = await page.locator('#gamma').boundingBox();
    const before = await jobNumber(page);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.2, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    assert.equal(await settle(page, before), 'ready');
    const gamma = await text(page, 'gamma-value');
    assert.ok(Number(gamma) > 0.1 && Number(gamma) < 0.6, 'gamma ' + gamma + ' after a drag to a fifth of the slider');
    await same({ gamma }, 'gamma');
  });
  await check('with the colour numbers kept, the adjustments are off and not sent', async () => {
    const palette = { file: path.join(work, 'pictures', 'palette.png') };
    if (!fs.existsSync(palette.file)) return;
    await resetOptions(page);
    assert.equal(await chooseFile(page, palette.file), 'ready');
    await openAdjustments();
    let before = await jobNumber(page);
    await page.fill('#brightness', '30');
    await settle(page, before);
    before = await jobNumber(page);
    await page.check('#keep-numbers');
    assert.equal(await settle(page, before), 'ready');
    for (const id of adjustments) assert.equal(await page.$eval('#' + id, (range) => range.disabled), true, id);
    assert.match(await text(page, 'adjust-hint'), /^Off while the picture's colour numbers are kept/);
    assert.equal(await text(page, 'adjustments'), 'Adjust the colours: brightness +30 (off)');
    assert.doesNotMatch(await text(page, 'report'), /Adjust/);
    assert.ok(!(await sentencesOf(page)).some((sentence) => /Adjust/.test(sentence)), 'adjustments said though off');
    await assertPlayerWords(page, 'the adjustments off');
    await sameDownloads(page, commandLine(palette, { dither: 'auto', size: 'fit', keepNumbers: true }, path.join(work, 'expected')));
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      assert.deepEqual(await axe(page), [], colorScheme);
    }
    await page.emulateMedia({ colorScheme: 'light' });
    await resetOptions(page);
  });
}

// A photo wider than the 4:3 screen, so that fill cuts it across: 640 x 360 becomes 427 x 200.
function widePhoto(work) {
  const file = path.join(work, 'pictures', 'wide.bmp');
  if (!fs.existsSync(file)) fs.writeFileSync(file, photoLike(640, 360));
  return { name: 'wide.bmp', file };
}

// The frame over your picture under Fill: where titlekit cuts, moved by the arrow keys, dragged by
// mouse and by touch, or brought to a click beside it; each time the downloads are titlekit fix
// --fill --focus's. Hidden, and said so, for the other shapes; kept in the settings.
async function focusFrame(page, work, check) {
  const wide = widePhoto(work);
  const focusNow = () => page.$eval('#focus', (frame) => frame.dataset.focus);
  // The frame and the downloads against titlekit fix --fill --focus with the page's focus: the
  // frame covers the 320 of the 427 columns from where titlekit says it cut. Returns the cut.
  const sameAsTitlekit = async (label) => {
    const focus = await focusNow();
    const choice = { dither: 'auto', size: 'fill' };
    if (focus !== '50,50') choice.focus = focus;
    const expected = commandLine(wide, choice, path.join(work, 'expected'));
    assert.equal(expected.state, 'ready', expected.said);
    const said = /(\d+) cut on the left/.exec(expected.said);
    const cut = said ? Number(said[1]) : /the middle 320 columns/.test(expected.said) ? 53 : null;
    assert.notEqual(cut, null, label + ': titlekit says no cut: ' + expected.said);
    assert.equal(await page.$eval('#focus', (frame) => Number(frame.dataset.cut)), cut, label + ': the frame is not where titlekit cuts');
    const [frame, picture] = await page.evaluate(() => ['focus', 'original-box'].map((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height };
    }));
    const drawnHeight = (picture.width * 360) / 640;
    const near = (a, b) => Math.abs(a - b) < 1;
    assert.ok(near(frame.width, (picture.width * 320) / 427), label + ': the frame is ' + frame.width + ' wide');
    assert.ok(near(frame.left, picture.left + (picture.width * cut) / 427), label + ': the frame is not at the cut');
    assert.ok(near(frame.height, drawnHeight) && near(frame.top, picture.top + (picture.height - drawnHeight) / 2),
              label + ': the frame is not the picture\'s height');
    const across = focus.split(',')[0];
    const shape = 'Shape: \u201cFill the screen\u201d scaled it to 427 x 200 and kept ' + (across === '50'
      ? 'the middle 320 columns.'
      : 'the 320 columns in the frame, at ' + across + ' % across: ' + cut + ' cut on the left, ' + (107 - cut) + ' on the right.');
    assert.equal((await sentencesOf(page))[1], shape, label);
    await sameDownloads(page, expected);
    await samePixels(page, expected.preview, work);
    return cut;
  };
  // The keys pressed on the frame (a download clicked since has the keyboard's focus).
  const press = async (...keys) => {
    await page.focus('#focus');
    for (const key of keys) await page.keyboard.press(key);
  };
  // Does `act`, which moves the frame, and waits for the last job it started.
  const moved = async (act) => {
    const before = await jobNumber(page);
    await act();
    const after = await jobNumber(page);
    assert.ok(after > before, 'the frame moved and no job started');
    assert.equal(await settle(page, after - 1), 'ready');
    return focusNow();
  };
  await check('the frame shows where fill cuts, and moves by the arrow keys', async () => {
    await plainView(page);
    await resetOptions(page);
    assert.equal(await chooseFile(page, wide.file), 'ready');
    assert.equal(await page.$eval('#focus', (frame) => frame.hidden), true, 'a frame under Fit');
    assert.match(await text(page, 'focus-hint'), /^Under \u201cFill the screen\u201d, a frame here chooses/);
    const before = await jobNumber(page);
    await page.selectOption('#size', 'fill');
    assert.equal(await settle(page, before), 'ready');
    assert.equal(await page.$eval('#focus', (frame) => frame.hidden), false);
    assert.match(await text(page, 'focus-hint'), /^Drag the frame, or use the arrow keys on it/);
    assert.equal(await sameAsTitlekit('the middle'), 53);
    assert.equal(await moved(() => press('ArrowLeft', 'ArrowLeft')), '48,50');
    assert.equal(await attribute(page, 'focus', 'aria-valuetext'), 'Centred 48 % across the picture');
    assert.equal(await sameAsTitlekit('two steps left'), 45);
    assert.equal(await moved(() => press('Shift+ArrowRight')), '58,50');
    assert.equal(await sameAsTitlekit('a large step right'), 88);
    // The ends: the frame's middle at each edge, and no further.
    assert.equal(await moved(() => press('Home')), '37.5,50');
    assert.equal(await attribute(page, 'focus', 'aria-valuetext'), 'Centred 37.5 % across the picture, at the left edge');
    assert.equal(await sameAsTitlekit('the left edge'), 0);
    const atEdge = await jobNumber(page);
    await press('ArrowLeft');
    assert.equal(await jobNumber(page), atEdge, 'a step past the edge starts a job');
    assert.equal(await moved(() => press('ArrowRight')), '38.5,50');
    assert.equal(await moved(() => press('End')), '62.5,50');
    assert.equal(await sameAsTitlekit('the right edge'), 107);
  });
  await check('the frame dragged with the mouse, and brought to a click beside it', async () => {
    await page.locator('#original-box').scrollIntoViewIfNeeded();
    const frame = await page.locator('#focus').boundingBox();
    const picture = await page.locator('#original-box').boundingBox();
    const from = Number((await focusNow()).split(',')[0]);
    const dx = -Math.round(picture.width / 5);
    const now = await moved(async () => {
      await page.mouse.move(frame.x + frame.width / 2, frame.y + frame.height / 2);
      await page.mouse.down();
      await page.mouse.move(frame.x + frame.width / 2 + dx, frame.y + frame.height / 2 + 7, { steps: 6 });
      await page.mouse.up();
    });
    const across = Number(now.split(',')[0]);
    assert.ok(Math.abs(across - (from + (100 * dx) / picture.width)) <= 0.2, 'dragged ' + dx + ' pixels from ' + from + ' to ' + across);
    assert.equal(now.split(',')[1], '50', 'a drag across moved the focus down');
    await sameAsTitlekit('dragged');
    // A click left of the frame brings its middle there, as far as the edge allows.
    assert.equal(await moved(() => page.mouse.click(picture.x + 3, picture.y + picture.height / 2)), '37.5,50');
    await sameAsTitlekit('clicked at the left edge');
  });
  await check('the frame dragged by touch', async () => {
    await page.locator('#original-box').scrollIntoViewIfNeeded();
    const frame = await page.locator('#focus').boundingBox();
    const picture = await page.locator('#original-box').boundingBox();
    const client = await page.context().newCDPSession(page);
    const x = frame.x + frame.width / 2, y = frame.y + frame.height / 2;
    const from = Number((await focusNow()).split(',')[0]);
    const now = await moved(async () => {
      await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      for (let step = 1; step <= 5; ++step) {
        await client.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + 6 * step, y: y + step }] });
      }
      await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    });
    await client.detach();
    const across = Number(now.split(',')[0]);
    assert.ok(Math.abs(across - (from + (100 * 30) / picture.width)) <= 0.2, 'touched from ' + from + ' to ' + across);
    await sameAsTitlekit('touched');
  });
  await check('the frame in the settings, axe with it shown, and where it is not', async () => {
    const kept = await focusNow();
    assert.notEqual(kept, '50,50');
    await page.reload();
    assert.equal(await page.$eval('#size', (size) => size.value), 'fill');
    assert.equal(await chooseFile(page, wide.file), 'ready');
    assert.equal(await focusNow(), kept);
    await sameAsTitlekit('after a reload');
    await page.click('#adjustments');
    for (const colorScheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme });
      assert.deepEqual(await axe(page), [], colorScheme);
    }
    await page.emulateMedia({ colorScheme: 'light' });
    const shot = path.join(work, 'screenshots', 'focus-frame.png');
    fs.mkdirSync(path.dirname(shot), { recursive: true });
    await page.locator('#start-column').screenshot({ path: shot });
    await page.click('#adjustments');
    // Another shape hides it, and says why; reset puts it back in the middle.
    let before = await jobNumber(page);
    await page.selectOption('#size', 'stretch');
    await settle(page, before);
    assert.equal(await page.$eval('#focus', (frame) => frame.hidden), true);
    assert.match(await text(page, 'focus-hint'), /^Under \u201cFill the screen\u201d/);
    assert.doesNotMatch(await text(page, 'report'), /ocus/);
    await resetOptions(page);
    assert.equal(await focusNow(), '50,50');
    // A picture the screen shows whole has no part to choose.
    before = await jobNumber(page);
    await page.selectOption('#size', 'fill');
    await settle(page, before);
    assert.equal(await chooseFile(page, path.join(work, 'pictures', 'TITLESCR.BMP')), 'ready');
    assert.equal(await page.$eval('#focus', (frame) => frame.hidden), true);
    assert.match(await text(page, 'focus-hint'), /^All of this picture fills the screen/);
    // A picture the browser cannot show has no frame to draw, and the page says so.
    if (commandExists('convert')) {
      const pcx = path.join(work, 'pictures', 'wide.pcx');
      execFileSync('convert', [wide.file, pcx]);
      assert.equal(await chooseFile(page, pcx), 'ready');
      assert.equal(await page.$eval('#focus', (frame) => frame.hidden), true);
      assert.match(await text(page, 'focus-hint'), /^The browser cannot show this picture, so its frame cannot be drawn: its middle/);
    }
    await resetOptions(page);
  });
}

// The options, the adjustments and the zoom survive a reload; reset forgets them.
async function settings(page, check) {
  await check('settings survive a reload, and reset forgets them', async () => {
    await page.reload();
    await page.selectOption('#dither', 'diffusion');
    await page.fill('#strength', '35');
    await page.selectOption('#size', 'stretch');
    await page.fill('#zoom', '3');
    await page.click('#adjustments');
    await page.fill('#brightness', '-40');
    await page.fill('#contrast', '25');
    await page.fill('#saturation', '60');
    await page.fill('#gamma', String(gammaStep('0.45')));
    await page.check('#keep-numbers');
    const ids = ['dither', 'strength', 'size', 'zoom', 'brightness', 'contrast', 'saturation', 'gamma'];
    const values = () => page.evaluate((all) => all.map((id) => document.getElementById(id).value)
      .concat(document.getElementById('keep-numbers').checked), ids);
    const chosen = await values();
    assert.deepEqual(chosen, ['diffusion', '35', 'stretch', '3', '-40', '25', '60', String(gammaStep('0.45')), true]);
    await page.reload();
    assert.deepEqual(await values(), chosen);
    assert.equal(await text(page, 'strength-value'), '35 %');
    assert.deepEqual(await page.evaluate(() => ['brightness', 'contrast', 'saturation', 'gamma']
      .map((id) => document.getElementById(id + '-value').textContent)), ['-40', '+25', '+60', '0.45']);
    // Kept, but off while the numbers are kept: the summary says so, folded or not.
    assert.equal(await text(page, 'adjustments'), 'Adjust the colours: brightness -40, contrast +25, saturation +60, gamma 0.45 (off)');
    assert.equal(await page.$eval('#brightness', (range) => range.disabled), true);
    await page.click('#reset');
    const defaults = ['auto', String(defaultStrength), 'fit', '1', '0', '0', '0', '0', false];
    assert.deepEqual(await values(), defaults);
    assert.equal(await text(page, 'adjustments'), 'Adjust the colours');
    await page.reload();
    assert.deepEqual(await values(), defaults);
  });
}

// A picture pasted from the clipboard, and one dropped on the page, with the drop target showing
// while it is dragged over.
async function pasteAndDrop(page, context, work, check) {
  const file = path.join(work, 'pictures', 'photo.bmp');
  await check('a picture pasted from the clipboard (Ctrl+V)', async () => {
    await plainView(page);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const png = path.join(work, 'pictures', 'pasted.png');
    execFileSync('/usr/bin/python3', ['-c', 'import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).save(sys.argv[2])', file, png]);
    await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': new Blob([bytes], { type: 'image/png' }) })]);
    }, fs.readFileSync(png).toString('base64'));
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    const before = await jobNumber(page);
    await page.keyboard.press('Control+V');
    assert.equal(await settle(page, before), 'ready');
    // The browser hands over the clipboard's picture as a PNG of its own making: the same pixels.
    const pasted = await page.evaluate(() => document.getElementById('original').getAttribute('aria-label'));
    assert.match(pasted, /: 400 x 300 pixels\.$/);
    const expected = commandLine({ file: png }, choices[0], path.join(work, 'expected'));
    await samePixels(page, expected.preview, work);
  });
  await check('a drop target while a file is dragged over, and the dropped picture', async () => {
    const base64 = fs.readFileSync(file).toString('base64');
    const drag = (type, base64Bytes) => page.evaluate(([eventType, b64]) => {
      const transfer = new DataTransfer();
      if (b64) transfer.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'dropped.bmp'));
      document.getElementById('options').dispatchEvent(new DragEvent(eventType, {
        dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [type, base64Bytes]);
    const shown = () => page.$eval('#drop-target', (e) => getComputedStyle(e).display !== 'none');
    assert.equal(await shown(), false);
    await drag('dragenter', base64);
    await drag('dragover', base64);
    assert.equal(await shown(), true, 'no drop target while a file is dragged over');
    await drag('dragleave', null);
    assert.equal(await shown(), false, 'the drop target stays after the drag left');
    await drag('dragenter', base64);
    const before = await jobNumber(page);
    await drag('drop', base64);
    assert.equal(await shown(), false);
    assert.equal(await settle(page, before), 'ready');
    assert.match(await text(page, 'message'), /^The title from dropped\.bmp is ready/);
  });
}

// --- Layout and accessibility ------------------------------------------------------------------

const sizes = [[1366, 768], [1920, 1080], [390, 844], [320, 640]];

// Holds the workers' answers while window.holdAnswers is set, so a job stays working as long as a
// test looks at it; they are handed on, in order, once it is cleared.
function holdAnswers() {
  const Real = window.Worker;
  const held = [];
  window.releaseAnswers = () => {
    window.holdAnswers = false;
    for (const hand of held.splice(0)) hand();
  };
  window.Worker = class extends Real {
    set onmessage(handler) {
      super.onmessage = (event) => {
        if (window.holdAnswers && event.data.type !== 'ready') held.push(() => handler.call(this, event));
        else handler.call(this, event);
      };
    }
    get onmessage() {
      return super.onmessage;
    }
  };
}

async function axe(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: axeSource });
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] } });
    return result.violations.map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.map((n) => n.target.join(' ')).join('; '));
  });
  return found;
}

// Where the parts that must not move lie.
async function places(page) {
  return page.evaluate(() => {
    const selectors = ['#stage', '#tools', '#palette', '#download-archive', '#download-bitmap', '#download-preview',
                       '#details summary', '#options', '#original', '#message'];
    return Object.fromEntries(selectors.map((selector) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      return [selector, [box.left, box.top + window.scrollY, box.width, selector === '#message' ? 0 : box.height].map(Math.round)];
    }));
  });
}

async function layout(browser, work, check, problems) {
  const context = await browser.newContext({ acceptDownloads: true });
  watch(context, problems);
  await context.addInitScript(holdAnswers);
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(url.pathToFileURL(options.page).href);
  const scene = path.join(work, 'pictures', 'landscape.png');
  if (commandExists('convert')) {
    // A landscape for the screenshots: sky, sun, hills.
    execFileSync('convert', ['-size', '640x480', 'gradient:#1a2a6c-#fdbb2d', '-fill', '#ffe27a', '-draw', 'circle 470,170 470,215',
      '-fill', '#2d5a27', '-draw', 'polygon 0,480 0,330 120,285 260,345 400,265 520,325 640,295 640,480',
      '-fill', '#1b3a17', '-draw', 'polygon 0,480 0,405 200,365 380,425 640,385 640,480', '-blur', '0x1.5', scene]);
  } else {
    fs.copyFileSync(path.join(work, 'pictures', 'photo.bmp'), scene);
  }
  const damaged = path.join(work, 'pictures', 'damaged.bmp');
  const states = {};
  const axeEverywhere = async (state) => {
    const found = [];
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      for (const colorScheme of ['light', 'dark']) {
        await page.emulateMedia({ colorScheme });
        for (const violation of await axe(page)) found.push(width + ' x ' + height + ' ' + colorScheme + ' ' + state + ': ' + violation);
      }
    }
    await page.emulateMedia({ colorScheme: 'light' });
    return found;
  };
  const setHeld = (held) => page.evaluate((h) => (h ? (window.holdAnswers = true) : window.releaseAnswers()), held);
  await check('axe finds nothing in every state, light and dark, at every size, and no command-line word shows', async () => {
    const found = [];
    await assertPlayerWords(page, 'empty');
    assert.deepEqual(await sentencesOf(page), ['Choose a picture, and the page says here what it made of it.']);
    found.push(...await axeEverywhere('empty'));
    await setHeld(true);
    const before = await jobNumber(page);
    await page.setInputFiles('#picture', scene);
    await page.waitForFunction(() => document.body.dataset.state === 'working');
    assert.match(await text(page, 'message'), /^Making the title from landscape\.png/);
    await assertPlayerWords(page, 'working');
    found.push(...await axeEverywhere('working'));
    await setHeld(false);
    assert.equal(await settle(page, before), 'ready');
    await assertPlayerWords(page, 'ready');
    found.push(...await axeEverywhere('ready'));
    // Working again over a title: the old one dims and the page says it is working.
    await setHeld(true);
    await page.selectOption('#dither', 'pattern');
    assert.equal(await page.evaluate(() => document.body.dataset.title), 'stale');
    assert.equal(await page.$eval('#preview', (c) => getComputedStyle(c).opacity), '0.35');
    assert.equal(await page.$eval('#working', (w) => getComputedStyle(w).visibility), 'visible');
    // What the page said of the last title stays, muted, until the new one is in.
    assert.equal(await page.$eval('#sentences', (list) => getComputedStyle(list).color),
                 await page.$eval('#focus-hint', (hint) => getComputedStyle(hint).color));
    await assertPlayerWords(page, 'working over a title');
    found.push(...await axeEverywhere('working over a title'));
    const again = await jobNumber(page);
    await setHeld(false);
    await settle(page, again - 1);
    await page.selectOption('#dither', 'auto');
    await settle(page, again);
    await chooseFile(page, damaged);
    await assertPlayerWords(page, 'refused');
    found.push(...await axeEverywhere('refused'));
    assert.deepEqual(found, []);
  });
  await check('no layout shift when a job starts or ends, at every size', async () => {
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      assert.equal(await chooseFile(page, scene), 'ready');
      const ready = await places(page);
      await setHeld(true);
      const before = await jobNumber(page);
      await page.selectOption('#dither', 'none');
      assert.deepEqual(await places(page), ready, width + ' x ' + height + ': a job starting moves things');
      await setHeld(false);
      await settle(page, before);
      assert.deepEqual(await places(page), ready, width + ' x ' + height + ': a job ending moves things');
      await page.selectOption('#dither', 'auto');
      await settle(page, before + 1);
      await chooseFile(page, damaged);
      assert.deepEqual(await places(page), ready, width + ' x ' + height + ': a refusal moves things');
    }
  });
  await check('above the fold, whole-number scales, no sideways scroll, touch targets of 24 pixels', async () => {
    const expectedScale = { 1366: 2, 1920: 3, 390: 1, 320: 1 };
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      assert.equal(await chooseFile(page, scene), 'ready');
      const where = width + ' x ' + height + ': ';
      const boxes = await page.evaluate(() => Object.fromEntries(['original', 'stage', 'download-archive', 'download-bitmap',
        'download-preview'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [id, { top: box.top + window.scrollY, bottom: box.bottom + window.scrollY }];
      })));
      const downloadsBottom = Math.max(...['download-archive', 'download-bitmap', 'download-preview'].map((id) => boxes[id].bottom));
      if (width === 1366 || width === 1920) {
        for (const [id, box] of Object.entries(boxes)) assert.ok(box.bottom <= height, where + id + ' ends at ' + box.bottom);
      }
      if (width === 390) {
        assert.ok(downloadsBottom <= 2 * height, where + 'the downloads end at ' + downloadsBottom);
        assert.ok(downloadsBottom - boxes.stage.top <= height, where + 'the title and the downloads do not fit one screen');
      }
      const canvas = await canvasOf(page);
      assert.equal(canvas.p + '/' + canvas.q, expectedScale[width] + '/1', where + 'the title\'s scale');
      const cssBox = await page.$eval('#preview', (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height]);
      assert.deepEqual(cssBox, [canvas.width, canvas.height], where + 'the canvas is resampled');
      // What the screen shows is the canvas's own pixels, not a blurred copy.
      // (The canvas lies where the layout puts it, maybe between two pixels: it is looked for.)
      await page.locator('#stage').scrollIntoViewIfNeeded();
      const shot = path.join(work, 'stage.png');
      const box = await page.locator('#preview').boundingBox();
      const margin = 2;
      await page.screenshot({ path: shot, clip: { x: Math.floor(box.x) - margin, y: Math.floor(box.y) - margin,
                                                   width: canvas.width + 2 * margin + 1, height: canvas.height + 2 * margin + 1 } });
      const seen = pillowPixels(shot);
      const sameAt = (dx, dy) => {
        for (let y = 0; y < canvas.height; ++y) {
          for (let x = 0; x < canvas.width; ++x) {
            const at = 3 * ((y + dy) * seen.width + x + dx), from = 4 * (y * canvas.width + x);
            if (seen.rgb[at] !== canvas.rgba[from] || seen.rgb[at + 1] !== canvas.rgba[from + 1] ||
                seen.rgb[at + 2] !== canvas.rgba[from + 2]) return false;
          }
        }
        return true;
      };
      const offsets = [];
      for (let dy = 0; dy <= 2 * margin + 1; ++dy) for (let dx = 0; dx <= 2 * margin + 1; ++dx) offsets.push([dx, dy]);
      assert.ok(offsets.some(([dx, dy]) => sameAt(dx, dy)), where + 'the screen does not show the canvas\'s own pixels');
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, where + 'sideways scroll');
      const small = await page.evaluate(() => [...document.querySelectorAll('a[href], button, input, select, summary, [tabindex]')]
        .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
        .map((e) => ({ what: e.id || e.tagName, box: e.getBoundingClientRect() }))
        .filter(({ box }) => box.width < 24 || box.height < 24)
        .map(({ what, box }) => what + ' ' + Math.round(box.width) + ' x ' + Math.round(box.height)));
      assert.deepEqual(small, [], where + 'targets smaller than 24 x 24');
    }
  });
  await check('screenshots at 1366 x 768, 1920 x 1080 and 390 x 844', async () => {
    const folder = path.join(work, 'screenshots');
    fs.mkdirSync(folder, { recursive: true });
    for (const [width, height] of [[1366, 768], [1920, 1080], [390, 844]]) {
      await page.setViewportSize({ width, height });
      assert.equal(await chooseFile(page, scene), 'ready');
      // The phone is shown after one scroll, with the title and the downloads.
      await page.evaluate(([phone, screen]) => {
        const top = (id) => document.getElementById(id).getBoundingClientRect().top + window.scrollY;
        const bottom = document.getElementById('download-preview').getBoundingClientRect().bottom + window.scrollY;
        window.scrollTo(0, phone ? Math.min(top('message') - 8, top('stage') - 8, bottom + 8 - screen) : 0);
      }, [width < 500, height]);
      await page.screenshot({ path: path.join(folder, 'page-' + width + 'x' + height + '.png') });
      await page.evaluate(() => window.scrollTo(0, 0));
    }
  });
  await context.close();
}

// Plain messages where the page cannot work: no WebAssembly, workers blocked, scripts off.
async function unavailable(browser, check, problems) {
  const cases = [
    ['without WebAssembly', () => { delete window.WebAssembly; }, /^This browser cannot run WebAssembly, which the page needs/],
    ['with workers blocked', () => {
      window.Worker = function blocked() { throw new DOMException('Workers are blocked', 'SecurityError'); };
    }, /^This browser does not let the page start the background workers/],
    // The workers' own WebAssembly refusing the module, as a policy or a lack of memory would.
    ['with the programs refused in the workers', () => {
      const Real = window.Worker;
      window.Worker = class extends Real {
        constructor() {
          const refuse = 'WebAssembly.instantiate = () => Promise.reject(new Error("refused"));\n';
          super(URL.createObjectURL(new Blob([refuse + document.getElementById('worker-source').textContent])));
        }
      };
    }, /^This browser could not load the programs the page runs: reload the page/],
  ];
  for (const [label, breakIt, says] of cases) {
    await check('a plain message ' + label, async () => {
      const context = await browser.newContext();
      watch(context, problems);
      await context.addInitScript(breakIt);
      const page = await context.newPage();
      watch(page, problems);
      await page.goto(url.pathToFileURL(options.page).href);
      await page.waitForFunction(() => document.body.dataset.state === 'unavailable');
      const sentence = await text(page, 'message');
      assert.match(sentence, says);
      assertOneSentence(sentence);
      await assertPlayerWords(page, label);
      assert.equal(await page.$eval('#picture', (input) => input.disabled), true);
      assert.deepEqual(await axe(page), []);
      await context.close();
    });
  }
  await check('a plain message with scripts off', async () => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    watch(context, problems);
    const page = await context.newPage();
    await page.goto(url.pathToFileURL(options.page).href);
    assert.match(await page.textContent('.noscript'), /^This page needs JavaScript to make the title/);
    assert.equal(await page.isVisible('.noscript'), true);
    assert.equal(await page.isVisible('main'), false);
    await assertPlayerWords(page, 'scripts off');
    await context.close();
  });
}

// Records whatever a page logs as an error and any request that leaves the page.
function watch(target, problems) {
  if (target.on && target.context) {
    target.on('console', (message) => {
      if (message.type() === 'error') problems.push('console error: ' + message.text());
    });
    target.on('pageerror', (error) => problems.push('page error: ' + error.message));
  } else {
    target.on('request', (request) => {
      const address = request.url();
      if (!/^(file|blob|data):/.test(address)) problems.push('request left the page: ' + address);
    });
  }
}

async function main() {
  const start = Date.now();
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
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 720 } });
  const problems = [];
  watch(context, problems);
  const page = await context.newPage();
  watch(page, problems);
  await page.goto(url.pathToFileURL(path.resolve(options.page)).href);
  // The strength's default is titlekit's, from its module, once a worker has loaded it.
  await page.waitForFunction(() => document.body.dataset.defaults === 'titlekit');
  defaultStrength = Number(await page.$eval('#strength', (range) => range.value));
  // The gammas the page steps through, read from it: each step is tried against the command line.
  gammaSteps = await page.evaluate(() => {
    const range = document.getElementById('gamma');
    const steps = [];
    for (let v = Number(range.min); v <= Number(range.max); ++v) {
      range.value = String(v);
      range.dispatchEvent(new Event('input'));
      steps.push(range.getAttribute('aria-valuetext'));
    }
    range.value = '0';
    range.dispatchEvent(new Event('input'));
    return steps;
  });
  for (const picture of pictures.filter((p) => p.decodedByTheBrowser)) {
    picture.commandLineFile = path.join(work, 'pictures', picture.name + '.bmp');
    fs.writeFileSync(picture.commandLineFile, await decodedByTheBrowser(page, picture.file));
  }

  let failures = 0, passed = 0;
  const check = async (label, body) => {
    const began = Date.now();
    try {
      await body();
      passed += 1;
      console.log('ok   ' + label + ' (' + ((Date.now() - began) / 1000).toFixed(1) + ' s)');
    } catch (failure) {
      failures += 1;
      console.log('FAIL ' + label + '\n     ' + String(failure.message || failure).split('\n').join('\n     '));
    }
  };

  if (wanted('table')) await table(page, pictures, work, check);
  if (wanted('words')) await pageWords(page, work, check);
  if (wanted('race')) await race(page, work, check);
  if (wanted('refusals')) {
    await refusals(page, work, check);
    await everyRefusalCode(page, check);
  }
  if (wanted('keep')) await keepSize(page, work, check);
  if (wanted('tools')) await tools(page, work, check);
  if (wanted('keyboard')) await keyboard(page, work, check);
  if (wanted('adjust')) await adjust(page, work, check);
  if (wanted('focus')) await focusFrame(page, work, check);
  if (wanted('paste')) await pasteAndDrop(page, context, work, check);
  if (wanted('settings')) await settings(page, check);
  if (wanted('layout')) await layout(browser, work, check, problems);
  if (wanted('unavailable')) await unavailable(browser, check, problems);
  await check('nothing left the page and nothing went wrong in it', async () => {
    assert.deepEqual(problems, []);
  });
  await browser.close();
  console.log(passed + ' passed, ' + failures + ' failed, in ' + ((Date.now() - start) / 1000).toFixed(0) + ' s');
  process.exitCode = failures === 0 ? 0 : 1;
}

main().catch((failure) => {
  console.error(failure);
  process.exitCode = 1;
});
