// The page: options in, the workers do the work, the title and the downloads out. The page itself
// never blocks: every job runs in workers, and a newer choice replaces a job still running.
'use strict';

const element = (id) => document.getElementById(id);
const downloads = {
  archive: element('download-archive'),
  bitmap: element('download-bitmap'),
  preview: element('download-preview'),
};
const hints = {
  archive: element('archive-hint'),
  bitmap: element('bitmap-hint'),
  preview: element('preview-hint'),
};
const usualHints = Object.fromEntries(Object.entries(hints).map(([key, hint]) => [key, hint.textContent]));
// The page's own defaults, and the adjustments' neutral values and the focus's centre, at which
// titlekit changes nothing (the page sends no word for them). titlekit's defaults (the dither
// mode, the strength, the fit) come from its module once a worker has loaded it, and until then a
// chosen picture waits for them (the worker could not start on it sooner). The last ones it said
// are kept, to show in the controls from the start of the next visit.
const defaults = { keepNumbers: false, zoom: 1, brightness: 0, contrast: 0, saturation: 0, gamma: '1',
                   focus: [500, 500] };
const defaultsKey = 'titlekit-defaults';
let defaultsKnown = false;
let defaultsShown = false;
let waitingRun = null;
const adjustmentIds = ['brightness', 'contrast', 'saturation', 'gamma'];
// The gammas the slider steps through, evenly spaced to the eye (each about as far from the next
// as its reciprocal is from its neighbour), the usual 2.2 and 0.45 among them; its value is the
// step from 1.
const gammaSteps = ['0.1', '0.12', '0.15', '0.2', '0.25', '0.3', '0.35', '0.4', '0.45', '0.5', '0.55',
                    '0.6', '0.65', '0.7', '0.75', '0.8', '0.9', '1', '1.1', '1.2', '1.3', '1.4', '1.5',
                    '1.6', '1.8', '2', '2.2', '2.5', '3', '3.5', '4', '5', '6', '8', '10'];
const gammaOffset = gammaSteps.indexOf('1');
// Under Fill, the point of the picture kept in the middle of the screen, in tenths of a percent
// across and down, as titlekit's --focus takes it.
let focusPoint = [...defaults.focus];
const settingsKey = 'titlekit-page-settings';

// The 16 colours the game shows, by colour number, with the names the page gives them.
const egaColours = [
  [0x00, 0x00, 0x00, 'Black'], [0x00, 0x00, 0xAA, 'Blue'], [0x00, 0xAA, 0x00, 'Green'],
  [0x00, 0xAA, 0xAA, 'Cyan'], [0xAA, 0x00, 0x00, 'Red'], [0xAA, 0x00, 0xAA, 'Magenta'],
  [0xAA, 0x55, 0x00, 'Brown'], [0xAA, 0xAA, 0xAA, 'Light grey'], [0x55, 0x55, 0x55, 'Dark grey'],
  [0x55, 0x55, 0xFF, 'Light blue'], [0x55, 0xFF, 0x55, 'Light green'], [0x55, 0xFF, 0xFF, 'Light cyan'],
  [0xFF, 0x55, 0x55, 'Light red'], [0xFF, 0x55, 0xFF, 'Light magenta'], [0xFF, 0xFF, 0x55, 'Yellow'],
  [0xFF, 0xFF, 0xFF, 'White'],
];
const colourName = (number) => egaColours[number][3];

// --- Choices and their numbers ---------------------------------------------------------------
// Every choice (a file chosen, dropped or pasted, an option changed) takes the next number. A
// read, a job and each answer carry the number they were started for; whatever finishes for an
// older number than the latest is dropped, so the page always ends on the last choice.
let choice = 0;
let pictureChoice = 0;  // the number of the latest picture chosen
let picture = null;     // { number, name, bytes, archive }: the picture read last
let job = null;         // { number, name, archive, options, made, checked, preview }
let title = null;       // the title on the screen: { width, height, numbers, counts, name, ... }
let original = null;    // { bitmap, width, height, number } as the browser decodes the picture
let available = true;
const links = [];

function nextChoice() {
  choice += 1;
  // Scripts and tests tell the answer to this choice from the ones before by its number.
  document.body.dataset.job = String(choice);
  return choice;
}

// Reads and decodes still running, whatever their number: tests wait for none before they look
// at what the page ended on.
async function pending(promise) {
  const count = (change) => {
    document.body.dataset.pending = String(Number(document.body.dataset.pending || 0) + change);
  };
  count(1);
  try {
    return await promise;
  } finally {
    count(-1);
  }
}

// Whether an answer for choice `number` still counts: it is the latest choice's, and its job's.
function current(number) {
  return number === choice && job !== null && job.number === number;
}

// Something finished for a choice that is no longer the latest and was thrown away.
function dropped() {
  document.body.dataset.dropped = String(Number(document.body.dataset.dropped || 0) + 1);
}

// --- Workers ---------------------------------------------------------------------------------
// Two workers for each job: the maker makes the title and hands it over, the reporter runs check
// and writes the preview's PNG. A worker loads its module (the programs, compiled) before it can
// start, which takes longer than many a job, and its code runs faster once it has run a while: a
// job replaces only a worker still busy with the last one, from a spare kept loaded and waiting.
const roles = {
  maker: { worker: null, busy: false },
  reporter: { worker: null, busy: false },
};
let spare = null;

function makeWorker() {
  const source = element('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  let made;
  try {
    made = new Worker(url);
  } finally {
    URL.revokeObjectURL(url);
  }
  made.onmessage = (event) => {
    if (event.data.type === 'ready') {
      made.ready = true;
      if (!defaultsKnown) takeDefaults(event.data.defaults);
      return;
    }
    if (event.data.type === 'unavailable') {
      unavailable(event.data.what);
      return;
    }
    const role = Object.values(roles).find((r) => r.worker === made);
    if (role) answer(role, event.data);
  };
  made.onerror = (event) => {
    event.preventDefault();
    made.terminate();
    // A worker that never loaded: the browser does not let the page run its workers.
    if (!made.ready) {
      unavailable('workers');
      return;
    }
    if (made === spare) spare = null;
    const role = Object.values(roles).find((r) => r.worker === made);
    if (!role) return;
    role.worker = null;
    role.busy = false;
    if (job && current(job.number) && !job.settled) failed();
  };
  return made;
}

// A worker for `role` that is free for a new job.
function freeWorker(role) {
  if (role.busy && role.worker) {
    role.worker.terminate();
    role.worker = null;
  }
  if (!role.worker) {
    role.worker = spare || makeWorker();
    spare = null;
  }
  role.busy = true;
  return role.worker;
}

function startWorkers() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    unavailable('wasm');
    return;
  }
  try {
    roles.maker.worker = makeWorker();
    roles.reporter.worker = makeWorker();
    spare = makeWorker();
  } catch {
    unavailable('workers');
  }
}

// --- Words -----------------------------------------------------------------------------------

const elsewhere = 'open the page in a current Chrome, Edge, Firefox or Safari, or use the programs ' +
                  'that come with it.';
const unavailableSentences = {
  wasm: 'This browser cannot run WebAssembly, which the page needs to make titles: ' + elsewhere,
  workers: 'This browser does not let the page start the background workers that make the ' +
           'titles: ' + elsewhere,
  module: 'This browser could not load the programs the page runs: reload the page, and if that ' +
          'does not help, ' + elsewhere,
};

// A file's name for a sentence: a long one shortened in the middle, so that the sentence keeps
// to the lines kept for it.
function shortName(name) {
  return name.length <= 32 ? name : name.slice(0, 20) + '\u2026' + name.slice(-10);
}

function readySentence(fullName, archiveMade, fromArchive) {
  const name = shortName(fullName);
  if (!archiveMade) {
    return 'The title from ' + name + ' is ready, but the game\'s archive could not be made from ' +
           'it (Details says why): download TITLESCR.BMP instead.';
  }
  if (fromArchive) {
    return 'The title in ' + name + ' is ready: download TITLESCR.BMP to change it in a paint ' +
           'program, or TITLESCR.PNG to share it.';
  }
  return 'The title from ' + name + ' is ready: download ZORIDAZ.CMP and put it in the game\'s folder.';
}

// The controls' labels as the page's sentences name them: each option's words before its
// explanation in brackets ("Automatic", "Fill the screen", "Keep the picture's colour numbers").
const shortLabel = (text) => text.replace(/\s*\([^)]*\)\s*$/, '').trim();
const optionLabels = (id) => Object.fromEntries([...element(id).options].map((o) => [o.value, shortLabel(o.textContent)]));
const labels = {
  dither: optionLabels('dither'),
  size: optionLabels('size'),
  keepNumbers: shortLabel(document.querySelector('label[for="keep-numbers"]').textContent),
};
// What the sentences compare with: titlekit's default strength and the most pixels search takes.
const wordDefaults = { strength: null, searchPixelLimit: null };

// The sentences of what the page did, one an item; `fallback` when there is none.
function showSentences(sentences, fallback) {
  const list = element('sentences');
  const items = (sentences.length > 0 ? sentences : [fallback]).map((sentence) => {
    const item = document.createElement('li');
    item.textContent = sentence;
    return item;
  });
  list.replaceChildren(...items);
}

const percent = (count, total) => {
  const value = (100 * count) / total;
  if (value > 0 && value < 0.05) return '<0.1 %';
  return (value >= 10 || value === 0 ? value.toFixed(0) : value.toFixed(1)) + ' %';
};

// --- States ----------------------------------------------------------------------------------

function setState(state, sentence) {
  document.body.dataset.state = state;
  element('message').textContent = sentence;
}

function setWorking(sentence, stage) {
  if (title) document.body.dataset.title = 'stale';
  setState('working', sentence);
  element('status').textContent = stage;
  element('progress').value = 0;
  describeTitle();
}

function unavailable(what) {
  if (!available) return;
  available = false;
  for (const role of Object.values(roles)) {
    if (role.worker) role.worker.terminate();
    role.worker = null;
  }
  if (spare) spare.terminate();
  spare = null;
  for (const id of ['picture', 'dither', 'strength', 'size', 'keep-numbers', 'reset', ...adjustmentIds]) {
    element(id).disabled = true;
  }
  showTitle(null, 'No title: this browser cannot make one.');
  clearDownloads();
  showSentences([], 'No title can be made in this browser.');
  setState('unavailable', unavailableSentences[what] || unavailableSentences.workers);
}

function clearDownloads() {
  for (const url of links.splice(0)) URL.revokeObjectURL(url);
  for (const [key, link] of Object.entries(downloads)) {
    link.removeAttribute('href');
    link.setAttribute('aria-disabled', 'true');
    hints[key].textContent = usualHints[key];
  }
}

function offer(key, bytes, type) {
  const link = downloads[key];
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  links.push(url);
  link.href = url;
  link.removeAttribute('aria-disabled');
  hints[key].textContent = usualHints[key];
}

// A job that ended without a title: the sentence of what is wrong and what to do, titlekit's own
// words for Details, and what was read of the file, if anything.
function refuse(sentence, report, sentences = []) {
  if (job) job.settled = true;
  const name = job ? job.name : 'the picture';
  showTitle(null, 'No title: ' + name + ' could not be used.');
  clearDownloads();
  element('report').textContent = report;
  showSentences(sentences, 'No title was made from ' + shortName(name) + '.');
  setState('refused', sentence);
}

function failed() {
  refuse('Something went wrong inside the page while it worked on ' +
         (job ? shortName(job.name) : 'the picture') + ': reload the page and choose it again.',
         element('report').textContent);
}

// --- Options and settings --------------------------------------------------------------------

function options() {
  return {
    dither: element('dither').value,
    strength: Number(element('strength').value),
    size: element('size').value,
    keepNumbers: element('keep-numbers').checked,
    brightness: Number(element('brightness').value),
    contrast: Number(element('contrast').value),
    saturation: Number(element('saturation').value),
    gamma: gammaSteps[Number(element('gamma').value) + gammaOffset],
    focus: [...focusPoint],
    defaults,
  };
}

function useDefaults(module) {
  defaults.dither = module.dither;
  defaults.strength = module.strength;
  wordDefaults.strength = module.strength;
  wordDefaults.searchPixelLimit = module.search_pixel_limit;
  defaults.size = { fit: 'fit', fill: 'fill', stretch: 'stretch', 'keep-size': 'keep' }[module.fit];
  defaultsShown = true;
}

// titlekit's defaults, as the module says them: the settings are applied again with them.
function takeDefaults(module) {
  useDefaults(module);
  defaultsKnown = true;
  try {
    localStorage.setItem(defaultsKey, JSON.stringify(module));
  } catch {
    // Storage turned off: the next visit waits for the module again.
  }
  // Scripts and tests read the controls once titlekit's defaults are in them.
  document.body.dataset.defaults = 'titlekit';
  loadSettings();
  if (waitingRun !== null) run(waitingRun);
  waitingRun = null;
}

// The defaults the module said on the last visit, until it says them again.
function showKeptDefaults() {
  try {
    const kept = JSON.parse(localStorage.getItem(defaultsKey) || 'null');
    if (kept && typeof kept.strength === 'number') useDefaults(kept);
  } catch {
    // None kept, or not readable: the controls wait for the module.
  }
}

function saveSettings() {
  const settings = { ...options(), zoom: view.zoom };
  delete settings.defaults;
  try {
    localStorage.setItem(settingsKey, JSON.stringify(settings));
  } catch {
    // Storage turned off: the settings last as long as the page.
  }
}

function applySettings(settings) {
  const valid = (id, value) => [...element(id).options].some((option) => option.value === value);
  // Before titlekit's defaults are known a control without a setting keeps its value.
  const fallback = (name, id) => (name in defaults ? defaults[name] : element(id).value);
  element('dither').value = valid('dither', settings.dither) ? settings.dither : fallback('dither', 'dither');
  element('size').value = valid('size', settings.size) ? settings.size : fallback('size', 'size');
  const whole = (value, lowest, highest, otherwise) => {
    const number = Number(value);
    return Number.isInteger(number) && number >= lowest && number <= highest ? number : otherwise;
  };
  element('strength').value = whole(settings.strength, 0, 100, fallback('strength', 'strength'));
  element('keep-numbers').checked = settings.keepNumbers === true;
  for (const id of ['brightness', 'contrast', 'saturation']) element(id).value = whole(settings[id], -100, 100, defaults[id]);
  const gamma = gammaSteps.includes(settings.gamma) ? settings.gamma : defaults.gamma;
  element('gamma').value = gammaSteps.indexOf(gamma) - gammaOffset;
  const kept = Array.isArray(settings.focus) ? settings.focus : [];
  focusPoint = defaults.focus.map((centre, axis) => whole(kept[axis], 0, 1000, centre));
  view.zoom = whole(settings.zoom, 1, 8, defaults.zoom);
  element('zoom').value = view.zoom;
  showStrength();
  showAdjustments();
  showZoom();
  showFocus();
}

function loadSettings() {
  let settings = {};
  try {
    settings = JSON.parse(localStorage.getItem(settingsKey) || '{}') || {};
  } catch {
    settings = {};
  }
  applySettings(settings);
}

function showStrength() {
  element('strength-value').textContent = defaultsShown ? element('strength').value + ' %' : '';
  element('strength').disabled = !available || !defaultsShown || element('dither').value === 'none' ||
                                 element('dither').value === 'pattern';
}

const signed = (value) => (value > 0 ? '+' + value : String(value));

// Each adjustment's value beside it, and the ones in use in the summary, so they show while the
// adjustments are folded away. They change colours, so they are off while the numbers are kept.
function showAdjustments() {
  const { brightness, contrast, saturation, gamma, keepNumbers } = options();
  const valueText = { brightness: signed(brightness), contrast: signed(contrast), saturation: signed(saturation), gamma };
  for (const id of adjustmentIds) {
    element(id + '-value').textContent = valueText[id];
    element(id).setAttribute('aria-valuetext', valueText[id]);
    element(id).disabled = !available || keepNumbers;
  }
  const used = adjustmentIds.filter((id) => valueText[id] !== (id === 'gamma' ? defaults.gamma : '0'))
    .map((id) => id + ' ' + valueText[id]);
  element('adjustments-value').textContent = used.length === 0 ? ''
    : ': ' + used.join(', ') + (keepNumbers ? ' (off)' : '');
  const hint = element('adjust-hint');
  hint.textContent = keepNumbers ? 'Off while the picture\'s colour numbers are kept: these change its colours.' : '';
  hint.hidden = !keepNumbers;
}

// --- Jobs --------------------------------------------------------------------------------------

async function choose(file) {
  if (!file || !available) return;
  const number = nextChoice();
  pictureChoice = number;
  const name = file.name || 'the pasted picture';
  setWorking('Reading ' + shortName(name) + '\u2026', 'Reading the picture');
  let bytes;
  try {
    bytes = new Uint8Array(await pending(file.arrayBuffer()));
  } catch {
    if (number !== pictureChoice) return dropped();
    picture = null;
    job = { number, name, settled: false };
    refuse('The browser could not read ' + shortName(name) + ': check that the file is still there ' +
           'and choose it again.', '');
    return;
  }
  if (number !== pictureChoice) return dropped();
  picture = { number, name, bytes, archive: startsWith(bytes, 'SLIB'), decoding: true };
  forgetOriginal();
  describeOriginal();
  // The job first (under the latest number: an option may have changed while the file was read),
  // then the original, which the browser decodes meanwhile.
  run(choice);
  await pending(readOriginal(number, bytes));
}

function optionChanged() {
  showStrength();
  showAdjustments();
  showFocus();
  saveSettings();
  const number = nextChoice();
  // A picture still being read is made with the options as they are when it has been read.
  if (picture && pictureChoice === picture.number) run(number);
}

function run(number) {
  if (!picture || !available) return;
  if (!defaultsKnown) {
    waitingRun = number;
    return;
  }
  const maker = freeWorker(roles.maker);
  const reporter = freeWorker(roles.reporter);
  if (!spare) spare = makeWorker();
  job = { number, pictureNumber: picture.number, name: picture.name, archive: picture.archive,
          options: options(), settled: false };
  clearDownloads();
  setWorking('Making the title from ' + shortName(picture.name) + '\u2026', 'Starting');
  const forMaker = picture.bytes.slice().buffer;
  maker.postMessage({ task: 'make', id: number, name: picture.name, bytes: forMaker, options: job.options },
                    [forMaker]);
  const forReporter = picture.bytes.slice().buffer;
  reporter.postMessage({ task: 'report', id: number, name: picture.name, bytes: forReporter },
                       [forReporter]);
}

function reportText() {
  const made = job.made || {};
  return (made.report || '') + (made.said || '') + (made.importSaid || '') +
         (job.checked !== undefined ? '\n' + job.checked.said : '') +
         (job.preview && job.preview.said ? '\n' + job.preview.said : '');
}

function answer(role, message) {
  if (message.type === 'failed') {
    // Something escaped the programs (an abort leaves the module unusable): a fresh worker for
    // the next job.
    role.worker.terminate();
    role.worker = null;
    role.busy = false;
    if (current(message.id) && !job.settled) failed();
    else dropped();
    return;
  }
  if (!current(message.id)) {
    dropped();
    return;
  }
  if (message.type === 'progress') {
    element('progress').value = message.percent;
    element('status').textContent = message.stage;
    return;
  }
  if (message.type === 'refused') {
    role.busy = false;
    job.made = message;
    // No PNG is to come: the reporter is done once check has answered.
    if (job.checked !== undefined) roles.reporter.busy = false;
    refuse(words.refusal(shortName(job.name), message.status, message.facts, labels, job.archive), reportText(),
           words.refusedSummary(message.facts, message.browser));
  } else if (message.type === 'made') {
    role.busy = false;
    job.made = message;
    const { files } = message;
    const made = readTitleBitmap(files.bitmap);
    if (!made) {
      refuse('Something went wrong inside the page, which cannot read the title it made: reload ' +
             'it and choose ' + shortName(job.name) + ' again.', reportText());
      return;
    }
    Object.assign(made, { name: job.name, archive: job.archive, options: job.options, number: job.number,
                          pictureNumber: job.pictureNumber });
    job.title = made;
    if (files.archive) offer('archive', files.archive, 'application/octet-stream');
    else hints.archive.textContent = 'Not made: Details says why.';
    offer('bitmap', files.bitmap, 'image/bmp');
    hints.bitmap.textContent = words.bitmapHint(message.facts.written) || usualHints.bitmap;
    element('progress').value = 70;
    element('status').textContent = 'Writing the PNG';
    showTitle(made);
    element('report').textContent = reportText();
    // The title is on the screen, with its downloads; its PNG and check's report are to come.
    document.body.dataset.preview = String(job.number);
    if (roles.reporter.worker) {
      const bitmap = files.bitmap.slice().buffer;
      roles.reporter.worker.postMessage({ task: 'preview', id: job.number, bitmap }, [bitmap]);
    } else {
      job.preview = { png: null, said: '' };
      hints.preview.textContent = 'Not made: Details says why.';
    }
  } else if (message.type === 'checked') {
    job.checked = message;
    if (job.made && job.made.type === 'refused') role.busy = false;
    element('report').textContent = reportText();
  } else if (message.type === 'preview') {
    role.busy = false;
    job.preview = message;
    if (message.png) offer('preview', message.png, 'image/png');
    hints.preview.textContent = words.previewHint(message.facts);
  }
  if (job.made && job.made.type === 'made' && job.checked !== undefined && job.preview && !job.settled) {
    job.settled = true;
    element('report').textContent = reportText();
    showSentences(words.summary(job, labels, wordDefaults), 'The title is made.');
    setState('ready', readySentence(job.name, !!job.made.files.archive, job.archive));
    describeTitle();
  }
}

function startsWith(bytes, text) {
  if (bytes.length < text.length) return false;
  for (let i = 0; i < text.length; ++i) if (bytes[i] !== text.charCodeAt(i)) return false;
  return true;
}

// --- The title ---------------------------------------------------------------------------------

// The EGA colour a palette entry stands for: the one within 8 on each channel (as the programs
// take paint programs' 6-bit values), else the nearest.
function egaNumberOf(red, green, blue) {
  let best = 0, bestDistance = Infinity;
  for (let n = 0; n < 16; ++n) {
    const [r, g, b] = egaColours[n];
    if (Math.abs(red - r) <= 8 && Math.abs(green - g) <= 8 && Math.abs(blue - b) <= 8) return n;
    const distance = (red - r) ** 2 + (green - g) ** 2 + (blue - b) ** 2;
    if (distance < bestDistance) best = n, bestDistance = distance;
  }
  return best;
}

// The title as the bitmap the programs wrote holds it (4 bits a pixel, 16 colours), as EGA colour
// numbers, top row first, with how many pixels each colour takes. Null for any other bitmap.
function readTitleBitmap(bytes) {
  if (!bytes || bytes.length < 54 || !startsWith(bytes, 'BM')) return null;
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offset = data.getUint32(10, true), header = data.getUint32(14, true);
  const width = data.getInt32(18, true), storedHeight = data.getInt32(22, true);
  const bits = data.getUint16(28, true), compression = data.getUint32(30, true);
  const height = Math.abs(storedHeight);
  if (bits !== 4 || compression !== 0 || width < 1 || width > 65535 || height < 1 || height > 65535) return null;
  const rowBytes = Math.ceil(width / 8) * 4;
  const paletteAt = 14 + header;
  if (paletteAt + 64 > offset || offset + rowBytes * height > bytes.length) return null;
  const ega = new Uint8Array(16);
  for (let i = 0; i < 16; ++i) {
    ega[i] = egaNumberOf(bytes[paletteAt + 4 * i + 2], bytes[paletteAt + 4 * i + 1], bytes[paletteAt + 4 * i]);
  }
  const numbers = new Uint8Array(width * height);
  const counts = new Array(16).fill(0);
  for (let y = 0; y < height; ++y) {
    const row = offset + (storedHeight > 0 ? height - 1 - y : y) * rowBytes;
    const out = y * width;
    for (let x = 0; x < width; ++x) {
      const byte = bytes[row + (x >> 1)];
      const number = ega[x & 1 ? byte & 15 : byte >> 4];
      numbers[out + x] = number;
      counts[number] += 1;
    }
  }
  return { width, height, numbers, counts };
}

// What the viewer shows, beside the title itself; zoom is a setting, the rest lasts a title.
const view = { zoom: 1, compare: 0, highlight: -1, centreX: 0.5, centreY: 0.5 };
let stageWidth = 0, stageHeight = 0;  // the stage's device pixels
let layer = null;                     // the title's pixels as last drawn, and what they were for
let titleAbsence = 'No title yet: choose a picture.';  // what the stage says without a title

function showTitle(made, absence) {
  title = made;
  layer = null;
  view.highlight = -1;
  view.centreX = view.centreY = 0.5;
  document.body.dataset.title = made ? 'current' : 'none';
  titleAbsence = absence || 'No title yet: choose a picture.';
  showPalette();
  showCompare();
  render();
}

const gcd = (a, b) => (b === 0 ? a : gcd(b, a % b));

// The title's scale on the stage as device pixels for each of its pixels across, p / q: a whole
// number when it fits the stage at least once, else a whole fraction; times the zoom. Each of
// its rows is 1.2 times as tall, as the game's 4:3 screen shows them.
function titleScale() {
  const { width, height } = title;
  const whole = Math.min(Math.floor(stageWidth / width), Math.floor((5 * stageHeight) / (6 * height)));
  let p = view.zoom, q = 1;
  if (whole >= 1) {
    p *= whole;
  } else {
    q = Math.max(Math.ceil(width / stageWidth), Math.ceil((6 * height) / (5 * stageHeight)), 1);
  }
  const divisor = gcd(p, q);
  return { p: p / divisor, q: q / divisor };
}

// Where the title lies on the stage: its drawn size and its top left corner, centred where it is
// smaller than the stage, else where the view's centre puts it (and the centre kept inside).
function titlePlace() {
  const { p, q } = titleScale();
  const drawnWidth = Math.floor((title.width * p) / q);
  const drawnHeight = Math.floor((6 * title.height * p) / (5 * q));
  const place = (drawn, stage, centre) => {
    if (drawn <= stage) return { offset: Math.floor((stage - drawn) / 2), centre: 0.5 };
    // The centre kept unrounded, so that many small drags add up to the pointer's way.
    const start = Math.min(Math.max(centre * drawn - stage / 2, 0), drawn - stage);
    return { offset: -Math.round(start), centre: (start + stage / 2) / drawn };
  };
  const across = place(drawnWidth, stageWidth, view.centreX);
  const down = place(drawnHeight, stageHeight, view.centreY);
  view.centreX = across.centre;
  view.centreY = down.centre;
  return { p, q, drawnWidth, drawnHeight, left: across.offset, top: down.offset };
}

// 32-bit canvas pixels of the colours, as they are and dimmed (every colour but the one shown).
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const pixelOf = (r, g, b) => (littleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
                                           : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0);
const dimmed = ([r, g, b]) => [r, g, b].map((c) => Math.round(64 + c * 0.25));
const shown = egaColours.map(([r, g, b]) => pixelOf(r, g, b));
const shownDimmed = egaColours.map((colour) => pixelOf(...dimmed(colour)));

// The title's pixels for the stage, each device pixel the title pixel under it, or (scaled down)
// the average of the title pixels it covers.
function drawTitleLayer(place) {
  const { p, q, drawnWidth, drawnHeight, left, top } = place;
  const image = new ImageData(stageWidth, stageHeight);
  const out = new Uint32Array(image.data.buffer);
  out.fill(pixelOf(0, 0, 0));
  const { width, numbers } = title;
  const colours = egaColours.map((colour, n) =>
    view.highlight < 0 || view.highlight === n ? colour : dimmed(colour));
  const x0 = Math.max(0, left), x1 = Math.min(stageWidth, left + drawnWidth);
  const y0 = Math.max(0, top), y1 = Math.min(stageHeight, top + drawnHeight);
  // The first title column and row under each device column and row, and (scaled down) the end.
  const columnOf = (x) => Math.floor(((x - left) * q) / p);
  const rowOf = (y) => Math.floor((5 * (y - top) * q) / (6 * p));
  if (q === 1 || p >= q) {
    const table = view.highlight < 0 ? shown : shown.map((c, n) => (n === view.highlight ? c : shownDimmed[n]));
    const columns = new Int32Array(x1 - x0);
    for (let x = x0; x < x1; ++x) columns[x - x0] = columnOf(x);
    for (let y = y0; y < y1; ++y) {
      const row = rowOf(y) * width;
      let at = y * stageWidth + x0;
      for (let i = 0; i < columns.length; ++i) out[at++] = table[numbers[row + columns[i]]];
    }
  } else {
    for (let y = y0; y < y1; ++y) {
      const rowStart = rowOf(y), rowEnd = Math.max(rowStart + 1, Math.min(title.height, rowOf(y + 1)));
      for (let x = x0; x < x1; ++x) {
        const columnStart = columnOf(x), columnEnd = Math.max(columnStart + 1, Math.min(width, columnOf(x + 1)));
        let red = 0, green = 0, blue = 0;
        for (let r = rowStart; r < rowEnd; ++r) {
          const base = r * width;
          for (let c = columnStart; c < columnEnd; ++c) {
            const colour = colours[numbers[base + c]];
            red += colour[0];
            green += colour[1];
            blue += colour[2];
          }
        }
        const count = (rowEnd - rowStart) * (columnEnd - columnStart);
        out[y * stageWidth + x] = pixelOf(Math.round(red / count), Math.round(green / count), Math.round(blue / count));
      }
    }
  }
  return image;
}

// How many of `scaled` pixels fill cuts before the `kept` it keeps, for a focus in tenths of a
// percent: titlekit's own rule (fill_cut in src/picture/screen_fit.cpp), the focus as near the
// middle of what is kept as the edges allow, halves towards the start.
function fillCut(scaled, kept, focusTenths) {
  const most = scaled - kept;
  if (most <= 0) return 0;
  const twice = 2 * focusTenths * scaled - 1000 * kept - 1000;
  if (twice <= 0) return 0;
  return Math.min(most, Math.floor((twice + 1999) / 2000));
}

// Where a picture of width x height lies in the title's pixels as fix fits it to the screen under
// `size` (its shape kept, bars or cuts as titlekit makes them): its scaled size and its top left
// corner, and `cuts` when fill cuts it. `blocks`: it is a 320 x 200 picture enlarged by whole
// blocks, which every shape takes back as it was.
function screenPlace(width, height, size, focusTenths, blocks) {
  if (size === 'keep' || (width === 320 && height === 200)) return { left: 0, top: 0, width, height, cuts: false };
  if (blocks || size === 'stretch') return { left: 0, top: 0, width: 320, height: 200, cuts: false };
  const rounded = (a, b) => Math.floor((2 * a + b) / (2 * b));
  const wide = 3 * width >= 4 * height;
  const columnsFor200Rows = Math.max(1, rounded(240 * width, height));
  const rowsFor320Columns = Math.max(1, rounded(800 * height, 3 * width));
  const fit = size === 'fit';
  const scaledWidth = wide === fit ? 320 : columnsFor200Rows;
  const scaledHeight = wide === fit ? rowsFor320Columns : 200;
  if (fit) {
    return { left: Math.floor((320 - scaledWidth) / 2), top: Math.floor((200 - scaledHeight) / 2),
             width: scaledWidth, height: scaledHeight, cuts: false };
  }
  return { left: -fillCut(scaledWidth, 320, focusTenths[0]), top: -fillCut(scaledHeight, 200, focusTenths[1]),
           width: scaledWidth, height: scaledHeight, cuts: scaledWidth > 320 || scaledHeight > 200 };
}

// Where the picture lies in the title's pixels, so that the compare view puts the two over each
// other.
function beforeRectangle() {
  return screenPlace(original.width, original.height, title.options.size, title.options.focus, original.blocks);
}

function comparable() {
  return !!(title && original && !title.archive && original.number === title.pictureNumber);
}

function render() {
  const canvas = element('preview');
  if (canvas.width !== stageWidth || canvas.height !== stageHeight) {
    canvas.width = stageWidth;
    canvas.height = stageHeight;
  }
  const context = canvas.getContext('2d');
  const stage = element('stage');
  stage.dataset.pan = 'no';
  if (!title || stageWidth === 0 || stageHeight === 0) {
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    delete canvas.dataset.scale;
    element('note').hidden = true;
    describeTitle();
    return;
  }
  const place = titlePlace();
  const key = [title.number, place.p, place.q, place.left, place.top, view.highlight, stageWidth, stageHeight].join();
  if (!layer || layer.key !== key) layer = { key, image: drawTitleLayer(place) };
  context.putImageData(layer.image, 0, 0);
  const { p, q, left, top, drawnWidth, drawnHeight } = place;
  // A grid between the title's pixels, from 4 times up, once they are large enough to show it.
  if (view.zoom >= 4 && p >= 3 * q) {
    context.fillStyle = 'rgba(128, 128, 128, 0.55)';
    // Each line on the first device column (row) of a title column (row); the first in view is
    // at most one before the stage's edge.
    for (let c = Math.max(0, Math.floor((-left * q) / p)); ; ++c) {
      const x = left + Math.ceil((c * p) / q);
      if (x >= Math.min(stageWidth, left + drawnWidth)) break;
      if (x >= 0) context.fillRect(x, Math.max(0, top), 1, Math.min(drawnHeight, stageHeight));
    }
    for (let r = Math.max(0, Math.floor((-top * 5 * q) / (6 * p))); ; ++r) {
      const y = top + Math.ceil((6 * r * p) / (5 * q));
      if (y >= Math.min(stageHeight, top + drawnHeight)) break;
      if (y >= 0) context.fillRect(Math.max(0, left), y, Math.min(drawnWidth, stageWidth), 1);
    }
  }
  // Your picture on the left of the divider, over the same part of the screen.
  if (view.compare > 0 && comparable()) {
    const divider = left + Math.round((drawnWidth * view.compare) / 100);
    const rectangle = beforeRectangle();
    context.save();
    context.beginPath();
    context.rect(0, 0, Math.max(0, divider), stageHeight);
    context.clip();
    context.fillStyle = '#000';
    context.fillRect(left, top, drawnWidth, drawnHeight);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(original.bitmap, left + (rectangle.left * p) / q, top + (6 * rectangle.top * p) / (5 * q),
                      (rectangle.width * p) / q, (6 * rectangle.height * p) / (5 * q));
    context.restore();
    context.fillStyle = '#fff';
    context.fillRect(divider - 1, Math.max(0, top), 2, Math.min(drawnHeight, stageHeight));
  }
  canvas.dataset.scale = p + '/' + q;
  canvas.dataset.left = String(left);
  canvas.dataset.top = String(top);
  if (drawnWidth > stageWidth || drawnHeight > stageHeight) stage.dataset.pan = 'yes';
  const note = element('note');
  note.hidden = q === 1;
  if (q > 1) {
    note.textContent = title.width + ' x ' + title.height + ', shown at ' + (p === 1 ? '1/' + q : p + '/' + q) +
                       ' of its size: zoom in to see its pixels.';
  }
  describeTitle();
}

function describeTitle() {
  const canvas = element('preview');
  if (!title) {
    canvas.setAttribute('aria-label', titleAbsence);
    return;
  }
  if (document.body.dataset.title === 'stale') {
    canvas.setAttribute('aria-label', 'The title from ' + title.name + ', dimmed while the page makes the new one.');
    return;
  }
  const total = title.width * title.height;
  const most = [...title.counts.keys()].filter((n) => title.counts[n] > 0)
    .sort((a, b) => title.counts[b] - title.counts[a]).slice(0, 3)
    .map((n) => colourName(n) + ' (' + percent(title.counts[n], total) + ')');
  const list = most.length > 1 ? most.slice(0, -1).join(', ') + ' and ' + most[most.length - 1] : most[0];
  let words = 'The title made from ' + title.name + ', as the game\'s 4:3 screen shows it: ' + title.width +
              ' x ' + title.height + ' pixels, mostly ' + list + '.';
  if (view.highlight >= 0) words += ' Only its ' + colourName(view.highlight) + ' pixels are shown bright.';
  if (view.compare > 0 && comparable()) words += ' The left ' + view.compare + ' % shows your picture, to compare.';
  if (view.zoom > 1) words += ' Zoomed in ' + view.zoom + ' times.';
  canvas.setAttribute('aria-label', words);
}

// --- Your picture -------------------------------------------------------------------------------

// The most pixels of the picture the page keeps decoded for the compare view and the thumbnail.
const keptPixels = 4 << 20;

function forgetOriginal() {
  if (original) original.bitmap.close();
  original = null;
}

async function readOriginal(number, bytes) {
  let bitmap = null;
  try {
    bitmap = await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const { width, height } = bitmap;
    const blocks = wholeBlocks(bitmap);
    if (width * height > keptPixels) {
      const shrink = Math.sqrt(keptPixels / (width * height));
      const smaller = await createImageBitmap(bitmap, {
        resizeWidth: Math.max(1, Math.round(width * shrink)),
        resizeHeight: Math.max(1, Math.round(height * shrink)), resizeQuality: 'high' });
      bitmap.close();
      bitmap = smaller;
    }
    bitmap.trueWidth = width;
    bitmap.trueHeight = height;
    bitmap.blocks = blocks;
  } catch {
    // A format the browser does not show (PCX, LBM, the game's archive): only its title shows.
    if (bitmap) bitmap.close();
    bitmap = null;
  }
  if (number !== pictureChoice) {
    if (bitmap) bitmap.close();
    dropped();
    return;
  }
  forgetOriginal();
  if (bitmap) original = { bitmap, width: bitmap.trueWidth, height: bitmap.trueHeight, blocks: bitmap.blocks, number };
  picture.decoding = false;
  describeOriginal();
  paintOriginal();
  showFocus();
  showCompare();
  render();
}

// Whether the picture is a 320 x 200 picture enlarged, every k x k block one colour, as titlekit
// tells one (is_block_enlargement): it then takes it back whole in every shape, and fill cuts
// nothing.
function wholeBlocks(bitmap) {
  const { width, height } = bitmap;
  const k = width / 320;
  if (!Number.isInteger(k) || k < 2 || height !== 200 * k) return false;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  const pixels = new Uint32Array(context.getImageData(0, 0, width, height).data.buffer);
  for (let y = 0; y < height; ++y) {
    const first = (y - (y % k)) * width;
    for (let x = 0; x < width; ++x) {
      if (pixels[y * width + x] !== pixels[first + x - (x % k)]) return false;
    }
  }
  return true;
}

function describeOriginal() {
  const canvas = element('original');
  if (!picture) {
    canvas.setAttribute('aria-label', 'No picture chosen yet.');
  } else if (picture.decoding) {
    canvas.setAttribute('aria-label', 'Your picture, ' + picture.name + '.');
  } else if (original && original.number === picture.number) {
    canvas.setAttribute('aria-label', 'Your picture, ' + picture.name + ': ' + original.width + ' x ' +
                        original.height + ' pixels.');
  } else {
    canvas.setAttribute('aria-label', 'Your picture, ' + picture.name + ', which the browser cannot ' +
                        'show itself; its title is beside it.');
  }
}

function paintOriginal() {
  const canvas = element('original');
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(box.width * ratio));
  canvas.height = Math.max(1, Math.round(box.height * ratio));
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (!original || !picture || original.number !== picture.number) return;
  const fit = Math.min(canvas.width / original.width, canvas.height / original.height);
  const width = original.width * fit, height = original.height * fit;
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'high';
  context.drawImage(original.bitmap, (canvas.width - width) / 2, (canvas.height - height) / 2, width, height);
}

// --- The focus ---------------------------------------------------------------------------------
// Under Fill, a frame over your picture shows the part that fills the screen; dragged, clicked
// beside, or moved with the arrow keys, it sets the focus titlekit keeps in the middle. Fill cuts
// the picture across or down, never both, so the frame moves along that side only.

const tenthsText = (tenths) => (tenths % 10 === 0 ? String(tenths / 10) : (tenths / 10).toFixed(1));

// The frame for the picture on show under Fill, or null where there is none to move: the side
// it moves along (0 across, 1 down), the picture scaled along it, the part kept, where it is cut,
// and the focus's range there (the frame's middle at the one edge and at the other).
function focusFrame() {
  if (element('size').value !== 'fill' || !picture || !original || original.number !== picture.number) return null;
  const place = screenPlace(original.width, original.height, 'fill', focusPoint, original.blocks);
  if (!place.cuts) return null;
  const axis = place.width > 320 ? 0 : 1;
  const scaled = axis === 0 ? place.width : place.height;
  const kept = axis === 0 ? 320 : 200;
  const lowest = Math.ceil((500 * kept) / scaled);
  return { axis, scaled, kept, cut: fillCut(scaled, kept, focusPoint[axis]), lowest, highest: 1000 - lowest };
}

// Where the picture is drawn in its box, in fractions of the box: as paintOriginal draws it.
function drawnPicture() {
  const box = element('original-box').getBoundingClientRect();
  const scale = Math.min(box.width / original.width, box.height / original.height);
  const width = (original.width * scale) / box.width, height = (original.height * scale) / box.height;
  return { box, left: (1 - width) / 2, top: (1 - height) / 2, width, height };
}

function showFocus() {
  const frame = focusFrame();
  const marker = element('focus');
  const box = element('original-box');
  const fill = element('size').value === 'fill';
  let hint;
  if (!fill) hint = 'Under \u201cFill the screen\u201d, a frame here chooses the part that fills it.';
  else if (!picture) hint = 'Choose a picture, then drag its frame to choose the part that fills the screen.';
  // While the browser decodes a new picture, the words stay as they were, so nothing moves.
  else if (picture.decoding) hint = element('focus-hint').textContent;
  else if (!original || original.number !== picture.number) {
    const centred = focusPoint.every((tenths, axis) => tenths === defaults.focus[axis]);
    hint = 'The browser cannot show this picture, so its frame cannot be drawn: ' + (centred
      ? 'its middle fills the screen.'
      : 'the part chosen last fills the screen (\u201cReset the options\u201d centres it).');
  } else if (!frame) hint = 'All of this picture fills the screen: there is no part to choose.';
  else hint = 'Drag the frame, or use the arrow keys on it, to choose the part that fills the screen.';
  element('focus-hint').textContent = hint;
  marker.hidden = !frame;
  box.dataset.focus = frame ? 'yes' : 'no';
  // What the frame shows and what the page sends, for scripts and tests.
  marker.dataset.focus = tenthsText(focusPoint[0]) + ',' + tenthsText(focusPoint[1]);
  if (!frame) {
    delete marker.dataset.cut;
    return;
  }
  const { axis, scaled, kept, cut } = frame;
  marker.dataset.cut = String(cut);
  const drawn = drawnPicture();
  const start = cut / scaled, size = kept / scaled;
  const [left, top, width, height] = axis === 0
    ? [drawn.left + start * drawn.width, drawn.top, size * drawn.width, drawn.height]
    : [drawn.left, drawn.top + start * drawn.height, drawn.width, size * drawn.height];
  Object.assign(marker.style, { left: 100 * left + '%', top: 100 * top + '%', width: 100 * width + '%',
                                height: 100 * height + '%' });
  const value = focusPoint[axis];
  marker.setAttribute('aria-orientation', axis === 0 ? 'horizontal' : 'vertical');
  marker.setAttribute('aria-valuemin', tenthsText(frame.lowest));
  marker.setAttribute('aria-valuemax', tenthsText(frame.highest));
  marker.setAttribute('aria-valuenow', tenthsText(Math.min(Math.max(value, frame.lowest), frame.highest)));
  const edge = cut === 0 ? (axis === 0 ? ', at the left edge' : ', at the top')
    : cut === scaled - kept ? (axis === 0 ? ', at the right edge' : ', at the bottom') : '';
  marker.setAttribute('aria-valuetext', 'Centred ' + tenthsText(value) + (axis === 0 ? ' % across' : ' % down') +
                      ' the picture' + edge);
}

// The focus along the frame's side, kept to where the frame can go; a new job when it moved.
function moveFocus(frame, tenths, start) {
  const moved = Math.min(Math.max(Math.round(tenths), frame.lowest), frame.highest);
  if (moved === focusPoint[frame.axis]) return;
  focusPoint[frame.axis] = moved;
  showFocus();
  if (start) optionChanged();
}

function watchFocus() {
  const marker = element('focus');
  const box = element('original-box');
  marker.addEventListener('keydown', (event) => {
    const frame = focusFrame();
    if (!frame) return;
    const step = event.shiftKey ? 100 : 10;
    // Along the frame's side, the way the frame moves on the screen.
    const forward = frame.axis === 0 ? ['ArrowRight', 'ArrowUp'] : ['ArrowDown'];
    const back = frame.axis === 0 ? ['ArrowLeft', 'ArrowDown'] : ['ArrowUp'];
    const now = Math.min(Math.max(focusPoint[frame.axis], frame.lowest), frame.highest);
    let to = null;
    if (forward.includes(event.key)) to = now + step;
    else if (back.includes(event.key)) to = now - step;
    else if (event.key === 'PageDown') to = now + 100;
    else if (event.key === 'PageUp') to = now - 100;
    else if (event.key === 'Home') to = frame.lowest;
    else if (event.key === 'End') to = frame.highest;
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') to = now;
    if (to === null) return;
    event.preventDefault();
    moveFocus(frame, to, true);
  });
  // A press on the frame takes hold of it; one beside it brings the frame there first. The job
  // starts when the frame is let go.
  let held = null;
  box.addEventListener('pointerdown', (event) => {
    const frame = focusFrame();
    if (!frame || event.button !== 0) return;
    event.preventDefault();
    marker.focus({ preventScroll: true });
    const drawn = drawnPicture();
    const along = (e) => (frame.axis === 0
      ? ((e.clientX - drawn.box.left) / drawn.box.width - drawn.left) / drawn.width
      : ((e.clientY - drawn.box.top) / drawn.box.height - drawn.top) / drawn.height);
    const middle = (frame.cut + frame.kept / 2) / frame.scaled;
    const grip = event.target === marker ? along(event) - middle : 0;
    held = { frame, along, grip, from: focusPoint[frame.axis], pointer: event.pointerId };
    box.setPointerCapture(event.pointerId);
    moveFocus(frame, 1000 * (along(event) - grip), false);
  });
  box.addEventListener('pointermove', (event) => {
    if (!held || event.pointerId !== held.pointer) return;
    moveFocus(held.frame, 1000 * (held.along(event) - held.grip), false);
  });
  const letGo = (event) => {
    if (!held || event.pointerId !== held.pointer) return;
    const moved = focusPoint[held.frame.axis] !== held.from;
    held = null;
    if (moved) {
      // The frame was shown moving; the job and the settings follow once.
      showFocus();
      optionChanged();
    }
  };
  box.addEventListener('pointerup', letGo);
  box.addEventListener('pointercancel', letGo);
}

// --- The tools ---------------------------------------------------------------------------------

function showCompare() {
  const slider = element('compare');
  slider.disabled = !comparable();
  const words = view.compare === 0 ? 'The title only'
    : 'Your picture on the left ' + view.compare + ' %, the title on the right';
  slider.setAttribute('aria-valuetext', words);
}

function showZoom() {
  element('zoom-value').textContent = view.zoom + 'x';
}

function buildPalette() {
  const palette = element('palette');
  for (let n = 0; n < 16; ++n) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.colour = String(n);
    button.setAttribute('aria-pressed', 'false');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = 'rgb(' + egaColours[n].slice(0, 3).join(',') + ')';
    const count = document.createElement('span');
    count.className = 'count';
    button.append(swatch, count);
    button.addEventListener('click', () => {
      view.highlight = view.highlight === n ? -1 : n;
      showPalette();
      render();
    });
    palette.append(button);
  }
}

function showPalette() {
  const total = title ? title.width * title.height : 0;
  for (const button of element('palette').children) {
    const n = Number(button.dataset.colour);
    const count = title ? title.counts[n] : 0;
    button.disabled = count === 0;
    button.setAttribute('aria-pressed', String(view.highlight === n));
    // No space before the sign here: a button is narrow.
    button.querySelector('.count').textContent = title ? percent(count, total).replace(' ', '') : '-';
    button.setAttribute('aria-label', colourName(n) + ': ' + (title ? count.toLocaleString('en-GB') +
                        ' pixels, ' + percent(count, total) : 'no title yet'));
  }
}

function pan(dx, dy) {
  if (!title) return;
  const place = titlePlace();
  view.centreX += dx / place.drawnWidth;
  view.centreY += dy / place.drawnHeight;
  render();
}

function setZoom(zoom) {
  view.zoom = Math.min(8, Math.max(1, zoom));
  element('zoom').value = view.zoom;
  showZoom();
  saveSettings();
  render();
}

function watchStage() {
  const stage = element('stage');
  const resized = (width, height) => {
    if (width === stageWidth && height === stageHeight) return;
    stageWidth = width;
    stageHeight = height;
    render();
    paintOriginal();
  };
  const observer = new ResizeObserver((entries) => {
    const entry = entries[0];
    const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (device) {
      resized(device.inlineSize, device.blockSize);
    } else {
      const ratio = window.devicePixelRatio || 1;
      resized(Math.round(entry.contentRect.width * ratio), Math.round(entry.contentRect.height * ratio));
    }
  });
  try {
    observer.observe(stage, { box: 'device-pixel-content-box' });
  } catch {
    observer.observe(stage);
  }
  let dragging = null;
  stage.addEventListener('pointerdown', (event) => {
    if (stage.dataset.pan !== 'yes') return;
    dragging = { x: event.clientX, y: event.clientY };
    stage.setPointerCapture(event.pointerId);
  });
  stage.addEventListener('pointermove', (event) => {
    if (!dragging) return;
    const ratio = window.devicePixelRatio || 1;
    pan(-(event.clientX - dragging.x) * ratio, -(event.clientY - dragging.y) * ratio);
    dragging = { x: event.clientX, y: event.clientY };
  });
  const stop = () => { dragging = null; };
  stage.addEventListener('pointerup', stop);
  stage.addEventListener('pointercancel', stop);
  stage.addEventListener('keydown', (event) => {
    const step = Math.round(Math.min(stageWidth, stageHeight) / 8);
    const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (moves[event.key] && stage.dataset.pan === 'yes') {
      event.preventDefault();
      pan(...moves[event.key]);
    } else if (event.key === '+' || event.key === '=') {
      event.preventDefault();
      setZoom(view.zoom + 1);
    } else if (event.key === '-') {
      event.preventDefault();
      setZoom(view.zoom - 1);
    }
  });
}

function watchFullscreen() {
  const button = element('fullscreen');
  const viewer = element('viewer');
  if (!document.fullscreenEnabled) {
    button.disabled = true;
    button.title = 'This browser does not show the page full screen here';
    return;
  }
  button.addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await viewer.requestFullscreen();
    } catch {
      // Refused by the browser: the view stays as it is.
    }
  });
  document.addEventListener('fullscreenchange', () => {
    button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
}

// --- Dropping and pasting --------------------------------------------------------------------------

const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');

function watchDropsAndPastes() {
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      document.body.classList.add('dragging');
    });
  }
  document.addEventListener('dragleave', (event) => {
    // Left the window, not only one of the page's parts.
    if (!event.relatedTarget) document.body.classList.remove('dragging');
  });
  document.addEventListener('drop', (event) => {
    document.body.classList.remove('dragging');
    if (!carriesFiles(event)) return;
    event.preventDefault();
    choose(event.dataTransfer.files[0]);
  });
  document.addEventListener('paste', (event) => {
    const files = event.clipboardData ? [...event.clipboardData.files] : [];
    if (files.length === 0) return;
    event.preventDefault();
    choose(files[0]);
  });
}

// --- Start ---------------------------------------------------------------------------------------

buildPalette();
showPalette();
showKeptDefaults();
loadSettings();
watchStage();
watchFocus();
watchFullscreen();
watchDropsAndPastes();
startWorkers();
element('picture').addEventListener('change', (event) => choose(event.target.files[0]));
for (const id of ['dither', 'strength', 'size', 'keep-numbers', ...adjustmentIds]) {
  element(id).addEventListener('change', optionChanged);
}
element('strength').addEventListener('input', showStrength);
for (const id of adjustmentIds) element(id).addEventListener('input', showAdjustments);
element('reset').addEventListener('click', () => {
  try {
    localStorage.removeItem(settingsKey);
  } catch {
    // Nothing kept to forget.
  }
  const before = JSON.stringify(options());
  applySettings({});
  view.compare = 0;
  element('compare').value = 0;
  view.highlight = -1;
  showPalette();
  showCompare();
  render();
  if (JSON.stringify(options()) !== before) {
    const number = nextChoice();
    if (picture && pictureChoice === picture.number) run(number);
  }
});
element('compare').addEventListener('input', () => {
  view.compare = Number(element('compare').value);
  showCompare();
  render();
});
element('zoom').addEventListener('input', () => setZoom(Number(element('zoom').value)));
window.addEventListener('resize', paintOriginal);
