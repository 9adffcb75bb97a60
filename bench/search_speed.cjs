// The page's module (what its worker runs) against the native titlekit on one 320 x 200 BMP:
// `titlekit fix` with each dither mode, the median of 7 runs each, in this Node (one core):
//   node bench/search_speed.cjs build-web/titlekit_module.js build/titlekit PICTURE.bmp
// The native times are whole processes (start, read, dither, write); the module's, one call in
// a loaded module, its files in memory.
'use strict';

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [modulePath, titlekit, picture] = process.argv.slice(2).map((p) => path.resolve(p));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const modes = ['none', 'diffusion', 'pattern', 'search', 'auto'];

async function main() {
  const createModule = require(modulePath);
  const module = await createModule();
  module.FS.mkdir('/work');
  module.FS.writeFile('/work/in.bmp', fs.readFileSync(picture));
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'search-speed-'));
  for (const mode of modes) {
    const arguments_ = ['fix', '--force', '--dither', mode, 'in.bmp', 'OUT.BMP'].join('\n');
    const page = [];
    for (let run = 0; run < 7; ++run) {
      const start = process.hrtime.bigint();
      const status = module.ccall('web_run_titlekit', 'number', ['string', 'string'],
                                  ['/work', arguments_]);
      page.push(Number(process.hrtime.bigint() - start) / 1e6);
      if (status !== 0) throw new Error('the module said ' + status + ' for ' + mode);
    }
    const native = [];
    for (let run = 0; run < 7; ++run) {
      const start = process.hrtime.bigint();
      const result = spawnSync('taskset', ['-c', '0', titlekit, 'fix', '--force', '--dither', mode,
                                           picture, path.join(scratch, 'OUT.BMP')]);
      native.push(Number(process.hrtime.bigint() - start) / 1e6);
      if (result.status !== 0) throw new Error('titlekit said ' + result.status + ' for ' + mode);
    }
    const same = Buffer.compare(Buffer.from(module.FS.readFile('/work/OUT.BMP')),
                                fs.readFileSync(path.join(scratch, 'OUT.BMP'))) === 0;
    console.log(`${mode.padEnd(10)} module ${median(page).toFixed(0).padStart(5)} ms   native ` +
                `${median(native).toFixed(0).padStart(5)} ms   ${same ? 'same bytes' : 'DIFFERENT'}`);
  }
  fs.rmSync(scratch, { recursive: true });
}

main().catch((error) => { console.error(error); process.exit(1); });
