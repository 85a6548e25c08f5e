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

// Takes a mod file, or a mod folder (its members unpacked: [path inside it,
// File] pairs): what it holds and whether it goes on the folder, in the
// toolkit's words; where it goes on, the viewer shows the game with it.
export async function takeMod(file, members = null) {
  mods.show = mods.check = null;
  mods.fits = false;
  offer(false);
  const named = members ? members.map(([inside]) => `${file.name}/${inside}`) : [file.name];
  if (!plainName(file.name) || named.some((path) => !path.split('/').every(plainName))) {
    modReport(`${JSON.stringify(file.name)}: not a plain file name, or one of its members' is not; not taken`);
    return;
  }
  const module = await toolkitModule();
  const files = members ? members.map(([, member]) => member) : [file];
  // Every size and the number of members are checked, in the mod reader's
  // words, before a byte of any is copied: a stranger's folder may hold more.
  for (const [index, each] of files.entries()) {
    const inside = members ? members[index][0] : '';
    const refusal = module.ccall('modSizeRefusal', 'string', ['string', 'string', 'number', 'number'],
      [file.name, inside, each.size, index]);
    if (refusal) {
      modReport(refusal);
      return;
    }
  }
  const taken = new Map();
  for (const [index, each] of files.entries()) taken.set(named[index], new Uint8Array(await each.arrayBuffer()));
  fillFolder(module.FS, modFolder, taken);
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

// A mod folder holds its manifest and one folder of pictures: deeper is no mod.
const deepestModMember = 2;

// A dropped folder's files, those in its folders too, as [path inside it, File].
function folderMembers(entry, prefix = '', depth = 1) {
  return new Promise((resolve) => {
    const reader = entry.createReader(), members = [];
    const readMore = () => reader.readEntries(async (entries) => {
      if (!entries.length) { resolve(members); return; }
      for (const each of entries) {
        if (each.isFile) {
          const file = await new Promise((done) => each.file(done, () => done(null)));
          if (file) members.push([prefix + each.name, file]);
        } else if (each.isDirectory && depth < deepestModMember) {
          members.push(...await folderMembers(each, `${prefix}${each.name}/`, depth + 1));
        } else {
          members.push([`${prefix}${each.name}/`, new File([], each.name)]);
        }
      }
      readMore();
    }, () => resolve(members));
    readMore();
  });
}

byId('mod-file').addEventListener('change', (event) => {
  if (event.target.files.length) takeMod(event.target.files[0]);
});
// A picked folder's files name their paths from the folder picked.
byId('mod-folder').addEventListener('change', (event) => {
  const files = [...event.target.files];
  if (!files.length) return;
  const folder = files[0].webkitRelativePath.split('/')[0];
  takeMod({ name: folder }, files.map((file) => [file.webkitRelativePath.slice(folder.length + 1), file]));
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
  // The entries are taken before the handler returns: the browser empties the drop then.
  const items = [...(event.dataTransfer.items || [])].filter((item) => item.kind === 'file');
  const entries = items.map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  if (entries.length === 1 && entries[0] && entries[0].isDirectory) {
    const folder = entries[0];
    // What was said of the last mod is withdrawn at once, before its folder is read.
    mods.show = mods.check = null;
    folderMembers(folder).then((members) => takeMod({ name: folder.name }, members));
    return;
  }
  const files = [...event.dataTransfer.files];
  const mod = files.find(isModFile);
  if (mod && files.length === 1) takeMod(mod);
  else modReport('Drop one mod file (NAME.m2mod), or one mod folder.');
});
