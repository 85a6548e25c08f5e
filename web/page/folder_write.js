// The real game folder, where the browser lets the page have it
// (FileSystemDirectoryHandle): read as the page reads a dropped folder, and
// written as native import writes it. Imports and the page take turns
// through the lock file imports take turns through where the folder cannot
// be locked; every file is made whole under a temporary name and then moved
// into place, and a file another program changed since the page read it
// stops the write before anything is in place.

const lockPollMs = 20;
const lockWaitMs = 30000;
const temporaryKind = 'page';

export const canWriteFolders = () => typeof window.showDirectoryPicker === 'function';
const canMove = () => typeof FileSystemFileHandle !== 'undefined' && 'move' in FileSystemFileHandle.prototype;

// The folder's own files, by name, and those of the folders in it, by
// "folder/name"; nothing deeper. Each a File, read only when needed.
export async function folderFiles(handle) {
  const files = new Map(), inside = new Map();
  for await (const [name, entry] of handle.entries()) {
    if (entry.kind === 'file') {
      files.set(name, await entry.getFile());
      continue;
    }
    for await (const [innerName, inner] of entry.entries()) {
      if (inner.kind === 'file') inside.set(`${name}/${innerName}`, await inner.getFile());
    }
  }
  return { files, inside };
}

async function fileBytes(folder, path) {
  const { parent, leaf } = await placeOf(folder, path, false);
  if (!parent) return null;
  try {
    const file = await (await parent.getFileHandle(leaf)).getFile();
    return new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    if (error.name === 'NotFoundError') return null;
    throw error;
  }
}

// The folder a path lies in, made when asked, and the path's last name.
async function placeOf(folder, path, make) {
  const parts = path.split('/');
  let parent = folder;
  for (const part of parts.slice(0, -1)) {
    try {
      parent = await parent.getDirectoryHandle(part, { create: make });
    } catch (error) {
      if (error.name !== 'NotFoundError') throw error;
      return { parent: null, leaf: parts[parts.length - 1] };
    }
  }
  return { parent, leaf: parts[parts.length - 1] };
}

const sameBytes = (a, b) => a === b || (a !== null && b !== null && a.length === b.length && a.every((v, i) => v === b[i]));

// ---- Taking turns ------------------------------------------------------------

// "0 page-TOKEN": a holder that no process number names, which an import
// waits for rather than taking over as one left by a killed import.
const holderText = () => `${pageHolderStart}${crypto.getRandomValues(new Uint32Array(2)).join('-')}\n`;

// The file's text and time of change, or null when it is not there: it
// may go at any moment, between the look and the read too.
async function readFile(folder, name) {
  try {
    const file = await (await folder.getFileHandle(name)).getFile();
    return { text: await file.text(), lastModified: file.lastModified };
  } catch (error) {
    if (error.name === 'NotFoundError' || error.name === 'NotReadableError') return null;
    throw error;
  }
}

async function readText(folder, name) {
  const file = await readFile(folder, name);
  return file === null ? null : file.text;
}

// A page holds the file only for the moments of a write and cannot say
// whether it still runs: one of its files this old was left by a closed
// tab, and imports take it over too.
const pageHolderStart = '0 page-';
const pageHolderGraceMs = 60000;
async function leftByClosedPage(folder, name) {
  const file = await readFile(folder, name);
  return file !== null && file.text.startsWith(pageHolderStart) && Date.now() - file.lastModified > pageHolderGraceMs;
}

// Makes the lock file, waiting while an import holds it; says so once.
// Gives the holder's text, which the release checks is still there.
export async function takeFolderTurn(folder, lockName, waiting) {
  const holder = holderText();
  const deadline = Date.now() + lockWaitMs;
  let said = false;
  for (;;) {
    if (await readText(folder, lockName) === null) {
      // The browser makes the file empty, then fills it: an import waits a
      // moment for an empty one to name its holder. One that already names
      // another, made since the look above, is that writer's.
      const handle = await folder.getFileHandle(lockName, { create: true });
      if ((await readFile(folder, lockName))?.text === '') {
        const writable = await handle.createWritable();
        await writable.write(holder);
        await writable.close();
        if (await readText(folder, lockName) === holder) return holder;
      }
    }
    if (await leftByClosedPage(folder, lockName)) {
      await folder.removeEntry(lockName).catch(() => {});
      continue;
    }
    if (!said) waiting();
    said = true;
    if (Date.now() > deadline) {
      throw new Error(`${lockName}: another import has held the folder for ${lockWaitMs / 1000} s; nothing was ` +
                      'written (if none is running, delete that file)');
    }
    await new Promise((resolve) => setTimeout(resolve, lockPollMs));
  }
}

export async function giveFolderTurn(folder, lockName, holder) {
  if (await readText(folder, lockName) === holder) await folder.removeEntry(lockName);
}

// ---- Writing -----------------------------------------------------------------

const temporaryName = (leaf) => `.${leaf}.${temporaryKind}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;

// Writes CHANGES (path to bytes) into the folder and removes REMOVED, all
// or nothing, in ORDER (a function giving a path's rank: a kept original
// before the file it keeps, the history's index last). SEEN holds the
// bytes the page last read or wrote of each path; a file that is no longer
// them is another program's change, and stops the write before anything is
// in place. Throws an Error whose message is the one line to show.
export async function writeFolder(folder, { changes, removed, seen, order }) {
  for (const path of [...changes.keys(), ...removed]) {
    const now = await fileBytes(folder, path);
    if (!sameBytes(now, seen.has(path) ? seen.get(path) : null)) {
      throw new Error(`${path}: changed by another program since the page read the folder; nothing was written`);
    }
  }
  const paths = [...changes.keys()].sort((a, b) => order(a) - order(b));
  const made = [];
  try {
    for (const path of paths) {
      const { parent, leaf } = await placeOf(folder, path, true);
      const name = canMove() ? temporaryName(leaf) : null;
      if (name === null) continue;
      const handle = await parent.getFileHandle(name, { create: true });
      made.push({ path, parent, leaf, handle, name });
      const writable = await handle.createWritable();
      await writable.write(changes.get(path));
      await writable.close();
    }
  } catch (error) {
    for (const { parent, name } of made) await parent.removeEntry(name).catch(() => {});
    throw new Error(`${error.message || error}; nothing was written`);
  }
  // Each file whole, old or new, at every moment: moved into place (or,
  // where the browser cannot move, written through its own swap file).
  for (const path of paths) {
    const temporary = made.find((each) => each.path === path);
    if (temporary) {
      await temporary.handle.move(temporary.parent, temporary.leaf);
      continue;
    }
    const { parent, leaf } = await placeOf(folder, path, true);
    const writable = await (await parent.getFileHandle(leaf, { create: true })).createWritable();
    await writable.write(changes.get(path));
    await writable.close();
  }
  for (const path of removed) {
    const { parent, leaf } = await placeOf(folder, path, false);
    if (parent) await parent.removeEntry(leaf).catch(() => {});
  }
}
