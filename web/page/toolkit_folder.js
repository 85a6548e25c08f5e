// The toolkit's module (mok2toolkit.js, built from the native toolkit's
// code) and the game folder it holds in its memory: made from the folder
// opened, with what import reads beside the game files, and changed only
// by the toolkit's own commands, each run to its end as `mok2dump COMMAND`.
import createMok2toolkit from './mok2toolkit.js';
import { current, sameName, spellingOf, wake } from './shared.js';

export const toolkitGame = '/game', toolkitTrial = '/trial', toolkitEdits = '/edits', toolkitOut = '/out';

// The studio's state, which its controls (studio.js) share.
export const studio = {
  toolkit: null,          // the module's promise
  names: null,            // the toolkit's names: archive, data, bank, kept, history, lock
  output: null,           // the running command's lines, as {stream, text}
  source: null,           // what the toolkit's game folder was made from
  opened: null,           // that folder's files as opened, by path, to tell what imports wrote
  edits: new Map(),       // the dropped files by name, and the dropped folders' files by folder/name
  folders: [],            // the dropped folders' names, each given to import as native import DIR
  refused: [],            // what was dropped and not taken, a line each
  outputs: 0,
  last: null,             // the last command's {args, status, lines, out, err}
  preview: null,          // the results of the last preview: its import --dry-run
  unsaved: false,         // edits applied and not yet taken home
  watching: null,         // the folder of edits watched, when one is
  look: null,             // while the viewer shows a mod: {run, files}, the viewer's own files
};

// ---- The toolkit's module and its file system ---------------------------

export function toolkitModule() {
  if (!studio.toolkit) {
    const lines = (stream) => (text) => { if (studio.output) studio.output.push({ stream, text }); };
    studio.toolkit = createMok2toolkit({ print: lines('out'), printErr: lines('err') }).then((module) => {
      const text = module.ccall('folderNames', 'string', [], []);
      studio.names = Object.fromEntries(text.split('\n').filter(Boolean).map((line) => line.split('\t')));
      return module;
    });
  }
  return studio.toolkit;
}

export function removeTree(FS, path) {
  if (!FS.analyzePath(path).exists) return;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const inside = `${path}/${name}`;
    if (FS.isDir(FS.stat(inside).mode)) removeTree(FS, inside); else FS.unlink(inside);
  }
  FS.rmdir(path);
}

// The folder's files, by their paths inside it, its folders' too.
export function treeFiles(FS, folder, files = new Map(), prefix = '') {
  for (const name of FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = `${folder}/${name}`;
    const mode = FS.stat(path).mode;
    if (FS.isDir(mode)) treeFiles(FS, path, files, `${prefix}${name}/`);
    else if (FS.isFile(mode)) files.set(prefix + name, FS.readFile(path));
  }
  return files;
}

export function fillFolder(FS, folder, files) {
  removeTree(FS, folder);
  FS.mkdirTree(folder);
  for (const [path, bytes] of files) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) FS.mkdirTree(`${folder}/${path.slice(0, slash)}`);
    FS.writeFile(`${folder}/${path}`, bytes);
  }
}

export const gameNames = () => [studio.names.archive, studio.names.data, studio.names.bank];
export const isGameFile = (name) => gameNames().some((each) => sameName(each, name));
export const isDataFile = (path) => sameName(path, studio.names.data);
// What import reads beside the game files: the originals it kept, and its history.
export const isKeptFile = (name) => gameNames().some((each) => sameName(each + studio.names.kept, name));
export const inHistory = (path) => path.startsWith(`${studio.names.history}/`);

// The viewer's own copy of a game file, by the name its folder gives it.
export function viewerFile(name) {
  const run = current.run;
  if (!run || !run.hooks || !run.hooks.folderNames) return null;
  const found = spellingOf(run.hooks.folderNames(), name);
  return found ? { name: found, bytes: run.hooks.readFile(found) } : null;
}

// The viewer's own files back, where it shows the game with a mod over it:
// a command reads the game as the folder holds it.
export function endLook() {
  const look = studio.look, run = current.run;
  studio.look = null;
  if (!look || look.run !== run || run.ended) return;
  for (const [name, bytes] of look.files) {
    run.hooks.replaceFile(name, bytes);
    run.changedFiles.add(name.toLowerCase());
  }
  wake();
}

// The toolkit's game folder: made once for each folder opened (or the demo,
// from the viewer's files), then changed only by imports. It holds what an
// import reads: every spelling of the game files (the toolkit picks as it
// does natively), the originals kept beside them and the history, so that
// an import keeps an older original as natively and adds to the history.
// The viewer's unpacked data file comes along, so that an import writes it
// too and the viewer can show the change.
export async function gameFolderReady(FS) {
  endLook();
  const source = current.source;
  if (studio.source !== source) {
    const files = new Map();
    if (source.demo) {
      for (const name of [studio.names.archive, studio.names.bank]) {
        const found = viewerFile(name);
        if (found) files.set(found.name, found.bytes);
      }
    } else {
      for (const [name, file] of source.files) {
        if (isGameFile(name) || isKeptFile(name)) files.set(name, new Uint8Array(await file.arrayBuffer()));
      }
      for (const [path, file] of source.inside) {
        if (inHistory(path)) files.set(path, new Uint8Array(await file.arrayBuffer()));
      }
    }
    fillFolder(FS, toolkitGame, files);
    studio.opened = files;
    studio.source = source;
  }
  const data = viewerFile(studio.names.data);
  if (data) FS.writeFile(`${toolkitGame}/${data.name}`, data.bytes);
}

// One command to its end, as `mok2dump ARGS...` in FOLDER.
export function toolkitCommand(args, folder = '/') {
  return toolkitCall(args, folder, (module) => module.callMain(args));
}

// CALL on the module in FOLDER, its output taken as a command's; ARGS name it.
export async function toolkitCall(args, folder, call) {
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  module.FS.chdir(folder);
  studio.output = [];
  let status;
  try {
    status = call(module);
  } catch (error) {
    // An abort leaves the module unusable: the next command makes another.
    studio.toolkit = null;
    studio.source = null;
    studio.output.push({ stream: 'err', text: `The toolkit stopped: ${error}` });
    status = 1;
  }
  // A progress bar is for a terminal; the page has its own status line.
  const lines = studio.output.filter((line) => !line.text.startsWith('\r'));
  studio.output = null;
  module.FS.chdir('/');
  studio.last = { args, status, lines,
                  out: lines.filter((l) => l.stream === 'out').map((l) => l.text),
                  err: lines.filter((l) => l.stream === 'err').map((l) => l.text) };
  return studio.last;
}
