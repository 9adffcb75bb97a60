// The page: options in, the workers do the work, pictures and downloads out. The page itself
// never blocks: every job runs in workers, and a newer job replaces one still running.
'use strict';

const element = (id) => document.getElementById(id);
const controls = ['dither', 'strength', 'size', 'keep-numbers'].map(element);
const downloads = {
  archive: element('download-archive'),
  bitmap: element('download-bitmap'),
  preview: element('download-preview'),
};
const defaultStrength = 80;

let jobCount = 0;
let pictureBytes = null;
let pictureName = '';
const links = [];

// Two workers for each job: the maker makes the title and its screen, the reporter runs check and writes
// the preview's PNG. A worker loads its module (the programs, compiled) before it can start, which
// takes longer than many a job, and its code runs faster once it has run a while: a job replaces
// only a worker still busy with the last one, from a spare kept loaded and waiting.
const roles = {
  maker: { worker: null, busy: false },
  reporter: { worker: null, busy: false },
};
let spare = null;
// What the current job has had back: the maker's answer, check's words, the preview's PNG.
let job = {};

function makeWorker() {
  const source = element('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const made = new Worker(url);
  URL.revokeObjectURL(url);
  made.onmessage = (event) => {
    const role = Object.values(roles).find((r) => r.worker === made);
    if (role) answer(role, event.data);
  };
  made.onerror = (event) => {
    event.preventDefault();
    made.terminate();
    if (made === spare) spare = null;
    const role = Object.values(roles).find((r) => r.worker === made);
    if (!role) return;
    role.worker = null;
    finish('refused', 'Something went wrong inside the page: ' + (event.message || 'the worker stopped'));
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

function options() {
  return {
    dither: element('dither').value,
    strength: Number(element('strength').value),
    size: element('size').value,
    keepNumbers: element('keep-numbers').checked,
    defaultStrength,
  };
}

function setState(state, words) {
  document.body.dataset.state = state;
  element('status').textContent = words;
}

function clearDownloads() {
  for (const url of links.splice(0)) URL.revokeObjectURL(url);
  for (const link of Object.values(downloads)) {
    link.removeAttribute('href');
    link.setAttribute('aria-disabled', 'true');
  }
}

function offer(link, bytes, type) {
  if (!bytes) return;
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  links.push(url);
  link.href = url;
  link.removeAttribute('aria-disabled');
}

async function draw(canvas, bytes) {
  const image = await createImageBitmap(new Blob([bytes]), {
    colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.imageSmoothingEnabled = false;
  context.drawImage(image, 0, 0);
  image.close();
}

async function drawOriginal() {
  const canvas = element('original');
  try {
    await draw(canvas, pictureBytes);
  } catch {
    // A format the browser does not show (PCX, LBM, the game's archive): the preview shows it.
    canvas.width = 320;
    canvas.height = 240;
    canvas.getContext('2d').clearRect(0, 0, 320, 240);
  }
}

function finish(state, report) {
  roles.maker.busy = roles.reporter.busy = false;
  element('progress').hidden = true;
  element('report').textContent = report;
  setState(state, state === 'ready' ? 'Done: ' + pictureName + ' is ready for the game.'
                                    : 'titlekit could not use ' + pictureName + '.');
}

function showScreen(screen) {
  const canvas = element('preview');
  canvas.width = screen.width;
  canvas.height = screen.height;
  canvas.getContext('2d').putImageData(new ImageData(screen.pixels, screen.width, screen.height), 0, 0);
}

// The report as titlekit check and fix print it, once both have answered.
function settleIfAnswered() {
  if (!job.made || job.checked === undefined) return;
  const report = job.made.report + job.checked + '\n' + job.made.said;
  if (job.made.type === 'refused') {
    finish('refused', report);
  } else if (job.png !== undefined && document.body.dataset.state === 'working') {
    finish('ready', report);
  }
}

async function answer(role, message) {
  if (message.type === 'failed') {
    // Something escaped the programs (an abort leaves the module unusable): a fresh worker for
    // the next job.
    role.worker.terminate();
    role.worker = null;
    if (message.id === jobCount) finish('refused', message.said);
    return;
  }
  if (message.id !== jobCount) return;
  if (message.type === 'progress') {
    element('progress').value = message.percent;
    element('status').textContent = message.stage + '...';
    return;
  }
  if (message.type === 'refused') {
    role.busy = false;
    job.made = message;
    // No PNG is to come: the reporter is done once check has answered.
    if (job.checked !== undefined) roles.reporter.busy = false;
  } else if (message.type === 'made') {
    role.busy = false;
    job.made = message;
    const { files, screen } = message;
    offer(downloads.archive, files.archive, 'application/octet-stream');
    offer(downloads.bitmap, files.bitmap, 'image/bmp');
    element('report').textContent = message.report + message.said;
    if (screen) {
      showScreen(screen);
      // The preview on the screen, with the downloads; its PNG and check's report are to come.
      document.body.dataset.preview = String(message.id);
    }
    if (files.bitmap && roles.reporter.worker) {
      const bitmap = files.bitmap.slice().buffer;
      roles.reporter.worker.postMessage({ task: 'preview', id: message.id, bitmap }, [bitmap]);
    } else {
      job.png = null;
    }
  } else if (message.type === 'checked') {
    job.checked = message.said;
    if (job.made && job.made.type === 'refused') role.busy = false;
  } else if (message.type === 'preview') {
    role.busy = false;
    job.png = message.png;
    offer(downloads.preview, message.png, 'image/png');
    if (message.png && document.body.dataset.preview !== String(message.id)) {
      // A screen too large to hand over whole: drawn from its PNG.
      try {
        await draw(element('preview'), message.png);
      } catch (failure) {
        finish('refused', element('report').textContent + '\nThe preview could not be shown: ' + failure);
        return;
      }
    }
    if (message.id === jobCount) document.body.dataset.preview = String(message.id);
  }
  if (message.id === jobCount) settleIfAnswered();
}

function run() {
  if (!pictureBytes) return;
  // A worker still busy is on options or a picture that are gone: it is replaced.
  const maker = freeWorker(roles.maker);
  const reporter = freeWorker(roles.reporter);
  if (!spare) spare = makeWorker();
  jobCount += 1;
  job = {};
  // Scripts and tests tell the answer to this job from the one before by its number.
  document.body.dataset.job = String(jobCount);
  clearDownloads();
  element('progress').hidden = false;
  element('progress').value = 0;
  setState('working', 'Working on ' + pictureName + '...');
  const forMaker = pictureBytes.slice().buffer;
  maker.postMessage({ task: 'make', id: jobCount, name: pictureName, bytes: forMaker, options: options() },
                    [forMaker]);
  const forReporter = pictureBytes.slice().buffer;
  reporter.postMessage({ task: 'report', id: jobCount, name: pictureName, bytes: forReporter },
                       [forReporter]);
}

async function choose(file) {
  if (!file) return;
  pictureName = file.name;
  // The answer to anything before this picture no longer counts.
  jobCount += 1;
  document.body.dataset.job = String(jobCount);
  setState('working', 'Reading ' + file.name + '...');
  try {
    pictureBytes = new Uint8Array(await file.arrayBuffer());
  } catch (failure) {
    pictureBytes = null;
    clearDownloads();
    element('report').textContent = 'The file could not be read: ' + failure;
    setState('refused', 'titlekit could not read ' + file.name + '.');
    return;
  }
  // The job first: the worker starts on it while the page draws the original.
  run();
  await drawOriginal();
}

function showStrength() {
  element('strength-value').textContent = element('strength').value + ' %';
  element('strength').disabled = element('dither').value === 'none' ||
                                 element('dither').value === 'pattern';
}

// Loaded before the first picture is chosen.
roles.maker.worker = makeWorker();
roles.reporter.worker = makeWorker();
spare = makeWorker();
element('strength').value = defaultStrength;
showStrength();
element('picture').addEventListener('change', (event) => choose(event.target.files[0]));
for (const control of controls) {
  control.addEventListener('change', () => {
    showStrength();
    run();
  });
}
element('strength').addEventListener('input', showStrength);
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  choose(event.dataTransfer.files[0]);
});
