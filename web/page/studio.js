// The modder's toolkit on the page: the same commands as `mok2dump COMMAND`
// (mok2toolkit.js, built from the native toolkit's code), run on a game folder
// the page holds in the toolkit's memory. Export gives zips of what the
// commands write; import shows the command's own report, applies all of it or
// nothing, hands the changed files to the viewer, and offers what it wrote as
// a zip, or writes it into the folder itself where the browser gives the
// page one. The folder's names and what a dropped file is come from the toolkit.
import { zipSync } from './fflate.js';
import { canWriteFolders, folderFiles as writableFolderFiles, giveFolderTurn, takeFolderTurn, writeFolder } from './folder_write.js';
import { byId, commandStatus, current, download, wake } from './shared.js';
import {
  fillFolder, gameFolderReady, inHistory, isDataFile, isGameFile, isKeptFile, removeTree, studio, toolkitCall,
  toolkitCommand, toolkitEdits, toolkitGame, toolkitModule, toolkitOut, treeFiles, viewerFile,
} from './toolkit_folder.js';

export { studio, toolkitModule };

const zipNames = { pictures: 'mok2dump-pictures.zip', sheet: 'mok2dump-sheet.zip',
                   palettes: 'mok2dump-palettes.zip', game: 'mok2dump-game-files.zip' };

// --format's choices are the rows of the toolkit's own table in this build
// (GIF, on giflib, is natively's only): each named and explained as in its help.
async function fillFormatChoices() {
  const module = await toolkitModule();
  const select = byId('export-format');
  select.replaceChildren();
  for (const row of module.ccall('pictureFormatRows', 'string', [], []).split('\n').filter(Boolean)) {
    const [name, about, can] = row.split('\t');
    const option = new Option(`${name} (${about})`, name);
    option.dataset.can = can;
    select.append(option);
  }
  formatChosen();
}

// The options a format cannot take are not offered with it.
function formatChosen() {
  const option = byId('export-format').selectedOptions[0];
  const can = option && option.dataset.can !== undefined ? option.dataset.can : 'ts';
  byId('export-transparent').disabled = !can.includes('t');
  byId('export-scale').disabled = !can.includes('s');
}

function report(text) { byId('studio-report').textContent = text; }
export const reportLines = (results) => results.flatMap((r) => r.lines.map((l) => l.text)).join('\n');

// ---- Export ----------------------------------------------------------

function exportChoices() {
  const palette = byId('export-palette').value;
  const transparent = byId('export-transparent').disabled ? '' : byId('export-transparent').value;
  const scale = byId('export-scale').disabled ? '1' : byId('export-scale').value;
  const sprites = byId('export-sprites').value.trim();
  return { palette, transparent, sprites, scale, format: byId('export-format').value };
}

// The command's output folder, zipped as it is.
async function exportAsZip(command, zipName, outputArg) {
  const module = await toolkitModule();
  const folder = `${toolkitOut}/${++studio.outputs}`;
  module.FS.mkdirTree(folder);
  commandStatus(`Running ${command[0]}…`);
  const result = await toolkitCommand([...command, '-C', toolkitGame, '-o', outputArg(folder)]);
  commandStatus('');
  report(reportLines([result]));
  const files = treeFiles(module.FS, folder);
  removeTree(module.FS, folder);
  if (result.status !== 0 || !files.size) return result;
  const zipped = {};
  // A PNG file's data is deflated already: stored, it costs no time again.
  for (const [name, bytes] of files) zipped[name] = /\.png$/i.test(name) ? [bytes, { level: 0 }] : bytes;
  download(zipName, zipSync(zipped, { level: 6 }), 'application/zip');
  report(`${reportLines([result])}\n${files.size} files in ${zipName}`.trim());
  return result;
}

export function exportPictures() {
  const c = exportChoices();
  const args = ['export', '--format', c.format, '--palette', c.palette];
  if (c.transparent !== '') args.push('--transparent', c.transparent);
  if (c.scale !== '1') args.push('--scale', c.scale);
  if (c.sprites) args.push('--sprites', c.sprites);
  return exportAsZip(args, zipNames.pictures, (folder) => folder);
}

function exportSheet() {
  const c = exportChoices();
  const args = ['sheet'];
  if (c.palette !== 'all') args.push('--palette', c.palette);
  if (c.transparent !== '') args.push('--transparent', c.transparent);
  if (c.sprites) args.push('--sprites', c.sprites);
  return exportAsZip(args, zipNames.sheet, (folder) => `${folder}/sheet.png`);
}

function exportPalettes() {
  return exportAsZip(['palettes', '--palette', exportChoices().palette], zipNames.palettes, (folder) => folder);
}

// ---- Import ------------------------------------------------------------

const editKind = (module, name) => module.ccall('editKind', 'string', ['string'], [name]);

// The options the import controls are set to.
function importOptions() {
  const options = [];
  const match = byId('import-palette').value, transparent = byId('import-transparent').value;
  if (match !== '') options.push('--palette', match);
  if (transparent !== '') options.push('--transparent', transparent);
  const colours = byId('import-match').value;
  if (colours === 'by-index') options.push('--by-index');
  else if (colours !== 'exact') options.push('--match', colours);
  return options;
}

// The one import for what was dropped: the pictures and folders, each
// atlas with --sheet (its picture beside it), each palette file with
// --palette-file, so that all of it lands or none by the toolkit's own
// transaction; with --dry-run, the preview. What each file is, and the
// palette a palette file goes into, the toolkit says; null for nothing to import.
function importCommand(module, dryRun) {
  const kinds = [...studio.edits.keys()].filter((name) => !name.includes('/'))
    .map((name) => ({ name, kind: editKind(module, name) }));
  const atlases = kinds.filter((k) => k.kind === 'atlas').map((k) => k.name);
  const pictures = [...kinds.filter((k) => k.kind === 'picture').map((k) => k.name), ...studio.folders];
  // A picture that is no sprite's is a sheet's when an atlas came with it.
  const palettes = kinds.filter((k) => k.kind.startsWith('palette') && !(atlases.length && /\.png$/i.test(k.name)))
    .map((k) => k.name);
  if (!pictures.length && !atlases.length && !palettes.length) return null;
  return ['import', ...importOptions(), ...(dryRun ? ['--dry-run'] : []), ...atlases.flatMap((atlas) => ['--sheet', atlas]),
    ...palettes.flatMap((palette) => ['--palette-file', palette]), ...pictures];
}

// Runs the import on the game folder itself, the edits folder its own.
async function runImport(command) {
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  const result = await toolkitCommand([command[0], '-C', toolkitGame, ...command.slice(1)], toolkitEdits);
  return { module, results: [result], ok: result.status === 0 };
}

// What the edits would do: import --dry-run's report, palette files and all.
async function previewEdits() {
  byId('import-apply').disabled = true;
  studio.preview = null;
  const module = await toolkitModule();
  const command = importCommand(module, true);
  const refused = studio.refused.join('\n');
  if (!command) {
    report([refused, studio.edits.size ? 'None of these files is a picture, sheet or palette file import takes.' : '']
      .filter(Boolean).join('\n'));
    return;
  }
  const { results, ok } = await runImport(command);
  studio.preview = results;
  report([refused, reportLines(results)].filter(Boolean).join('\n'));
  byId('import-apply').disabled = !ok;
}

// A dropped name is only ever a name in the edits folder.
export const plainName = (name) => name !== '' && name !== '.' && name !== '..' && !/[/\\\0]/.test(name);

// Takes the dropped files ({name, file}) and folders ({name, files}): each
// refused before it is copied when its name is no plain name or the toolkit
// would not read it for its size. A folder brings only what import DIR reads
// of it: its own sprite files, not those in folders inside it.
export async function takeEdits(dropped) {
  // What was said of the last files is withdrawn at once.
  studio.preview = null;
  byId('import-apply').disabled = true;
  const module = await toolkitModule();
  studio.edits = new Map();
  studio.folders = [];
  studio.refused = [];
  const sizeRefusal = (label, file) => module.ccall('editSizeRefusal', 'string', ['string', 'number'], [label, file.size]);
  const taken = new Map();
  const take = (path, file) => {
    const refusal = sizeRefusal(path, file);
    if (refusal) studio.refused.push(refusal);
    else taken.set(path, file);
  };
  for (const each of dropped) {
    if (!plainName(each.name) || taken.has(each.name) || studio.folders.includes(each.name)) {
      studio.refused.push(`${JSON.stringify(each.name)}: not a plain file name, or one given twice; not taken`);
      continue;
    }
    if (!each.files) {
      take(each.name, each.file);
      continue;
    }
    studio.folders.push(each.name);
    for (const file of each.files) {
      if (plainName(file.name) && editKind(module, file.name) === 'picture') take(`${each.name}/${file.name}`, file);
    }
  }
  // One read of them all, cut up after: read one by one, 460 pictures took 70 ms.
  const whole = new Uint8Array(await new Blob([...taken.values()]).arrayBuffer());
  let at = 0;
  for (const [path, file] of taken) {
    studio.edits.set(path, whole.subarray(at, at + file.size));
    at += file.size;
  }
  fillFolder(module.FS, toolkitEdits, studio.edits);
  for (const folder of studio.folders) module.FS.mkdirTree(`${toolkitEdits}/${folder}`);
  await previewEdits();
}

function sameBytes(a, b) {
  if (!a || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The top-level game files, by name, as a map of their bytes.
function gameFiles(FS) {
  const files = new Map();
  for (const name of FS.readdir(toolkitGame)) {
    const path = `${toolkitGame}/${name}`;
    if (isGameFile(name) && FS.isFile(FS.stat(path).mode)) files.set(name, FS.readFile(path));
  }
  return files;
}

// The game folder's files as the folder on disk would hold them: the
// viewer's unpacked data file only where the folder had one.
function folderState(FS) {
  const files = treeFiles(FS, toolkitGame);
  for (const path of files.keys()) if (isDataFile(path) && !studio.opened.has(path)) files.delete(path);
  return files;
}

// The order files are put in place: the history's kept files, an original
// before the file it keeps, the game files, and the history's index last,
// so that at every moment the index names only files that are there.
function placeOrder(path) {
  if (inHistory(path)) return path.endsWith('/index.json') ? 3 : 0;
  return isKeptFile(path) ? 1 : 2;
}

// Under the lock a native import would wait for, the folder on disk is read
// again when another writer changed it since the page read it, so that
// the command starts from what is there, as a native import would.
async function freshFromDisk(FS, handle) {
  const { files, inside } = await writableFolderFiles(handle);
  const disk = new Map();
  for (const [name, file] of files) {
    if (isGameFile(name) || isKeptFile(name)) disk.set(name, new Uint8Array(await file.arrayBuffer()));
  }
  for (const [path, file] of inside) if (inHistory(path)) disk.set(path, new Uint8Array(await file.arrayBuffer()));
  const same = disk.size === studio.opened.size && [...disk].every(([path, bytes]) => sameBytes(studio.opened.get(path), bytes));
  if (same) return;
  const data = viewerFile(studio.names.data);
  fillFolder(FS, toolkitGame, disk);
  if (data && !disk.has(data.name)) FS.writeFile(`${toolkitGame}/${data.name}`, data.bytes);
  studio.opened = disk;
  current.source.files = files;
  current.source.inside = inside;
}

// The changed game files to the viewer at once, and to the next run.
function handToViewer(before, after) {
  const source = current.source, run = current.run;
  for (const [name, bytes] of after) {
    if (sameBytes(before.get(name), bytes)) continue;
    if (!source.demo && !isDataFile(name)) source.files.set(name, new File([bytes], name));
    if (run && run.hooks && run.hooks.replaceFile && !run.ended) {
      run.hooks.replaceFile(name, bytes);
      run.changedFiles.add(name.toLowerCase());
    }
  }
  if (source.demo) {
    // From now on the folder is this one: starting again shows the edits.
    source.demo = false;
    source.files = new Map([...after].filter(([name]) => !isDataFile(name))
      .map(([name, bytes]) => [name, new File([bytes], name)]));
    source.inside = new Map();
  }
  wake();
}

// A command that writes the game folder (ACT gives {results, ok}), in turn
// with the folder's other writers. With the folder open for writing, what
// it wrote goes into the folder on disk, all or nothing, before the viewer
// sees it; a failure there puts the page's copy back as the folder is.
// Otherwise it is held for the zip.
export async function writingTurn(module, act) {
  await gameFolderReady(module.FS);
  const handle = current.source.handle;
  let holder = null;
  if (handle) {
    const waiting = () => report(`${studio.names.lock}: another import is writing there; waiting for it to finish`);
    try {
      holder = await takeFolderTurn(handle, studio.names.lock, waiting);
    } catch (error) {
      return { results: [], ok: false, problem: error.message };
    }
  }
  try {
    const before = gameFiles(module.FS);
    if (handle) await freshFromDisk(module.FS, handle);
    const outcome = await act();
    if (!outcome.ok) return outcome;
    if (handle) {
      const now = folderState(module.FS);
      const changes = new Map([...now].filter(([path, bytes]) => !sameBytes(studio.opened.get(path), bytes)));
      const removed = [...studio.opened.keys()].filter((path) => !now.has(path));
      try {
        await writeFolder(handle, { changes, removed, seen: studio.opened, order: placeOrder });
      } catch (error) {
        const data = viewerFile(studio.names.data);
        fillFolder(module.FS, toolkitGame, studio.opened);
        if (data && !studio.opened.has(data.name)) module.FS.writeFile(`${toolkitGame}/${data.name}`, data.bytes);
        return { ...outcome, ok: false, problem: error.message };
      }
      studio.opened = now;
    } else {
      studio.unsaved = true;
      byId('take-home').disabled = false;
    }
    handToViewer(before, gameFiles(module.FS));
    return outcome;
  } finally {
    if (holder) await giveFolderTurn(handle, studio.names.lock, holder).catch(() => {});
  }
}

const outcomeLines = (outcome) => [reportLines(outcome.results), outcome.problem || ''].filter(Boolean).join('\n');

// The import for real (the preview was its --dry-run); the viewer takes
// the changed files at once, and a restart begins from them.
export async function applyEdits() {
  byId('import-apply').disabled = true;
  const module = await toolkitModule();
  const command = importCommand(module, false);
  const outcome = command ? await writingTurn(module, () => runImport(command)) : { results: [], ok: false };
  report(outcomeLines(outcome) + (outcome.ok ? '' : '\nNothing was changed.'));
  return outcome;
}

// The history of imports into the folder, and a step back, as `mok2dump
// history` and `mok2dump undo` give them.
export async function showHistory() {
  const result = await toolkitCommand(['history', '-C', toolkitGame]);
  report(reportLines([result]));
  return result;
}

export async function undoStep() {
  const module = await toolkitModule();
  const outcome = await writingTurn(module, async () => {
    const result = await toolkitCommand(['undo', '-C', toolkitGame]);
    return { results: [result], ok: result.status === 0 };
  });
  report(outcomeLines(outcome));
  return outcome;
}

// ---- A folder of edits, watched ---------------------------------------------

const watchPollMs = 250;

// Each save into the folder imported as watch imports it, by watch's own
// code: the files saved since the last look, once they have stayed as they
// are for one more look, in one burst, palette files among them (pictures
// matched against their new colours). The browser tells of no change: the folder is polled by
// each file's size and time of change.
export async function watchEdits(handle) {
  studio.watching = handle;
  const module = await toolkitModule();
  const stamp = (file) => `${file.size}:${file.lastModified}`;
  let known = null, pending = new Map();
  byId('watch-state').textContent = `Watching ${handle.name}: each save is imported.`;
  while (studio.watching === handle) {
    const now = new Map();
    for await (const [name, entry] of handle.entries()) {
      if (entry.kind !== 'file' || !plainName(name) || editKind(module, name) === '' ) continue;
      const file = await entry.getFile();
      now.set(name, { file, stamp: stamp(file) });
    }
    if (known === null) known = new Map([...now].map(([name, seen]) => [name, seen.stamp]));
    const saved = [...now].filter(([name, seen]) => known.get(name) !== seen.stamp);
    const settled = saved.length && saved.every(([name, seen]) => pending.get(name) === seen.stamp);
    pending = new Map(saved.map(([name, seen]) => [name, seen.stamp]));
    if (settled) {
      for (const [name, seen] of saved) known.set(name, seen.stamp);
      pending = new Map();
      await importSaves(module, saved.map(([name, seen]) => ({ name, file: seen.file })));
    }
    await new Promise((resolve) => setTimeout(resolve, watchPollMs));
  }
}

async function importSaves(module, saves) {
  const files = new Map();
  for (const { name, file } of saves) {
    const refusal = module.ccall('editSizeRefusal', 'string', ['string', 'number'], [name, file.size]);
    if (refusal) { report(refusal); return; }
    files.set(name, new Uint8Array(await file.arrayBuffer()));
  }
  fillFolder(module.FS, toolkitEdits, files);
  const number = (value) => (value === '' ? -1 : Number(value));
  const palette = number(byId('import-palette').value), transparent = number(byId('import-transparent').value);
  const match = byId('import-match').value;
  const outcome = await writingTurn(module, async () => {
    const result = await toolkitCall(['watch', '-C', toolkitGame, toolkitEdits], '/', (toolkit) => toolkit.ccall(
      'watchBurst', 'number', ['string', 'string', 'string', 'number', 'number', 'string'],
      [toolkitGame, toolkitEdits, [...files.keys()].join('\n'), palette, transparent, match]));
    return { results: [result], ok: result.status === 0 };
  });
  report(outcomeLines(outcome));
  studio.lastWatched = outcome;
}

// Why a file that an import wrote is in the zip.
function whyInZip(path) {
  if (inHistory(path)) return 'the history of imports, for undo and history in the folder';
  if (isKeptFile(path)) return 'the original, kept as import keeps it: the folder had none';
  return 'changed by the import';
}

// Exactly the files the imports wrote into the folder as it was opened,
// as native import would have written them there; the unpacked data file is
// the viewer's, not the game's. An original the folder had is never in it.
export async function takeHome() {
  const module = await toolkitModule();
  const now = treeFiles(module.FS, toolkitGame);
  const zipped = {}, lines = [];
  for (const [path, bytes] of now) {
    if (isDataFile(path) || sameBytes(studio.opened.get(path), bytes)) continue;
    zipped[path] = bytes;
    lines.push(`${path}: ${whyInZip(path)}`);
  }
  for (const path of studio.opened.keys()) {
    if (isKeptFile(path) && now.has(path)) lines.push(`${path}: not in the zip; the folder's own original stays`);
    if (!now.has(path) && !isDataFile(path)) lines.push(`${path}: no longer kept; delete it from the folder`);
  }
  if (!Object.keys(zipped).length) return;
  download(zipNames.game, zipSync(zipped, { level: 6 }), 'application/zip');
  studio.unsaved = false;
  report(`${zipNames.game}, to unpack into the game's folder:\n${lines.join('\n')}`);
}

// ---- Leaving applied edits -------------------------------------------

const leaveQuestion = 'The edits applied to this folder have not been taken home. Leave them?';

// Whether the page may drop what it holds: yes when nothing applied is
// unsaved, else the user's answer.
export function mayDropEdits() {
  return !studio.unsaved || window.confirm(leaveQuestion);
}

window.addEventListener('beforeunload', (event) => {
  if (!studio.unsaved) return;
  event.preventDefault();
  event.returnValue = leaveQuestion;
});

// ---- The controls ------------------------------------------------------

export function studioOpened(from) {
  if (byId('studio').hidden) fillFormatChoices();
  byId('studio').hidden = false;
  byId('folder-state').textContent = from.handle
    ? `Open for writing: Apply and Undo write into ${from.handle.name} itself, as mok2dump import and undo do.` : '';
  if (studio.source && studio.source !== from) {
    studio.edits = new Map();
    studio.folders = [];
    studio.unsaved = false;
    studio.watching = null;
    byId('watch-state').textContent = '';
    report('');
    byId('import-apply').disabled = true;
    byId('take-home').disabled = true;
  }
}

function fillChoices(select, values) {
  for (const value of values) select.append(new Option(value, value));
}
const digits = (count) => Array.from({ length: count }, (_, i) => String(i));
fillChoices(byId('export-palette'), digits(10));
fillChoices(byId('export-transparent'), digits(16));
fillChoices(byId('import-palette'), digits(10));
fillChoices(byId('import-transparent'), digits(16));

// Picked files are files; picked folders come as their files, each with its path.
function pickedEdits(fileList) {
  const folders = new Map(), dropped = [];
  for (const file of fileList) {
    const parts = (file.webkitRelativePath || file.name).split('/');
    if (parts.length === 1) { dropped.push({ name: file.name, file }); continue; }
    if (parts.length !== 2) continue;
    if (!folders.has(parts[0])) folders.set(parts[0], { name: parts[0], files: [] });
    folders.get(parts[0]).files.push(file);
  }
  return [...dropped, ...folders.values()];
}

// A dropped folder's own files, as import DIR lists them.
function droppedFolderFiles(entry) {
  return new Promise((resolve) => {
    const reader = entry.createReader(), files = [];
    const readMore = () => reader.readEntries(async (entries) => {
      if (!entries.length) { resolve(files); return; }
      for (const each of entries) {
        if (each.isFile) files.push(await new Promise((done) => each.file(done, () => done(null))));
      }
      readMore();
    }, () => resolve(files));
    readMore();
  });
}

// What the drop holds, taken before its handler returns (the browser then
// empties it): its folders are read afterwards.
async function droppedEdits(transfer) {
  const items = [...(transfer.items || [])].filter((item) => item.kind === 'file');
  const held = items.map((item) => ({ entry: item.webkitGetAsEntry && item.webkitGetAsEntry(), file: item.getAsFile() }));
  if (!held.length) return [...transfer.files].map((file) => ({ name: file.name, file }));
  const dropped = [];
  for (const { entry, file } of held) {
    if (entry && entry.isDirectory) dropped.push({ name: entry.name, files: (await droppedFolderFiles(entry)).filter(Boolean) });
    else if (file) dropped.push({ name: file.name, file });
  }
  return dropped;
}

byId('export-format').addEventListener('change', formatChosen);
byId('export-pictures').addEventListener('click', exportPictures);
byId('export-sheet').addEventListener('click', exportSheet);
byId('export-palettes').addEventListener('click', exportPalettes);
byId('edit-files').addEventListener('change', (event) => takeEdits(pickedEdits(event.target.files)));
byId('edit-folder').addEventListener('change', (event) => takeEdits(pickedEdits(event.target.files)));
byId('import-palette').addEventListener('change', previewEdits);
byId('import-transparent').addEventListener('change', previewEdits);
byId('import-match').addEventListener('change', previewEdits);
byId('import-apply').addEventListener('click', applyEdits);
byId('take-home').addEventListener('click', takeHome);
byId('undo').addEventListener('click', undoStep);
byId('history').addEventListener('click', showHistory);
// Where the browser can give the page a folder, it can watch one.
byId('watch-edits').hidden = !canWriteFolders();
byId('watch-edits').addEventListener('click', async () => {
  try {
    watchEdits(await window.showDirectoryPicker({ mode: 'read' }));
  } catch (error) {
    if (error.name !== 'AbortError') report(`${error.message}`);
  }
});

const editDrop = byId('edit-drop');
editDrop.addEventListener('dragover', (event) => { event.preventDefault(); event.stopPropagation(); editDrop.classList.add('over'); });
editDrop.addEventListener('dragleave', () => editDrop.classList.remove('over'));
editDrop.addEventListener('drop', (event) => {
  // Edits, not a folder to open: the page's own drop handler never sees them.
  event.preventDefault();
  event.stopPropagation();
  editDrop.classList.remove('over');
  droppedEdits(event.dataTransfer).then(takeEdits);
});
