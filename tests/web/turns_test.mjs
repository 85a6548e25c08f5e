// The page's folder writer (web/page/folder_write.js) and native imports on
// one real folder at once: the writer runs here in Node over a directory
// handle that works on the disk as the browser's does (a file made empty,
// then filled through a swap file put in place on close; a move that is a
// rename). A page's lock file left by a closed tab is taken over. Each turn
// of the page finds no import's temporary and writes
// files that no import changes under it; every import succeeds, none
// overwritten by the page; neither leaves its lock file.
//   node turns_test.mjs BIN_DIR WORK_DIR   (WORK_DIR as web_test.sh makes it)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { giveFolderTurn, takeFolderTurn, writeFolder } from '../../web/page/folder_write.js';
import { fail, say } from './page_session.mjs';

const [bin, work] = process.argv.slice(2);
const lockName = '.mok2dump-import.lock';
const turnsWanted = 25;

const notFound = (name) => Object.assign(new Error(`${name}: not found`), { name: 'NotFoundError' });

class FileHandle {
  constructor(folder, name) { this.kind = 'file'; this.name = name; this.path = path.join(folder, name); }
  // One open file's bytes and time, as the browser's File is: an import may
  // remove its lock file between a read and a look at the name.
  async getFile() {
    let bytes, modified;
    try {
      const fd = fs.openSync(this.path, 'r');
      try { modified = fs.fstatSync(fd).mtimeMs; bytes = fs.readFileSync(fd); } finally { fs.closeSync(fd); }
    } catch { throw notFound(this.name); }
    return { name: this.name, size: bytes.length, lastModified: modified,
             text: async () => bytes.toString(),
             arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length) };
  }
  async createWritable() {
    const chunks = [], swap = `${this.path}.crswap`;
    return {
      write: async (data) => { chunks.push(Buffer.from(typeof data === 'string' ? data : data)); },
      close: async () => { fs.writeFileSync(swap, Buffer.concat(chunks)); fs.renameSync(swap, this.path); },
    };
  }
  async move(folder, name) { fs.renameSync(this.path, path.join(folder.path, name)); }
}

class FolderHandle {
  constructor(folder) { this.kind = 'directory'; this.path = folder; this.name = path.basename(folder); }
  async getFileHandle(name, { create = false } = {}) {
    const file = path.join(this.path, name);
    if (!fs.existsSync(file)) {
      if (!create) throw notFound(name);
      fs.writeFileSync(file, '', { flag: 'a' });
    }
    return new FileHandle(this.path, name);
  }
  async getDirectoryHandle(name, { create = false } = {}) {
    const folder = path.join(this.path, name);
    if (!fs.existsSync(folder)) {
      if (!create) throw notFound(name);
      fs.mkdirSync(folder);
    }
    return new FolderHandle(folder);
  }
  async removeEntry(name) {
    try { fs.unlinkSync(path.join(this.path, name)); } catch { throw notFound(name); }
  }
}
globalThis.FileSystemFileHandle = FileHandle;

const game = path.join(work, 'turns');
fs.rmSync(game, { recursive: true, force: true });
fs.cpSync(path.join(work, 'game'), game, { recursive: true });
const edits = path.join(work, 'studio', 'edits');
const folder = new FolderHandle(game);

// A page's lock file a minute old was left by a closed tab: taken over at once.
fs.writeFileSync(path.join(game, lockName), '0 page-1-2\n');
fs.utimesSync(path.join(game, lockName), new Date(Date.now() - 120000), new Date(Date.now() - 120000));
let staleWaits = 0;
await giveFolderTurn(folder, lockName, await takeFolderTurn(folder, lockName, () => { staleWaits += 1; }));
if (staleWaits || fs.existsSync(path.join(game, lockName))) fail('a page\'s lock file two minutes old was waited for');
say('ok: a page\'s lock file two minutes old, left by a closed tab, is taken over at once');

// Imports one after another, the two edits of sprite 5 in turn, until told to stop.
let stop = false;
const imports = [];
const importsDone = (async () => {
  for (let n = 0; !stop; ++n) {
    const picture = path.join(n % 2 ? path.join(work, 'studio', 'exported') : edits, 'S005P2.png');
    const result = await new Promise((resolve) => {
      const child = spawn(path.join(bin, 'mok2dump'), ['import', '-C', game, picture], { stdio: ['ignore', 'ignore', 'pipe'] });
      let errors = '';
      child.stderr.on('data', (data) => { errors += data; });
      child.on('exit', (status) => resolve({ status, errors }));
    });
    imports.push(result);
  }
})();

const gameFiles = ['Sprites.sqz', 'Mok2.pal'];
let waits = 0;
try {
  for (let turn = 0; turn < turnsWanted; ++turn) {
    const holder = await takeFolderTurn(folder, lockName, () => { waits += 1; });
    try {
      const temporaries = fs.readdirSync(game).filter((name) => name.includes('.import-'));
      if (temporaries.length) fail(`the page had its turn while an import wrote ${temporaries.join(', ')}`);
      // The game files as they are, written back whole: an import that wrote
      // meanwhile would be caught by the writer, or would fail its own check.
      const seen = new Map(gameFiles.map((name) => [name, new Uint8Array(fs.readFileSync(path.join(game, name)))]));
      await new Promise((resolve) => setTimeout(resolve, 10));
      await writeFolder(folder, { changes: seen, removed: [], seen, order: () => 0 });
    } finally {
      await giveFolderTurn(folder, lockName, holder);
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
} finally {
  stop = true;
  await importsDone;
}
const failed = imports.filter((result) => result.status !== 0);
if (failed.length) fail(`${failed.length} of ${imports.length} imports failed beside the page: ${failed[0].errors}`);
const waited = imports.filter((result) => result.errors.includes('waiting for it to finish')).length;
const left = fs.readdirSync(game).filter((name) => name.startsWith('.') && name !== '.mok2dump-history');
if (left.length) fail(`left in the folder: ${left.join(', ')}`);
if (imports.length < 2) fail(`only ${imports.length} imports ran beside the page`);
say(`ok: ${turnsWanted} turns of the page's writer and ${imports.length} imports on one folder never crossed ` +
    `(the page waited ${waits} times, imports ${waited} times); nothing left behind`);
say('PASS: the page and native imports take turns on one folder');
