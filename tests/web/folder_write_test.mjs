// The page writing the game folder itself, in headless Chromium, through a
// directory of the origin-private file system (the interface a picked folder
// gives): Apply, Undo, a watched folder of edits and a mod applied each leave
// every file of the folder as the native commands leave it, with no
// temporary or lock left; the page waits its turn while the lock file is
// held; a change another program made since the page read the folder is kept.
//   node folder_write_test.mjs SITE_DIR WORK_DIR   (WORK_DIR as web_test.sh makes it)
import fs from 'node:fs';
import path from 'node:path';
import { dropFiles, fail, folderFiles, pollUntil, say, settleMs, startSession, treeFiles } from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const session = await startSession(siteDir, path.join(work, 'downloads-write'));
const studioWork = path.join(work, 'studio');
const edits = path.join(studioWork, 'edits');
const writable = path.join(work, 'writable');
const mods = path.join(work, 'mods');
const lockName = '.mok2dump-import.lock';

// A folder of the origin-private file system holding FILES ([path, base64],
// folders inside it too), which the folder pickers then give.
function putFolder(page, name, files) {
  return page.evaluate(async (folderName, given) => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry(folderName, { recursive: true }).catch(() => {});
    const folder = await root.getDirectoryHandle(folderName, { create: true });
    for (const [file, base64] of given) {
      const parts = file.split('/');
      let parent = folder;
      for (const part of parts.slice(0, -1)) parent = await parent.getDirectoryHandle(part, { create: true });
      const writable = await (await parent.getFileHandle(parts[parts.length - 1], { create: true })).createWritable();
      await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await writable.close();
    }
    window.showDirectoryPicker = async () => folder;
  }, name, files);
}

// Every file of the folder, folders inside it too, as [path, base64] in path order.
function folderOf(page, name) {
  return page.evaluate(async (folderName) => {
    const files = [];
    const walk = async (folder, prefix) => {
      for await (const [entryName, entry] of folder.entries()) {
        if (entry.kind === 'directory') { await walk(entry, `${prefix}${entryName}/`); continue; }
        const bytes = new Uint8Array(await (await entry.getFile()).arrayBuffer());
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        files.push([prefix + entryName, btoa(binary)]);
      }
    };
    await walk(await (await navigator.storage.getDirectory()).getDirectoryHandle(folderName), '');
    return files.sort(([a], [b]) => (a < b ? -1 : 1));
  }, name);
}

// The files against the native folder's, a history's index but for its steps' times.
function sameAsNative(files, nativeFolder) {
  const untimed = (base64) => {
    const index = JSON.parse(Buffer.from(base64, 'base64').toString());
    for (const step of index.steps) delete step.time;
    return JSON.stringify(index);
  };
  const native = new Map(treeFiles(nativeFolder));
  const ours = new Map(files);
  if (JSON.stringify([...ours.keys()].sort()) !== JSON.stringify([...native.keys()].sort())) {
    return `the folder holds ${JSON.stringify([...ours.keys()])}, native's ${JSON.stringify([...native.keys()])}`;
  }
  for (const [name, base64] of ours) {
    if (base64 !== native.get(name) && !(name.endsWith('index.json') && untimed(base64) === untimed(native.get(name)))) {
      return `${name} differs from native's`;
    }
  }
  return null;
}

async function expectFolder(page, label, nativeFolder) {
  let last = null;
  // A file may be moved away while the folder is walked: that look is taken again.
  const same = await pollUntil(settleMs, async () => {
    try {
      last = sameAsNative(await folderOf(page, 'game'), nativeFolder);
    } catch (error) {
      last = `${error}`;
    }
    return !last;
  });
  if (!same) fail(`${label}: ${last}`);
  say(`ok: ${label}: every file of the folder as native's, no temporary or lock left`);
}

const studioCall = (page, name) => page.evaluate(async (call) => {
  const outcome = await (await import('./studio.js'))[call]();
  return { ok: outcome.ok, problem: outcome.problem || '', report: document.getElementById('studio-report').textContent };
}, name);

try {
  const page = await session.openPage('');
  await putFolder(page, 'game', treeFiles(path.join(work, 'game')));
  await page.click('#open-writable');
  await pollUntil(settleMs, () => page.evaluate(() => !document.getElementById('canvas').hidden));

  // ---- Apply writes the folder as native import of the sprite and the palette does.
  await dropFiles(page, folderFiles(edits, ['S005P2.png', 'palette2.gpl']), '#edit-drop');
  await pollUntil(settleMs, () => page.evaluate(async () => (await import('./studio.js')).studio.preview));
  const applied = await studioCall(page, 'applyEdits');
  if (!applied.ok) fail(`Apply on the folder open for writing failed: ${applied.report}`);
  await expectFolder(page, 'Apply into the folder open for writing', path.join(writable, 'applied'));
  if (await page.$eval('#take-home', (button) => !button.disabled)) fail('with the folder written, the zip is still offered');

  // ---- Undo, as native undo.
  const undone = await studioCall(page, 'undoStep');
  if (!undone.ok) fail(`Undo on the folder failed: ${undone.report}`);
  await expectFolder(page, 'Undo in the page', path.join(writable, 'undone'));
  const history = await page.evaluate(async () => (await (await import('./studio.js')).showHistory()).out.join('\n'));
  if (!/undo/.test(history) || !/import +1 sprite \(8 pixels\) and 2 palette colours/.test(history)) {
    fail(`the page's history says ${JSON.stringify(history)}`);
  }
  say('ok: History in the page lists the one import of the sprite and the palette, and the undo');

  // ---- The page waits its turn while the lock file is held, then writes.
  const hold = (held) => page.evaluate(async (name, holding) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
    if (!holding) { await folder.removeEntry(name); return; }
    const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
    await writable.write('4242 another-host\n');
    await writable.close();
  }, lockName, held);
  await dropFiles(page, folderFiles(edits, ['S005P2.png']), '#edit-drop');
  await pollUntil(settleMs, () => page.evaluate(async () => (await import('./studio.js')).studio.preview));
  await hold(true);
  const waited = studioCall(page, 'applyEdits');
  const said = await pollUntil(settleMs, async () =>
    (await page.$eval('#studio-report', (element) => element.textContent)).includes('waiting for it to finish'));
  const held = new Map(await folderOf(page, 'game'));
  held.delete(lockName);
  if (!said || sameAsNative([...held], path.join(writable, 'undone')) !== null) {
    fail('with the lock file held by another import, the page did not wait and say so, or wrote');
  }
  await hold(false);
  const afterWait = await waited;
  if (!afterWait.ok) fail(`once the lock file was gone the page did not write: ${afterWait.report}`);
  await expectFolder(page, 'Apply once the other import let go of the lock file', path.join(writable, 'again'));
  say('ok: while another import holds the lock file the page waits, and says so; then it writes');

  // ---- A folder of edits watched: a save there is imported into the folder.
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry('edits', { recursive: true }).catch(() => {});
    const watched = await root.getDirectoryHandle('edits', { create: true });
    window.showDirectoryPicker = async () => watched;
  });
  await page.click('#watch-edits');
  await pollUntil(settleMs, () => page.$eval('#watch-state', (element) => element.textContent !== ''));
  await page.evaluate(async ([name, base64]) => {
    const watched = await (await navigator.storage.getDirectory()).getDirectoryHandle('edits');
    const writable = await (await watched.getFileHandle(name, { create: true })).createWritable();
    await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    await writable.close();
  }, folderFiles(edits, ['palette2.gpl'])[0]);
  await expectFolder(page, 'a save into the watched folder of edits', path.join(writable, 'watched'));

  // ---- Another program's change since the page read the folder is the one built on.
  await page.evaluate(async () => { (await import('./studio.js')).studio.watching = null; });
  await page.evaluate(async (files) => {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
    for (const [name, base64] of files) {
      const writable = await (await folder.getFileHandle(name)).createWritable();
      await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await writable.close();
    }
  }, folderFiles(path.join(writable, 'undone'), ['Sprites.sqz', 'Mok2.pal']));
  await dropFiles(page, folderFiles(edits, ['S005P2.png']), '#edit-drop');
  await pollUntil(settleMs, () => page.evaluate(async () => (await import('./studio.js')).studio.preview));
  const outside = await studioCall(page, 'applyEdits');
  if (!outside.ok) fail(`Apply after another program's change failed: ${outside.report}`);
  await expectFolder(page, "Apply after another program changed the game files, built on that change", path.join(writable, 'outside'));

  // ---- A write that fails half-way (the disk full at the second file) leaves the old files.
  await page.evaluate(() => {
    const create = FileSystemFileHandle.prototype.createWritable;
    let calls = 0;
    window.unfail = () => { FileSystemFileHandle.prototype.createWritable = create; };
    FileSystemFileHandle.prototype.createWritable = function (...args) {
      // The lock file's own write is the first.
      if (++calls === 3) return Promise.reject(new DOMException('the disk is full', 'QuotaExceededError'));
      return create.apply(this, args);
    };
  });
  await page.select('#import-match', 'nearest');
  await dropFiles(page, folderFiles(edits, ['S006P2.png']), '#edit-drop');
  await pollUntil(settleMs, () => page.evaluate(async () => (await import('./studio.js')).studio.preview));
  const full = await studioCall(page, 'applyEdits');
  if (full.ok || !/the disk is full; nothing was written/.test(full.problem)) {
    fail(`a write that failed half-way: ${JSON.stringify(full)}`);
  }
  await expectFolder(page, 'a write that failed at its second file left the old files', path.join(writable, 'outside'));
  await page.evaluate(() => window.unfail());
  const retried = await studioCall(page, 'applyEdits');
  if (!retried.ok) fail(`after a failed write, Apply again failed: ${retried.report}`);
  say('ok: after a failed write the page holds the folder as it is, and Apply again writes');

  // ---- A mod applied into the folder open for writing, as native apply
  // writes it into a copy of the same folder: one no import has touched, one
  // with an import of its own (its .orig and history), and one where a
  // viewer has unpacked Sprites.m2, which apply makes again.
  for (const [label, start, native] of [
    ['a mod applied into a folder no import has touched', path.join(work, 'game'), path.join(mods, 'applied')],
    ['a mod applied into a folder with an import of its own', path.join(mods, 'write-start'),
     path.join(mods, 'write-applied')],
    ['a mod applied into a folder holding Sprites.m2', path.join(mods, 'unpacked-start'),
     path.join(mods, 'unpacked-applied')],
  ]) {
    const modPage = await session.openPage('');
    await putFolder(modPage, 'game', treeFiles(start));
    await modPage.click('#open-writable');
    await pollUntil(settleMs, () => modPage.evaluate(() => !document.getElementById('canvas').hidden));
    await dropFiles(modPage, folderFiles(mods, ['edit.m2mod']), '#mod-drop');
    // Taken once the viewer shows the game with it: the page is done with the mod's look.
    const taken = await pollUntil(settleMs, () => modPage.evaluate(async () =>
      (await import('./mods.js')).mods.fits && Boolean((await import('./toolkit_folder.js')).studio.look)));
    if (!taken) fail(`${label}: the mod was not offered: ${await modPage.$eval('#mod-report', (e) => e.textContent)}`);
    const applied = await modPage.evaluate(async () => {
      const outcome = await (await import('./mods.js')).applyMod();
      return { ok: outcome.ok, report: document.getElementById('mod-report').textContent };
    });
    if (!applied.ok) fail(`${label}: the page's apply failed: ${applied.report}`);
    await expectFolder(modPage, label, native);
    await modPage.close();
  }

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say('PASS: the page writes the folder itself as the native commands do, in turn with them');
} finally {
  await session.close();
}
