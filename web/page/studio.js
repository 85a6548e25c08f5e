// The modder's toolkit on the page: the same commands as `mok2dump COMMAND`
// (mok2toolkit.js, built from the native toolkit's code), run on a game folder
// the page holds in the toolkit's memory. Export gives zips of what the
// commands write; import shows the commands' own report, applies all of it or
// nothing, hands the changed files to the viewer, and offers them as a zip.
'use strict';

const toolkitGame = '/game', toolkitTrial = '/trial', toolkitEdits = '/edits', toolkitOut = '/out';
// The game's files as the toolkit reads and writes them (DOS matches names in any case).
const archiveName = 'Sprites.sqz', dataName = 'Sprites.m2', bankName = 'Mok2.pal';
const keptSuffix = '.orig';
const zipNames = { pictures: 'mok2dump-pictures.zip', sheet: 'mok2dump-sheet.zip',
                   palettes: 'mok2dump-palettes.zip', game: 'mok2dump-game-files.zip' };
const spritePicture = /^S\d{3}(P\d)?\.[a-z]+$/i;
// Palette files by the extensions of the toolkit's own table, once its module
// is there; a PNG is a palette only when it is no sprite's picture.
let paletteFile = null;
const sheetAtlas = /\.json$/i;

const studio = {
  toolkit: null,          // the module's promise
  output: null,           // the running command's lines, as {stream, text}
  source: null,           // what the toolkit's game folder was made from
  edits: new Map(),       // the dropped files, by name
  outputs: 0,
  last: null,             // the last command's {args, status, lines, out, err}
  preview: null,          // the commands' results of the last preview
};

// Loaded before page.js, whose names it uses only once the page runs.
const byId = (id) => document.getElementById(id);
const sameName = (a, b) => a.toLowerCase() === b.toLowerCase();

// ---- The toolkit's module and its file system ---------------------------

function toolkitModule() {
  if (!studio.toolkit) {
    const lines = (stream) => (text) => { if (studio.output) studio.output.push({ stream, text }); };
    studio.toolkit = createMok2toolkit({ print: lines('out'), printErr: lines('err') }).then((module) => {
      const names = module.ccall('paletteFileNames', 'string', [], []).split('\n').filter((n) => n && n !== 'png');
      paletteFile = new RegExp(`\\.(${names.join('|')})$`, 'i');
      return module;
    });
  }
  return studio.toolkit;
}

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

function removeTree(FS, path) {
  if (!FS.analyzePath(path).exists) return;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const inside = `${path}/${name}`;
    if (FS.isDir(FS.stat(inside).mode)) removeTree(FS, inside); else FS.unlink(inside);
  }
  FS.rmdir(path);
}

function filesIn(FS, folder) {
  const files = new Map();
  for (const name of FS.readdir(folder)) {
    const path = `${folder}/${name}`;
    if (FS.isFile(FS.stat(path).mode)) files.set(name, FS.readFile(path));
  }
  return files;
}

function fillFolder(FS, folder, files) {
  removeTree(FS, folder);
  FS.mkdir(folder);
  for (const [name, bytes] of files) FS.writeFile(`${folder}/${name}`, bytes);
}

const isGameFile = (name) => [archiveName, dataName, bankName].some((each) => sameName(each, name));

// The viewer's own copy of a game file, by the name its folder gives it.
function viewerFile(name) {
  if (!run || !run.hooks || !run.hooks.folderNames) return null;
  const found = run.hooks.folderNames().find((each) => sameName(each, name));
  return found ? { name: found, bytes: run.hooks.readFile(found) } : null;
}

// The toolkit's game folder: made once for each folder opened (or the demo,
// from the viewer's files), then changed only by imports, so that their
// .orig files are kept as natively. The viewer's unpacked data file comes
// along, so that an import writes it too and the viewer can show the change.
async function gameFolderReady(FS) {
  if (studio.source !== source) {
    const files = new Map();
    if (source.demo) {
      for (const name of [archiveName, bankName]) {
        const found = viewerFile(name);
        if (found) files.set(found.name, found.bytes);
      }
    } else {
      for (const [name, file] of source.files) {
        if (isGameFile(name)) files.set(name, new Uint8Array(await file.arrayBuffer()));
      }
    }
    fillFolder(FS, toolkitGame, files);
    studio.source = source;
  }
  const data = viewerFile(dataName);
  if (data) FS.writeFile(`${toolkitGame}/${data.name}`, data.bytes);
}

// One command to its end, as `mok2dump ARGS...` in FOLDER.
async function toolkitCommand(args, folder = '/') {
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  module.FS.chdir(folder);
  studio.output = [];
  let status;
  try {
    status = module.callMain(args);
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

function report(text) { byId('studio-report').textContent = text; }
const reportLines = (results) => results.flatMap((r) => r.lines.map((l) => l.text)).join('\n');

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
  setStatus(`Running ${command[0]}…`);
  const result = await toolkitCommand([...command, '-C', toolkitGame, '-o', outputArg(folder)]);
  setStatus('');
  report(reportLines([result]));
  const files = filesIn(module.FS, folder);
  removeTree(module.FS, folder);
  if (result.status !== 0 || !files.size) return result;
  const zipped = {};
  // A PNG file's data is deflated already: stored, it costs no time again.
  for (const [name, bytes] of files) zipped[name] = /\.png$/i.test(name) ? [bytes, { level: 0 }] : bytes;
  download(zipName, fflate.zipSync(zipped, { level: 6 }), 'application/zip');
  report(`${reportLines([result])}\n${files.size} files in ${zipName}`.trim());
  return result;
}

function exportPictures() {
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

// The commands for the dropped files: the pictures in one import, each
// atlas in one of its own (its picture beside it), each palette file into
// the palette its name gives (palette3.gpl), or the one chosen.
function importCommands(dryRun) {
  const names = [...studio.edits.keys()];
  const atlases = names.filter((n) => sheetAtlas.test(n));
  const pictures = names.filter((n) => spritePicture.test(n));
  const palettes = names.filter((n) => paletteFile.test(n) ||
    (/\.png$/i.test(n) && !spritePicture.test(n) && !atlases.length));
  const options = [];
  const match = byId('import-palette').value, transparent = byId('import-transparent').value;
  if (match !== '') options.push('--palette', match);
  if (transparent !== '') options.push('--transparent', transparent);
  const colours = byId('import-match').value;
  if (colours !== 'exact') options.push('--match', colours);
  const dry = dryRun ? ['--dry-run'] : [];
  const commands = [];
  if (pictures.length) commands.push(['import', ...options, ...dry, ...pictures]);
  for (const atlas of atlases) commands.push(['import', ...options, ...dry, '--sheet', atlas]);
  for (const file of palettes) {
    const digit = file.match(/(\d)[^\d]*$/);
    const number = digit ? digit[1] : match;
    commands.push(number === '' ? ['import-palette', file] : ['import-palette', '--palette', number, file]);
  }
  return commands;
}

// Runs the commands in turn on a copy of the game folder (.orig files and
// all), stopping at the first that fails. The copy is the result.
async function onTrialFolder(commands) {
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  fillFolder(module.FS, toolkitTrial, filesIn(module.FS, toolkitGame));
  const results = [];
  for (const command of commands) {
    const result = await toolkitCommand([command[0], '-C', toolkitTrial, ...command.slice(1)], toolkitEdits);
    results.push(result);
    if (result.status !== 0) break;
  }
  return { module, results, ok: results.every((r) => r.status === 0) };
}

// What the edits would do: import's --dry-run report for the pictures and
// sheets; a palette file tried on the copy, with import-palette's own words.
async function previewEdits() {
  byId('import-apply').disabled = true;
  studio.preview = null;
  const commands = importCommands(true);
  if (!commands.length) {
    report(studio.edits.size ? 'None of these files is a picture, sheet or palette file import takes.' : '');
    return;
  }
  const { results, ok } = await onTrialFolder(commands);
  studio.preview = results;
  report(reportLines(results));
  byId('import-apply').disabled = !ok;
}

async function takeEdits(fileList) {
  // What was said of the last files is withdrawn at once.
  studio.preview = null;
  byId('import-apply').disabled = true;
  const module = await toolkitModule();
  studio.edits = new Map();
  for (const file of fileList) studio.edits.set(file.name, new Uint8Array(await file.arrayBuffer()));
  fillFolder(module.FS, toolkitEdits, studio.edits);
  await previewEdits();
}

// All the commands on the copy, then the copy becomes the game folder; the
// viewer takes the changed files at once, and a restart begins from them.
async function applyEdits() {
  byId('import-apply').disabled = true;
  const { module, results, ok } = await onTrialFolder(importCommands(false));
  report(reportLines(results) + (ok ? '' : '\nNothing was changed.'));
  if (!ok) return;
  const before = filesIn(module.FS, toolkitGame);
  const after = filesIn(module.FS, toolkitTrial);
  fillFolder(module.FS, toolkitGame, after);
  removeTree(module.FS, toolkitTrial);
  const changed = [...after].filter(([name, bytes]) => !sameBytes(before.get(name), bytes));
  for (const [name, bytes] of changed) {
    if (name.endsWith(keptSuffix)) continue;
    if (!source.demo && !sameName(name, dataName)) source.files.set(name, new File([bytes], name));
    if (run && run.hooks && run.hooks.replaceFile && !run.ended) {
      run.hooks.replaceFile(name, bytes);
      run.changedFiles.add(name.toLowerCase());
    }
  }
  if (source.demo) {
    // From now on the folder is this one: starting again shows the edits.
    source.demo = false;
    source.files = new Map([...after].filter(([name]) => isGameFile(name) && !sameName(name, dataName))
      .map(([name, bytes]) => [name, new File([bytes], name)]));
  }
  byId('take-home').disabled = false;
  wake();
}

function sameBytes(a, b) {
  if (!a || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The changed game files as import wrote them, each with the original it
// kept beside it; the unpacked data file is the viewer's, not the game's.
async function takeHome() {
  const module = await toolkitModule();
  const files = filesIn(module.FS, toolkitGame);
  const zipped = {};
  for (const [name, bytes] of files) {
    if (!name.endsWith(keptSuffix)) continue;
    const kept = name.slice(0, -keptSuffix.length);
    if (!files.has(kept) || sameName(kept, dataName)) continue;
    zipped[kept] = files.get(kept);
    zipped[name] = bytes;
  }
  if (!Object.keys(zipped).length) return;
  download(zipNames.game, fflate.zipSync(zipped, { level: 6 }), 'application/zip');
}

// ---- The controls ------------------------------------------------------

function studioOpened(from) {
  if (byId('studio').hidden) fillFormatChoices();
  byId('studio').hidden = false;
  if (studio.source && studio.source !== from) {
    studio.edits = new Map();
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

byId('export-format').addEventListener('change', formatChosen);
byId('export-pictures').addEventListener('click', exportPictures);
byId('export-sheet').addEventListener('click', exportSheet);
byId('export-palettes').addEventListener('click', exportPalettes);
byId('edit-files').addEventListener('change', (event) => takeEdits(event.target.files));
byId('import-palette').addEventListener('change', previewEdits);
byId('import-transparent').addEventListener('change', previewEdits);
byId('import-match').addEventListener('change', previewEdits);
byId('import-apply').addEventListener('click', applyEdits);
byId('take-home').addEventListener('click', takeHome);

const editDrop = byId('edit-drop');
editDrop.addEventListener('dragover', (event) => { event.preventDefault(); event.stopPropagation(); editDrop.classList.add('over'); });
editDrop.addEventListener('dragleave', () => editDrop.classList.remove('over'));
editDrop.addEventListener('drop', (event) => {
  // Edits, not a folder to open: the page's own drop handler never sees them.
  event.preventDefault();
  event.stopPropagation();
  editDrop.classList.remove('over');
  takeEdits(event.dataTransfer.files);
});
