// See bench/web-page: the page's toolkit against the native commands, on the
// same demo folder. Export: the 4,600 PNG files, from the button to the zip
// made, against `mok2dump export` writing them to disk. Import: one picture,
// and 460, that each change one pixel, from Apply to the changed files in
// the page's game folder and the viewer, against `mok2dump import` of the
// same files; each run brings back the other of two sets, so every one
// changes its sprites, as bench/import-vs-export does natively.
//   node web_toolkit_bench.mjs SITE_DIR BIN_DIR RUNS
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { servePage } from '../tests/web/page_session.mjs';
import { signalChild } from '../tests/support/signal_child.mjs';

const [siteDir, bin, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const exportGoalRatio = 4;
const importGoalRatio = 1.5;
const importCounts = [1, 460];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mok2-web-bench-'));
const mok2dump = (...args) => execFileSync(path.join(bin, 'mok2dump'), args, { stdio: ['ignore', 'ignore', 'pipe'] });
const timedMs = (act) => { const start = process.hrtime.bigint(); act(); return Number(process.hrtime.bigint() - start) / 1e6; };

// ---- The pictures: the native export, and each with its first pixel changed ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function withFirstPixelChanged(png) {
  const parts = [png.subarray(0, 8)];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.subarray(at + 4, at + 8);
    let data = png.subarray(at + 8, at + 8 + length);
    if (type.toString('latin1') === 'IDAT') {
      const rows = zlib.inflateSync(data);
      rows[1] = (rows[1] & 0x0F) | ((((rows[1] >> 4) + 1) & 0x0F) << 4);   // after the filter byte: pixel 0
      data = zlib.deflateSync(rows);
    }
    const head = Buffer.alloc(8), tail = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    type.copy(head, 4);
    tail.writeUInt32BE(crc32(Buffer.concat([type, data])));
    parts.push(head, data, tail);
    at += 12 + length;
  }
  return Buffer.concat(parts);
}

execFileSync(path.join(bin, 'mok2demo'), [path.join(work, 'game')], { stdio: 'ignore' });
mok2dump('export', '-C', path.join(work, 'game'), '-o', path.join(work, 'plain'), '--palette', '3');
fs.mkdirSync(path.join(work, 'edited'));
const pictureNames = fs.readdirSync(path.join(work, 'plain')).sort();
for (const name of pictureNames) {
  fs.writeFileSync(path.join(work, 'edited', name), withFirstPixelChanged(fs.readFileSync(path.join(work, 'plain', name))));
}
const sets = ['edited', 'plain'];

// ---- Natively ------------------------------------------------------------

const nativeGame = path.join(work, 'native-game');
fs.cpSync(path.join(work, 'game'), nativeGame, { recursive: true });
const nativeExport = () => {
  fs.rmSync(path.join(work, 'out'), { recursive: true, force: true });
  return timedMs(() => mok2dump('export', '-C', nativeGame, '-o', path.join(work, 'out')));
};
const nativeImport = (set, count) => timedMs(() =>
  mok2dump('import', '-C', nativeGame, ...pictureNames.slice(0, count).map((name) => path.join(work, set, name))));

// ---- In the page -----------------------------------------------------------

const { server, origin, browser } = await servePage(siteDir);

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 1100 });
  // The zip is made, and the download asked for, but not saved.
  await (await page.createCDPSession()).send('Browser.setDownloadBehavior', { behavior: 'deny' });
  await page.goto(`${origin}/index.html?demo`);
  await page.waitForFunction(() => performance.getEntriesByName('mok2dump-first-screen').length > 0,
    { timeout: 60000, polling: 20 });
  for (const set of sets) {
    const files = pictureNames.map((name) => [name, fs.readFileSync(path.join(work, set, name)).toString('base64')]);
    await page.evaluate((name, named) => {
      window.benchSets = window.benchSets || {};
      window.benchSets[name] = named.map(([file, base64]) =>
        new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], file));
    }, set, files);
  }
  const pageExport = () => page.evaluate(async () => {
    const { exportPictures } = await import('./studio.js');
    const start = performance.now();
    const result = await exportPictures();
    if (result.status !== 0) throw new Error(result.lines.map((line) => line.text).join('\n'));
    return performance.now() - start;
  });
  // The drop shows import's --dry-run report first; the apply is the import.
  const pageImport = (set, count) => page.evaluate(async (name, first) => {
    const { applyEdits, studio, takeEdits } = await import('./studio.js');
    const dropped = performance.now();
    await takeEdits(window.benchSets[name].slice(0, first).map((file) => ({ name: file.name, file })));
    const applied = performance.now();
    await applyEdits();
    if (!studio.last || studio.last.status !== 0) throw new Error('the import failed');
    return { preview: applied - dropped, apply: performance.now() - applied };
  }, set, count);

  // One of each first, as a warm-up; then in turn, page and native.
  await pageExport(); nativeExport();
  for (const count of importCounts) { await pageImport(sets[0], count); nativeImport(sets[0], count); }
  const times = { pageExport: [], nativeExport: [] };
  for (const count of importCounts) Object.assign(times, { [`pagePreview${count}`]: [], [`page${count}`]: [], [`native${count}`]: [] });
  for (let run = 0; run < runs; ++run) {
    times.pageExport.push(await pageExport());
    times.nativeExport.push(nativeExport());
    const set = sets[(run + 1) % 2];
    for (const count of importCounts) {
      const { preview, apply } = await pageImport(set, count);
      times[`pagePreview${count}`].push(preview);
      times[`page${count}`].push(apply);
      times[`native${count}`].push(nativeImport(set, count));
    }
  }
  const say = (what, pageMs, nativeMs, goal) => {
    const ratio = pageMs / nativeMs;
    console.log(`${what} (median of ${runs}): the page ${pageMs.toFixed(1)} ms, native ${nativeMs.toFixed(1)} ms, ` +
                `ratio ${ratio.toFixed(2)} (${ratio <= goal ? 'within' : 'OVER'} the goal of ${goal}x)`);
  };
  say('export of 4,600 PNG files', median(times.pageExport), median(times.nativeExport), exportGoalRatio);
  for (const count of importCounts) {
    const what = count === 1 ? 'import of 1 picture' : `import of ${count} pictures`;
    say(what, median(times[`page${count}`]), median(times[`native${count}`]), importGoalRatio);
    console.log(`  the page's --dry-run report on dropping the ${count}: median ${median(times[`pagePreview${count}`]).toFixed(0)} ms`);
  }
} finally {
  await browser.close();
  signalChild(server);
  fs.rmSync(work, { recursive: true, force: true });
}
