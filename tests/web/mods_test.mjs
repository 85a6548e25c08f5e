// A mod on the page, in headless Chromium, against the native commands on the
// same demo folder: a dropped mod gets native show's and apply --dry-run's
// report, the viewer shows the game with it as the screen model shows the
// folder it was packed from, while the page's folder stays as it was; one
// that does not fit is refused in apply's words with nothing offered; the
// applied files come home byte for byte as native apply wrote them, and the
// changes saved as a mod are the bytes native pack writes from that folder.
//   node mods_test.mjs SITE_DIR WORK_DIR
// WORK_DIR/mods holds what the native toolkit wrote and said (web_test.sh).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  awaitDownload as awaitDownloadIn, dropFiles, dropTree, expectScreen as expectScreenIn, fail, folderFiles, pollUntil,
  say, settleMs, startSession, treeFiles,
} from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const modWork = path.join(work, 'mods');
const downloads = path.join(work, 'mods-downloads');
const session = await startSession(siteDir, downloads);
const expectScreen = (page, label, expectedFile) => expectScreenIn(page, label, expectedFile, work);
const awaitDownload = (name) => awaitDownloadIn(downloads, name);
const expected = (name) => path.join(work, 'expected', `${name}.ppm`);
const linesOf = (file) => fs.readFileSync(path.join(modWork, file), 'utf8').split('\n').filter((line) => line !== '');
const modState = (page) => page.evaluate(async () => {
  const { mods } = await import('./mods.js');
  return JSON.parse(JSON.stringify(mods));
});

// The report on a dropped mod: each command's lines on each stream as the
// native command's in NAME.out and NAME.err, all shown, and Apply offered or not.
async function expectModReport(page, label, commands, applicable) {
  const state = await pollUntil(settleMs, async () => {
    const now = await modState(page);
    return now.show && now.check ? now : null;
  });
  if (!state) fail(`${label}: no report came: ${await page.$eval('#mod-report', (e) => e.textContent)}`);
  const shown = await page.$eval('#mod-report', (element) => element.textContent);
  for (const [which, name] of commands) {
    for (const [stream, file] of [['out', `${name}.out`], ['err', `${name}.err`]]) {
      if (JSON.stringify(state[which][stream]) !== JSON.stringify(linesOf(file))) {
        fail(`${label}: the page's ${state[which].args.join(' ')} said ${JSON.stringify(state[which][stream])} on ` +
             `standard ${stream}, the native command ${JSON.stringify(linesOf(file))}`);
      }
      for (const line of linesOf(file)) if (!shown.includes(line)) fail(`${label}: the report does not show "${line}"`);
    }
  }
  if (await page.$eval('#mod-apply', (button) => !button.disabled) !== applicable) {
    fail(`${label}: Apply is ${applicable ? 'not ' : ''}offered`);
  }
  say(`ok: ${label}: the report is the native commands', line for line; Apply ${applicable ? '' : 'not '}offered`);
}

const dropMod = (page, name) => dropFiles(page, folderFiles(modWork, [name]), '#mod-drop');
const gameFilesInPage = (page) => page.evaluate(async () => {
  const { studio, toolkitModule, toolkitGame, treeFiles } = await import('./toolkit_folder.js');
  const module = await toolkitModule();
  const files = {};
  for (const [name, bytes] of treeFiles(module.FS, toolkitGame)) {
    if (!name.includes('/')) files[name] = [...bytes].reduce((sum, byte, i) => (sum * 31 + byte + i) % 1000000007, 0);
  }
  return { files, look: Boolean(studio.look) };
});

try {
  const page = await session.openPage('?demo');
  await expectScreen(page, 'the first screen', expected('01'));

  // A stranger's mod folder is refused by its members' sizes and number, in
  // the mod reader's words, before the page copies a byte of any of them.
  const refusals = [
    ['a member past the most it can hold', 'huge', [['mod.json', 64 << 20]],
      "huge: member 'mod.json' is larger than 1048576 bytes, more than it can hold"],
    ['more members than a mod can have', 'many', Array.from({ length: 463 }, (_, i) => [`f${i}`, 1]),
      'many: more members than a mod of every sprite has'],
  ];
  for (const [label, folderName, members, says] of refusals) {
    await page.evaluate((name, given) => {
      window.modBytesCopied = 0;
      const copied = (size) => async () => { window.modBytesCopied += size; return new ArrayBuffer(Math.min(size, 16)); };
      const entries = given.map(([inside, size]) => ({
        isFile: true, isDirectory: false, name: inside,
        file: (done) => done({ name: inside, size, arrayBuffer: copied(size) }),
      }));
      const folder = {
        isFile: false, isDirectory: true, name,
        createReader: () => {
          let read = false;
          return { readEntries: (done) => { const batch = read ? [] : entries; read = true; setTimeout(() => done(batch)); } };
        },
      };
      const items = [{ kind: 'file', webkitGetAsEntry: () => folder, getAsFile: () => null }];
      const event = new Event('drop', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'dataTransfer', { value: { items, files: [] } });
      document.querySelector('#mod-drop').dispatchEvent(event);
    }, folderName, members);
    const shown = await pollUntil(settleMs, async () => {
      const text = await page.$eval('#mod-report', (element) => element.textContent);
      return text.includes(says) ? text : null;
    });
    if (!shown) fail(`${label}: the report says ${JSON.stringify(await page.$eval('#mod-report', (e) => e.textContent))}`);
    const copiedBytes = await page.evaluate(() => window.modBytesCopied);
    if (copiedBytes !== 0) fail(`${label}: the page copied ${copiedBytes} bytes of the folder before refusing it`);
    say(`ok: ${label}: refused in the reader's words before a byte was copied`);
  }

  // A mod made against other sprites is refused, in apply's words.
  await dropMod(page, 'other-base.m2mod');
  await expectModReport(page, 'a mod whose base is not this folder\'s', [['check', 'refused']], false);
  const before = await gameFilesInPage(page);

  // The mod unpacked into a folder is taken as the mod file is.
  await dropTree(page, [{ name: 'edit-folder', files: treeFiles(path.join(modWork, 'edit-folder')) }], '#mod-drop');
  await expectModReport(page, 'a mod folder', [['show', 'folder-show'], ['check', 'folder-dry-run']], true);

  // The mod over the game: the viewer shows the sprite and palette it
  // changes, as the model shows the folder it was packed from.
  await dropMod(page, 'edit.m2mod');
  await expectModReport(page, 'a mod that fits', [['show', 'show'], ['check', 'dry-run']], true);
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Digit2']) {
    await page.keyboard.press(key);
  }
  await expectScreen(page, 'the game with the mod over it on the canvas', expected('studio-after'));
  const looking = await gameFilesInPage(page);
  if (!looking.look || JSON.stringify(looking.files) !== JSON.stringify(before.files)) {
    fail('looking at the mod changed the page\'s game folder, or the viewer does not show it');
  }
  say('ok: the page\'s game folder is as it was while the viewer shows the mod');

  // Applied through the toolkit's apply: the files native apply wrote.
  await page.click('#mod-apply');
  const applied = await pollUntil(settleMs, async () => (await modState(page)).applied);
  if (!applied || !applied.ok) fail(`the page's apply failed: ${await page.$eval('#mod-report', (e) => e.textContent)}`);
  await expectScreen(page, 'the applied mod on the canvas', expected('studio-after'));
  await page.click('#take-home');
  const home = await awaitDownload('mok2dump-game-files.zip');
  execFileSync('/usr/bin/python3', [path.join(here, 'zip_holds.py'), home, path.join(modWork, 'home')], { stdio: 'inherit' });

  // The changes saved as a mod: native pack's bytes from the same folder.
  await page.click('#mod-save');
  const saved = fs.readFileSync(await awaitDownload('changes.m2mod'));
  if (!saved.equals(fs.readFileSync(path.join(modWork, 'changes.m2mod')))) {
    fail(`the saved mod (${saved.length} bytes) is not native pack's from the same folder`);
  }
  say('ok: the changes saved as a mod are native pack\'s bytes');

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say("PASS: the page's mods are what the native toolkit shows, applies and packs");
} finally {
  await session.close();
}
