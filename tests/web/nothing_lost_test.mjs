// The page loses nothing, in headless Chromium against the native toolkit:
// two visits over a folder a native import has changed leave the pristine
// original and native's history, every file as the native commands write
// it; each way of leaving applied edits asks first; a folder of edits is
// read as native import FOLDER reads it; a dropped name stays in the edits
// folder; a file too large is refused before it is copied; the viewer and
// the toolkit read the same spelling of a game file; the status row keeps
// the viewer's line through the studio's commands.
//   node nothing_lost_test.mjs SITE_DIR WORK_DIR   (WORK_DIR as web_test.sh makes it)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  awaitDownload, dropFiles, dropTree, fail, folderFiles, pollUntil, say, settleMs, startSession, statusRow, treeFiles,
} from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const downloads = path.join(work, 'downloads-lost');
const session = await startSession(siteDir, downloads);
const visits = path.join(work, 'visits');
const edits = path.join(work, 'studio', 'edits');
const homeZip = 'mok2dump-game-files.zip';

const report = (page) => page.$eval('#studio-report', (element) => element.textContent);
const studioState = (page) => page.evaluate(async () => {
  const { studio } = await import('./studio.js');
  return { preview: studio.preview, unsaved: studio.unsaved };
});
const linesOf = (file) => fs.readFileSync(file, 'utf8').split('\n').filter((line) => line !== '');

async function awaitPreview(page, label) {
  const state = await pollUntil(settleMs, async () => { const s = await studioState(page); return s.preview && s; });
  if (!state) fail(`${label}: no report came: ${await report(page)}`);
  return state.preview;
}

// The page's --dry-run said on each stream what native import said in NAME.out and NAME.err.
function expectDryRun(label, preview, name) {
  const dryRun = preview.find((result) => result.args.includes('--dry-run'));
  for (const stream of ['out', 'err']) {
    const native = linesOf(path.join(visits, `${name}.${stream}`));
    if (!dryRun || JSON.stringify(dryRun[stream]) !== JSON.stringify(native)) {
      fail(`${label}: the page's import --dry-run said ${JSON.stringify(dryRun && dryRun[stream])} on standard ` +
           `${stream}, native import ${JSON.stringify(native)}`);
    }
  }
}

// A page on the folder, dropped whole as the browser gives it (its history's folder too).
async function openFolder(folder) {
  const page = await session.openPage('');
  await dropTree(page, [{ name: path.basename(folder), files: treeFiles(folder) }]);
  await pollUntil(settleMs, () => page.evaluate(() => !document.getElementById('studio').hidden));
  return page;
}

async function dropEdits(page, names) {
  await dropFiles(page, folderFiles(edits, names), '#edit-drop');
  return awaitPreview(page, `the edits ${names.join(', ')}`);
}

async function applyAndTakeHome(page, folder) {
  await page.click('#import-apply');
  await pollUntil(settleMs, async () => (await studioState(page)).unsaved);
  await page.click('#take-home');
  const zip = await awaitDownload(downloads, homeZip);
  execFileSync('/usr/bin/python3', ['-m', 'zipfile', '-e', zip, folder]);
  fs.rmSync(zip);
  return report(page);
}

// Every file of the two folders the same, a history's index but for its steps' times.
function expectSameFolders(label, ours, theirs) {
  const untimed = (bytes) => {
    const index = JSON.parse(bytes.toString());
    for (const step of index.steps) delete step.time;
    return JSON.stringify(index);
  };
  const a = new Map(treeFiles(ours)), b = new Map(treeFiles(theirs));
  if (JSON.stringify([...a.keys()]) !== JSON.stringify([...b.keys()])) {
    fail(`${label}: the folder holds ${JSON.stringify([...a.keys()])}, native's ${JSON.stringify([...b.keys()])}`);
  }
  for (const [name, base64] of a) {
    const mine = Buffer.from(base64, 'base64'), native = Buffer.from(b.get(name), 'base64');
    if (!mine.equals(native) && !(name.endsWith('index.json') && untimed(mine) === untimed(native))) {
      fail(`${label}: ${name} differs from native's`);
    }
  }
  say(`ok: ${label}: all ${a.size} files as the native commands wrote them`);
}

try {
  // ---- Two visits over a folder that a native import changed first.
  const folder = path.join(visits, 'page');
  const pristine = fs.readFileSync(path.join(visits, 'pristine', 'Sprites.sqz'));
  const first = await openFolder(folder);
  await dropEdits(first, ['palette2.gpl']);
  const said = await applyAndTakeHome(first, folder);
  if (!said.includes('Sprites.sqz.orig: not in the zip') || !said.includes('Mok2.pal.orig: the original')) {
    fail(`the first visit's zip does not say which originals it holds and why: ${said}`);
  }
  await first.close();
  const second = await openFolder(folder);
  await second.select('#import-match', 'nearest');
  await dropEdits(second, ['S006P2.png']);
  await applyAndTakeHome(second, folder);
  await second.close();
  if (!fs.readFileSync(path.join(folder, 'Sprites.sqz.orig')).equals(pristine)) {
    fail('after two visits Sprites.sqz.orig is no longer the pristine archive');
  }
  say('ok: two visits over a natively imported folder leave the pristine Sprites.sqz.orig, and say so');
  expectSameFolders('a native import, then two visits of the page', folder, path.join(visits, 'native'));

  // ---- Each way of leaving applied edits asks first; no means the edits stay.
  const leaving = await openFolder(path.join(visits, 'pristine'));
  await dropEdits(leaving, ['S005P2.png']);
  await leaving.click('#import-apply');
  await pollUntil(settleMs, async () => (await studioState(leaving)).unsaved);
  const game = path.join(visits, 'pristine');
  const ways = [
    ['a game folder dropped beside "Drop edits here"', () => dropTree(leaving, [{ name: 'other', files: treeFiles(game) }])],
    ['the demo', () => leaving.evaluate(() => document.getElementById('demo').click())],
    ['another folder picked', () => leaving.evaluate(() => document.getElementById('folder').dispatchEvent(new Event('change')))],
    ['Another folder', () => leaving.evaluate(() => document.getElementById('other').click())],
  ];
  for (const [way, leave] of ways) {
    let asked = null;
    const answer = (dialog) => { asked = dialog.type(); dialog.dismiss(); };
    leaving.once('dialog', answer);
    await leave();
    if (!await pollUntil(settleMs, () => asked)) fail(`${way}: the page did not ask before dropping the applied edits`);
    const state = await studioState(leaving);
    const kept = await leaving.evaluate(() => !document.getElementById('take-home').disabled &&
      document.getElementById('ended').hidden && document.getElementById('choose').hidden);
    if (!state.unsaved || !kept) fail(`${way}: answered no, the page let go of the applied edits all the same`);
    say(`ok: ${way}: the page asks (${asked}) before it drops applied edits, and no keeps them`);
  }
  // Reloading asks while applied edits are not taken home, and only then.
  const reloadAsks = async (page) => {
    let asked = null;
    const answer = (dialog) => { asked = dialog.type(); dialog.accept(); };
    page.on('dialog', answer);
    await page.reload();
    page.off('dialog', answer);
    return asked;
  };
  await leaving.click('#take-home');
  await awaitDownload(downloads, homeZip);
  fs.rmSync(path.join(downloads, homeZip));
  const askedTakenHome = await reloadAsks(leaving);
  if (askedTakenHome !== null) fail(`reloading with the edits taken home: the page asked (${askedTakenHome})`);
  await leaving.close();
  const reloading = await openFolder(game);
  await dropEdits(reloading, ['S005P2.png']);
  await reloading.click('#import-apply');
  await pollUntil(settleMs, async () => (await studioState(reloading)).unsaved);
  const askedApplied = await reloadAsks(reloading);
  if (askedApplied !== 'beforeunload') fail(`reloading with edits applied: the page asked ${askedApplied}, not beforeunload`);
  say('ok: reloading asks first while applied edits are not taken home, and not once they are');
  await reloading.close();

  // ---- A folder of edits is read as import FOLDER reads it.
  const dropping = await openFolder(path.join(visits, 'pristine'));
  await dropTree(dropping, [{ name: 'pictures', files: treeFiles(path.join(visits, 'pictures')) }], '#edit-drop');
  expectDryRun('a folder dropped on "Drop edits here"', await awaitPreview(dropping, 'a folder of edits'), 'folder');
  say('ok: a folder dropped for edits: native import FOLDER --dry-run\'s report, line for line');

  // ---- A dropped name is only ever a name in the edits folder; a file too
  // large is refused before it is copied.
  const archiveBefore = await dropping.evaluate(async () => {
    const { toolkitModule } = await import('./studio.js');
    return Array.from((await toolkitModule()).FS.readFile('/game/Sprites.sqz').subarray(0, 64)).join();
  });
  const hostile = fs.readFileSync(path.join(edits, 'S005P2.png')).toString('base64');
  await dropFiles(dropping, [['../game/Sprites.sqz', hostile], ['..', hostile], ['S005P2.png', hostile]], '#edit-drop');
  await awaitPreview(dropping, 'names that lead out of the edits folder');
  const after = await dropping.evaluate(async () => {
    const { toolkitModule } = await import('./studio.js');
    const { FS } = await toolkitModule();
    return { archive: Array.from(FS.readFile('/game/Sprites.sqz').subarray(0, 64)).join(),
             edits: FS.readdir('/edits').filter((name) => name !== '.' && name !== '..') };
  });
  const refusedText = await report(dropping);
  if (after.archive !== archiveBefore || JSON.stringify(after.edits) !== '["S005P2.png"]' ||
      !refusedText.includes('"../game/Sprites.sqz": not a plain file name')) {
    fail(`names that lead out of the edits folder: the edits folder holds ${JSON.stringify(after.edits)}, ` +
         `the report says ${JSON.stringify(refusedText)}`);
  }
  say('ok: names that lead out of the edits folder are refused, in a line each; only plain names are taken');
  const large = await dropping.evaluate(async () => {
    const { takeEdits, studio } = await import('./studio.js');
    let copied = false;
    const huge = { name: 'S007P2.png', size: 2 ** 30, arrayBuffer: async () => { copied = true; return new ArrayBuffer(0); } };
    await takeEdits([{ name: huge.name, file: huge }]);
    return { copied, refused: studio.refused };
  });
  if (large.copied || large.refused.length !== 1 || !large.refused[0].includes('more than the 134217728 the toolkit reads')) {
    fail(`a 1 GiB file dropped for edits: ${JSON.stringify(large)}`);
  }
  say(`ok: a 1 GiB file dropped for edits is refused before it is copied: ${large.refused[0]}`);

  // ---- The status row keeps the viewer's line through the studio's commands.
  const line = await pollUntil(settleMs, async () => statusRow(dropping));
  await dropping.evaluate(async () => (await import('./studio.js')).exportPictures());
  await awaitDownload(downloads, 'mok2dump-pictures.zip', 300000);
  if (await statusRow(dropping) !== line) fail(`after an export the status row says "${await statusRow(dropping)}", not "${line}"`);
  say(`ok: after an export the status row says the viewer's line again: "${line}"`);
  await dropping.close();

  // ---- Two spellings of the archive: the viewer and the toolkit read the exact one.
  const spellings = await session.openPage('');
  await spellings.evaluate(() => {
    window.filesRead = [];
    const stream = File.prototype.stream;
    File.prototype.stream = function () { window.filesRead.push(this.name); return stream.call(this); };
  });
  await dropTree(spellings, [{ name: 'spellings', files: treeFiles(path.join(visits, 'spellings')) }]);
  expectDryRun('two spellings of the archive', await dropEdits(spellings, ['S005P2.png']), 'spellings');
  const read = await spellings.evaluate(() => window.filesRead);
  if (!read.includes('Sprites.sqz') || read.includes('SPRITES.SQZ')) fail(`with two spellings the viewer read ${read}`);
  say('ok: with SPRITES.SQZ and Sprites.sqz both there, the viewer and the toolkit read Sprites.sqz, as natively');
  await spellings.close();

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say('PASS: the page loses nothing it was given or made');
} finally {
  await session.close();
}
