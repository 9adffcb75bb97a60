// The worker: runs titlekit and titleimport, compiled from the programs' own code, on the
// chosen picture in an in-memory folder, and hands the page their reports and files.
'use strict';

const folder = '/job';
// The programs' files go where the game's would, beside the chosen picture.
const game = 'game';
// Without WebAssembly, or with a module that does not load, there is nothing to run: the page
// says so, in its words.
const hasWebAssembly = typeof WebAssembly === 'object';
const modulePromise = hasWebAssembly
  ? createTitlekitModule({ print: () => {}, printErr: () => {} })
  : Promise.reject(new Error('no WebAssembly'));
// titlekit's defaults (the dither mode, the strength, the fit, ...), as its module names them.
let titlekitDefaults = null;
modulePromise.then((module) => {
  titlekitDefaults = JSON.parse(module.ccall('web_defaults', 'string', [], []));
  postMessage({ type: 'ready', defaults: titlekitDefaults });
  warmUp(module);
}, () => postMessage({ type: 'unavailable', what: hasWebAssembly ? 'module' : 'wasm' }));

// The browser first runs WebAssembly as quickly compiled code and optimises what has run much:
// a player's first picture would be made by the slow code. While the player chooses a file, small
// made-up photos go through fix, in short runs, so that the fit and every dither mode auto
// compares are optimised before the first job; a job that comes first is never kept waiting for
// more than one run, and ends the warming. Nothing of it is kept or shown.
let jobCame = false;

// A 24-bit bitmap of that size, its header written and its rows (bottom row first, each padded
// to 4 bytes) still black: `rowBytes` apart from byte 54.
function emptyBitmap(width, height) {
  const rowBytes = (width * 3 + 3) & ~3;
  const bitmap = new Uint8Array(54 + rowBytes * height);
  const view = new DataView(bitmap.buffer);
  bitmap[0] = 0x42; bitmap[1] = 0x4D;
  view.setUint32(2, bitmap.length, true);
  view.setUint32(10, 54, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, width, true);
  view.setInt32(22, height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, 24, true);
  view.setUint32(34, rowBytes * height, true);
  return { bitmap, rowBytes };
}

function madeUpPhoto(width, height) {
  const { bitmap, rowBytes } = emptyBitmap(width, height);
  // Smooth colours with a little grain, as a photo has: a fixed sequence, the same every time.
  let seed = 12345;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const grain = (seed >>> 24) % 24;
      const at = 54 + y * rowBytes + x * 3;
      bitmap[at] = (x * 255 / width + grain) & 255;
      bitmap[at + 1] = (y * 255 / height + grain) & 255;
      bitmap[at + 2] = ((x + y) * 200 / (width + height) + grain) & 255;
    }
  }
  return bitmap;
}

function warmUp(module) {
  const runs = [
    { photo: madeUpPhoto(400, 250), words: ['--dither', 'none'] },
    { photo: madeUpPhoto(160, 100), words: ['--keep-size'] },
    { photo: madeUpPhoto(160, 100), words: ['--keep-size'] },
    { photo: madeUpPhoto(160, 100), words: ['--keep-size'] },
  ];
  const next = () => {
    const run = runs.shift();
    if (!run || jobCame) return;
    try {
      const fs = module.FS;
      clearFolder(fs, folder);
      fs.mkdir(folder + '/' + game);
      fs.writeFile(folder + '/warm-up.bmp', run.photo);
      titlekit(module, ['fix', ...run.words, 'warm-up.bmp', game + '/TITLESCR.BMP']);
      clearFolder(fs, folder);
    } catch (failure) {
      // Only a warm-up: the jobs run all the same.
    }
    setTimeout(next, 0);
  };
  setTimeout(next, 0);
}

function clearFolder(fs, path) {
  if (!fs.analyzePath(path).exists) fs.mkdir(path);
  for (const name of fs.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const inside = path + '/' + name;
    if (fs.isDir(fs.stat(inside).mode)) {
      clearFolder(fs, inside);
      fs.rmdir(inside);
    } else {
      fs.unlink(inside);
    }
  }
}

// The chosen file's own name, so the reports speak of it, made safe as one plain name.
function plainName(name) {
  const plain = String(name || '').replace(/[^A-Za-z0-9._ -]/g, '_').replace(/^[.\s]+/, '').slice(0, 80);
  return plain === '' || plain === game ? 'picture' : plain;
}

function readText(fs, name) {
  const path = folder + '/' + name;
  return fs.analyzePath(path).exists ? fs.readFile(path, { encoding: 'utf8' }) : '';
}

function readBytes(fs, name) {
  const path = folder + '/' + game + '/' + name;
  return fs.analyzePath(path).exists ? fs.readFile(path) : null;
}

// One run of titlekit: its status, everything it said, and its report as facts (codes and
// values, for the page's own words).
function titlekit(module, words) {
  const status = module.ccall('web_run_titlekit', 'number', ['string', 'string'],
                              [folder, words.join('\n')]);
  return { status, said: readText(module.FS, '.output') + readText(module.FS, '.errors'),
           facts: JSON.parse(module.ccall('web_report_json', 'string', [], [])) };
}

function startsWith(bytes, text) {
  if (bytes.length < text.length) return false;
  for (let i = 0; i < text.length; ++i) if (bytes[i] !== text.charCodeAt(i)) return false;
  return true;
}

// Formats no decoder of ours reads but the browser does. WebP is titlekit's own (libwebp, built
// into the module), so the page's files are the command line's.
function browserFormat(bytes) {
  if (bytes.length >= 12 && String.fromCharCode(...bytes.subarray(4, 8)) === 'ftyp') {
    const brand = String.fromCharCode(...bytes.subarray(8, 12));
    if (brand === 'avif' || brand === 'avis') return 'AVIF';
  }
  return null;
}

// The browser's pixels as a 24-bit bitmap, transparent parts over black, colours as stored.
async function browserPictureAsBitmap(bytes) {
  const image = await createImageBitmap(new Blob([bytes]), {
    colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const canvas = new OffscreenCanvas(image.width, image.height);
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  const { data, width, height } = context.getImageData(0, 0, image.width, image.height);
  const { bitmap, rowBytes } = emptyBitmap(width, height);
  for (let y = 0; y < height; ++y) {
    let out = 54 + (height - 1 - y) * rowBytes;
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      const alpha = data[at + 3];
      for (const channel of [2, 1, 0]) {
        bitmap[out++] = Math.round(data[at + channel] * alpha / 255);
      }
    }
  }
  return bitmap;
}

function optionWords(options) {
  // Only what differs from titlekit's defaults (its module's, and the page's neutral adjustments
  // and centred focus), so the words are the ones a player would type.
  const neutral = options.defaults;
  const words = [];
  const size = { fit: 'fit', fill: 'fill', stretch: 'stretch', keep: 'keep-size' }[options.size];
  if (options.dither !== titlekitDefaults.dither) words.push('--dither', options.dither);
  if (options.strength !== titlekitDefaults.strength) words.push('--strength', String(options.strength));
  if (size !== titlekitDefaults.fit) words.push('--' + size);
  // The focus chooses the part fill keeps; with any other shape it would move nothing.
  if (options.size === 'fill' && options.focus.some((tenths, axis) => tenths !== neutral.focus[axis])) {
    words.push('--focus', options.focus.map((tenths) => (tenths / 10).toFixed(tenths % 10 === 0 ? 0 : 1)).join(','));
  }
  if (options.keepNumbers) {
    // The numbers are kept as they are: titlekit takes no adjustment with them.
    words.push('--keep-numbers');
  } else {
    for (const name of ['brightness', 'contrast', 'saturation', 'gamma']) {
      if (options[name] !== neutral[name]) words.push('--' + name, String(options[name]));
    }
  }
  return words;
}

// The job's picture in the folder, as titlekit reads it: a format only the browser reads becomes
// a bitmap of its pixels. Returns the file's name, its bytes, a note for the report and the
// format the browser read (null where the programs read the file itself).
async function putPicture(fs, job, progress) {
  clearFolder(fs, folder);
  fs.mkdir(folder + '/' + game);
  const input = plainName(job.name);
  let bytes = new Uint8Array(job.bytes);
  let note = '';
  const format = browserFormat(bytes);
  if (format) {
    progress(5, 'Reading the ' + format + ' picture');
    bytes = await browserPictureAsBitmap(bytes);
    note = 'The browser read this ' + format + ' picture; titlekit took its pixels as stored.\n\n';
  }
  fs.writeFile(folder + '/' + input, bytes);
  return { input, bytes, note, browser: format };
}

// The page runs two workers for each job. The maker makes the title and hands over its
// files as soon as they are made; the reporter runs check and writes the preview's PNG, which
// take as long again. A newer job then mostly finds the maker idle, with its code compiled for
// speed by the jobs before, and only the reporter is replaced.
async function make(job) {
  const module = await modulePromise;
  const fs = module.FS;
  const progress = (percent, stage) => postMessage({ type: 'progress', id: job.id, percent, stage });
  const { input, bytes, note, browser } = await putPicture(fs, job, progress);
  const isArchive = startsWith(bytes, 'SLIB');
  progress(10, isArchive ? 'Taking the title out of the archive' : 'Making the 16-colour picture');
  const made = isArchive
    ? titlekit(module, ['export', input, game + '/TITLESCR.BMP'])
    : titlekit(module, ['fix', input, game + '/TITLESCR.BMP', ...optionWords(job.options)]);
  if (made.status !== 0) {
    postMessage({ type: 'refused', id: job.id, report: note, status: made.status, said: made.said,
                  facts: made.facts, browser });
    return;
  }
  progress(50, 'Writing the archive');
  const imported = module.ccall('web_run_titleimport', 'number', ['string'], [folder + '/' + game]);
  // titleimport's own words only when it did not make the archive.
  const importSaid = imported === 0 ? ''
    : readText(fs, game + '/.output') + readText(fs, game + '/.errors');
  const files = {
    archive: imported === 0 ? readBytes(fs, 'ZORIDAZ.CMP') : null,
    bitmap: readBytes(fs, 'TITLESCR.BMP'),
  };
  const transfer = Object.values(files).filter(Boolean).map((file) => file.buffer);
  postMessage({ type: 'made', id: job.id, report: note, said: made.said, facts: made.facts, browser,
                importSaid, files }, transfer);
}

async function report(job) {
  const module = await modulePromise;
  const { input } = await putPicture(module.FS, job, () => {});
  const checked = titlekit(module, ['check', input]);
  postMessage({ type: 'checked', id: job.id, said: checked.said, facts: checked.facts });
}

// The preview's PNG, from the bitmap the maker wrote.
async function writePreview(job) {
  const module = await modulePromise;
  const fs = module.FS;
  fs.writeFile(folder + '/' + game + '/TITLESCR.BMP', new Uint8Array(job.bitmap));
  const preview = titlekit(module, ['preview', game + '/TITLESCR.BMP', game + '/TITLESCR.PNG']);
  const png = preview.status === 0 ? readBytes(fs, 'TITLESCR.PNG') : null;
  postMessage({ type: 'preview', id: job.id, png, said: png ? '' : preview.said, facts: preview.facts },
              png ? [png.buffer] : []);
}

const tasks = { make, report, preview: writePreview };

// One task at a time, in the order they came: the preview's PNG needs the check's folder.
let queue = Promise.resolve();
onmessage = (event) => {
  const job = event.data;
  jobCame = true;
  queue = queue.then(() => tasks[job.task](job)).catch((failure) => {
    postMessage({ type: 'failed', id: job.id, said: 'Something went wrong inside the page: ' + failure });
  });
};
