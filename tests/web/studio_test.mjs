// The toolkit on the page, in headless Chromium, against the native commands
// on the same demo folder: each export's zip holds the native command's files
// (PNGs decoding to the same colour numbers and palette), a dropped edit gets
// native import --dry-run's report line for line, applied it shows on the
// canvas as the screen model shows the natively imported folder, and the
// changed game files come home byte for byte as native import wrote them.
//   node studio_test.mjs SITE_DIR WORK_DIR
// WORK_DIR/studio holds what the native toolkit wrote and said (web_test.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  awaitDownload as awaitDownloadIn, dropFiles, expectScreen as expectScreenIn, fail, folderFiles, pollUntil,
  say, settleMs, startSession,
} from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const exportMs = 300000;
const here = path.dirname(new URL(import.meta.url).pathname);
const studioWork = path.join(work, 'studio');
const downloads = path.join(work, 'studio-downloads');
const session = await startSession(siteDir, downloads);
const expectScreen = (page, label, expectedFile) => expectScreenIn(page, label, expectedFile, work);
const awaitDownload = (name, ms) => awaitDownloadIn(downloads, name, ms);
const expected = (name) => path.join(work, 'expected', `${name}.ppm`);

// The zip against the native folder, then out of the way of the next one of its name.
async function expectZip(name, nativeFolder, ...options) {
  const file = await awaitDownload(name, exportMs);
  execFileSync('/usr/bin/python3', [path.join(here, 'zip_holds.py'), file, path.join(studioWork, nativeFolder), ...options],
    { stdio: 'inherit' });
  fs.rmSync(file);
}

const linesOf = (file) => fs.readFileSync(path.join(studioWork, file), 'utf8').split('\n').filter((line) => line !== '');
// The preview of what is dropped (a new one after each drop or choice):
// import --dry-run's lines on each stream as native import's in NAME.out and
// NAME.err, the report showing them, and Apply offered or not.
async function expectPreview(page, label, name, applicable) {
  const preview = await pollUntil(settleMs, () => page.evaluate(async () => (await import('./studio.js')).studio.preview));
  if (!preview) fail(`${label}: no report came: ${await page.$eval('#studio-report', (e) => e.textContent)}`);
  const dryRun = preview.find((result) => result.args.includes('--dry-run'));
  for (const [stream, file] of [['out', `${name}.out`], ['err', `${name}.err`]]) {
    if (JSON.stringify(dryRun[stream]) !== JSON.stringify(linesOf(file))) {
      fail(`${label}: the page's import --dry-run said ${JSON.stringify(dryRun[stream])} on standard ${stream}, ` +
           `native import ${JSON.stringify(linesOf(file))}`);
    }
  }
  const shown = await page.$eval('#studio-report', (element) => element.textContent);
  for (const line of [...linesOf(`${name}.out`), ...linesOf(`${name}.err`)]) {
    if (!shown.includes(line)) fail(`${label}: the report does not show "${line}"`);
  }
  if (await page.$eval('#import-apply', (button) => !button.disabled) !== applicable) {
    fail(`${label}: Apply is ${applicable ? 'not ' : ''}offered`);
  }
  say(`ok: ${label}: the report is native import --dry-run's, line for line; Apply ${applicable ? '' : 'not '}offered`);
}

const setValue = (page, selector, value) => page.$eval(selector, (input, v) => { input.value = v; }, value);

try {
  const page = await session.openPage('?demo');
  await expectScreen(page, 'the first screen', expected('01'));
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Digit2']) {
    await page.keyboard.press(key);
  }
  await expectScreen(page, 'sprite 5 in palette 2', expected('studio-before'));

  await page.select('#export-transparent', '0');
  await setValue(page, '#export-scale', '2');
  await page.click('#export-pictures');
  await expectZip('mok2dump-pictures.zip', 'pictures-png', '--png-as-pictures');
  await page.select('#export-format', 'bmp');
  await page.select('#export-palette', '3');
  await page.select('#export-transparent', '');
  await setValue(page, '#export-scale', '1');
  await page.click('#export-pictures');
  await expectZip('mok2dump-pictures.zip', 'pictures-bmp');
  await page.select('#export-palette', '4');
  await setValue(page, '#export-sprites', '0-39,271');
  await page.click('#export-sheet');
  await expectZip('mok2dump-sheet.zip', 'sheet', '--png-as-pictures');
  await page.select('#export-palette', 'all');
  await page.click('#export-palettes');
  await expectZip('mok2dump-palettes.zip', 'palettes', '--png-as-pictures');

  // A picture in colours of no palette: refused in import's words, nothing to
  // apply; with --match nearest or --by-index chosen, taken as native import takes it.
  await dropFiles(page, folderFiles(path.join(studioWork, 'edits'), ['S006P2.png']), '#edit-drop');
  await expectPreview(page, 'a picture in colours of no palette', 'refused', false);
  await page.select('#import-match', 'nearest');
  await expectPreview(page, 'the same with --match nearest', 'nearest', true);
  // Its colour numbers as they are, as of a picture exported before its palette changed.
  await page.select('#import-match', 'by-index');
  await expectPreview(page, 'the same with --by-index', 'by-index', true);
  await page.select('#import-match', 'exact');
  await expectPreview(page, 'the same with --match exact again', 'refused', false);

  // A sheet with its atlas, both dropped.
  await dropFiles(page, folderFiles(path.join(studioWork, 'edits'), ['sheet.png', 'sheet.json']), '#edit-drop');
  await expectPreview(page, 'an edited sheet with its atlas', 'sheet', true);

  // A palette file in any of the toolkit's palette formats is taken as one.
  await dropFiles(page, folderFiles(path.join(studioWork, 'edits'), ['palette1.hex']), '#edit-drop');
  await expectPreview(page, 'a dropped palette1.hex, taken by import --palette-file', 'hex', true);
  // Two palette files, each by a --palette-file of its own, in the one import with a picture.
  await dropFiles(page, folderFiles(path.join(studioWork, 'edits'), ['palette1.hex', 'palette2.gpl', 'S005P2.png']),
    '#edit-drop');
  await expectPreview(page, 'two palette files and a picture', 'two-palettes', true);

  // The edit dropped: one import of the sprite and the palette, its own
  // report word for word on each stream, the picture matched in the new colours.
  await dropFiles(page, folderFiles(path.join(studioWork, 'edits'), ['S005P2.png', 'palette2.gpl']), '#edit-drop');
  await expectPreview(page, 'an edit of a sprite and a palette', 'dry-run', true);
  const asked = await page.evaluate(async () => (await import('./studio.js')).studio.preview.map((result) => result.args));
  if (asked.length !== 1 || !asked[0].includes('--palette-file') || !asked[0].includes('S005P2.png')) {
    fail(`the preview of a sprite and a palette is not one import: ${JSON.stringify(asked)}`);
  }

  // Applied: the viewer shows the new sprite and palette at once, as the model
  // shows them from the natively imported folder; the files go home.
  await page.click('#import-apply');
  await expectScreen(page, 'the applied edit on the canvas', expected('studio-after'));
  await page.click('#take-home');
  await expectZip('mok2dump-game-files.zip', 'home');

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say("PASS: the page's toolkit wrote and said what the native one does");
} finally {
  await session.close();
}
