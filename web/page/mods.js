// A mod on the page, by the toolkit's own commands as `mok2dump` runs them:
// a dropped or picked .m2mod is shown (show), checked against the folder
// (apply --dry-run) and looked at with the game, the viewer drawing from a
// copy with the mod on it, as `mok2dump --mod` does; applied to the folder
// in the turn every edit takes (apply); and what was applied in the page
// saved as a mod (pack), the bytes native pack writes from the same folder.
import { byId, current, download, wake } from './shared.js';
import {
  fillFolder, gameFolderReady, isGameFile, removeTree, studio, toolkitCommand, toolkitGame, toolkitModule,
  toolkitTrial, treeFiles, viewerFile,
} from './toolkit_folder.js';
import { plainName, reportLines, writingTurn } from './studio.js';

const modFolder = '/mods', savedFolder = '/saved';
const savedModName = 'changes.m2mod';

// The mod on show: its name in the toolkit's mod folder, show's and
// apply --dry-run's results, and whether it would go on the folder.
export const mods = { name: null, show: null, check: null, fits: false, applied: null, saved: null };

function modReport(text) { byId('mod-report').textContent = text; }

function offer(fits) {
  byId('mod-apply').disabled = !fits;
}

// The viewer's files while it shows the game with a mod over it: its own
// are kept in studio.look, which the toolkit's folder puts back before any
// command reads the viewer's data file.
function lookWithMod(FS) {
  const run = current.run;
  if (!run || !run.hooks || !run.hooks.replaceFile || run.ended) return;
  if (studio.look && studio.look.run !== run) studio.look = null;
  const own = studio.look ? studio.look.files : new Map(), modded = treeFiles(FS, toolkitTrial);
  for (const [name, bytes] of modded) {
    if (name.includes('/') || !isGameFile(name)) continue;
    const viewers = viewerFile(name);
    if (!viewers) continue;
    if (!own.has(viewers.name)) own.set(viewers.name, viewers.bytes);
    run.hooks.replaceFile(viewers.name, bytes);
    run.changedFiles.add(viewers.name.toLowerCase());
  }
  studio.look = { run, files: own };
  wake();
}

// Takes a mod file: what it holds and whether it goes on the folder, in the
// toolkit's words; where it goes on, the viewer shows the game with it.
export async function takeMod(file) {
  mods.show = mods.check = null;
  mods.fits = false;
  offer(false);
  if (!plainName(file.name)) {
    modReport(`${JSON.stringify(file.name)}: not a plain file name; not taken`);
    return;
  }
  const module = await toolkitModule();
  const refusal = module.ccall('editSizeRefusal', 'string', ['string', 'number'], [file.name, file.size]);
  if (refusal) {
    modReport(refusal);
    return;
  }
  fillFolder(module.FS, modFolder, new Map([[file.name, new Uint8Array(await file.arrayBuffer())]]));
  mods.name = file.name;
  mods.show = await toolkitCommand(['show', mods.name], modFolder);
  mods.check = await toolkitCommand(['apply', '-C', toolkitGame, '--dry-run', mods.name], modFolder);
  mods.fits = mods.show.status === 0 && mods.check.status === 0;
  modReport(reportLines([mods.show, mods.check]));
  offer(mods.fits);
  if (!mods.fits) return;
  fillFolder(module.FS, toolkitTrial, treeFiles(module.FS, toolkitGame));
  const onCopy = await toolkitCommand(['apply', '-C', toolkitTrial, mods.name], modFolder);
  if (onCopy.status === 0) lookWithMod(module.FS);
  removeTree(module.FS, toolkitTrial);
}

// The mod on the folder, all or nothing, in turn with its other writers.
export async function applyMod() {
  offer(false);
  const module = await toolkitModule();
  const outcome = await writingTurn(module, async () => {
    const result = await toolkitCommand(['apply', '-C', toolkitGame, mods.name], modFolder);
    return { results: [result], ok: result.status === 0 };
  });
  mods.applied = outcome;
  modReport([reportLines(outcome.results), outcome.problem || '', outcome.ok ? '' : 'Nothing was changed.']
    .filter(Boolean).join('\n'));
  return outcome;
}

// What was applied in the page (since the .orig files), as pack makes it.
export async function saveAsMod() {
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  removeTree(module.FS, savedFolder);
  module.FS.mkdirTree(savedFolder);
  const result = await toolkitCommand(['pack', '-C', toolkitGame, '-o', savedModName], savedFolder);
  mods.saved = result;
  modReport(reportLines([result]));
  if (result.status !== 0) return;
  download(savedModName, module.FS.readFile(`${savedFolder}/${savedModName}`), 'application/zip');
}

const isModFile = (file) => file.name.toLowerCase().endsWith('.m2mod');

byId('mod-file').addEventListener('change', (event) => {
  if (event.target.files.length) takeMod(event.target.files[0]);
});
byId('mod-apply').addEventListener('click', applyMod);
byId('mod-save').addEventListener('click', saveAsMod);
const modDrop = byId('mod-drop');
modDrop.addEventListener('dragover', (event) => { event.preventDefault(); event.stopPropagation(); modDrop.classList.add('over'); });
modDrop.addEventListener('dragleave', () => modDrop.classList.remove('over'));
modDrop.addEventListener('drop', (event) => {
  event.preventDefault();
  event.stopPropagation();
  modDrop.classList.remove('over');
  const files = [...event.dataTransfer.files];
  const mod = files.find(isModFile);
  if (mod && files.length === 1) takeMod(mod);
  else modReport('Drop one mod file (NAME.m2mod).');
});
