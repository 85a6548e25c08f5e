// The page around the viewer: choosing a folder (or the demo), the text
// screen and the canvas, keys, downloads, and the end of a run. The viewer
// itself is mok2dump.js (built from the same code as the native program).
import createMok2dump from './mok2dump.js';
import { byId as $, current, download, spellingOf, viewerStatus as setStatus, wake } from './shared.js';
import { zipSync } from './fflate.js';
import { canWriteFolders, folderFiles } from './folder_write.js';
import { mayDropEdits, studioOpened } from './studio.js';

const gameFolder = '/game';
const exportZipName = 'mok2dump-export.zip';
const textScreenRows = 25;

const viewer = $('viewer'), screen = $('screen'), canvas = $('canvas'), textScreen = $('text-screen');

// What the next run starts from: the demo, or the files of a folder.
let source = null;
let run = null;

// ---- The text screen: the viewer's standard output and error ----------

function newTextScreen() {
  return { lines: [''], decoder: new TextDecoder() };
}

function textOut(code) {
  const text = run.text;
  // The streams come a byte at a time; the decoder keeps a character's first bytes until it is whole.
  for (const c of text.decoder.decode(Uint8Array.of(code), { stream: true })) {
    if (c === '\n') text.lines.push('');
    else if (c === '\r') text.lines[text.lines.length - 1] = '';
    else text.lines[text.lines.length - 1] += c;
  }
  if (text.lines.length > textScreenRows) text.lines.splice(0, text.lines.length - textScreenRows);
  scheduleTextScreen();
}

let textScreenDue = false;
function scheduleTextScreen() {
  if (textScreenDue) return;
  textScreenDue = true;
  requestAnimationFrame(() => {
    textScreenDue = false;
    if (run) textScreen.textContent = run.text.lines.join('\n');
  });
}

// ---- Keys: queued here, taken by the viewer when it polls --------------

const keyQueueLimit = 64;

function modifierBits(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
    (event.getModifierState('NumLock') ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0);
}

function queueKey(code, letter, modifiers) {
  if (!run || run.ended || run.keys.length >= keyQueueLimit) return;
  run.keys.push({ code, letter, modifiers });
  showKeyHint(false);
  wake();
}

screen.addEventListener('keydown', (event) => {
  if (!run || run.ended || event.code === 'Tab' || event.metaKey) return;
  event.preventDefault();
  const letter = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase().charCodeAt(0) : 0;
  queueKey(event.code, letter, modifierBits(event));
});

// The viewer's keys as buttons, for a touch screen or a mouse: each sends the
// key the keyboard would, by the same position.
const keyBarKeys = [
  ['ArrowLeft', '←', 'previous sprite'], ['ArrowRight', '→', 'next sprite'],
  ['PageUp', 'PgUp', '10 sprites back'], ['PageDown', 'PgDn', '10 sprites ahead'],
  ['Home', 'Home', 'first sprite'], ['End', 'End', 'last sprite'],
  ...[...Array(10).keys()].map((n) => [`Digit${n}`, String(n), `palette ${n}`]),
  ['KeyD', 'D', 'dump the sprite on show'], ['KeyA', 'A', 'dump all sprites'], ['Escape', 'Esc', 'quit'],
];

for (const [code, label, does] of keyBarKeys) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = label;
  button.title = `${label}: ${does}`;
  button.setAttribute('aria-label', `${label}, ${does}`);
  button.addEventListener('click', (event) => {
    const letter = /^Key[A-Z]$/.test(code) ? code.slice(3).toLowerCase().charCodeAt(0) : 0;
    queueKey(code, letter, 0);
    // A tap or a click leaves the keyboard with the screen; Enter on a button keeps its focus.
    if (event.detail > 0) screen.focus({ preventScroll: true });
  });
  $('key-bar').append(button);
}

const fullScreenButton = document.createElement('button');
fullScreenButton.type = 'button';
fullScreenButton.textContent = 'Full screen';
fullScreenButton.addEventListener('click', () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else viewer.requestFullscreen().then(() => screen.focus({ preventScroll: true }), () => {});
});
$('key-bar').append(fullScreenButton);
document.addEventListener('fullscreenchange', () => {
  fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  fitScreen();
});

// A line that waits for any key (a file missing, say) says so on the page, and
// takes a tap or a click on the screen as that key.
function showKeyHint(shown) { $('key-hint').hidden = !shown; }

screen.addEventListener('click', () => {
  if (run && !run.ended && !$('key-hint').hidden) queueKey('Space', 0, 0);
});

// ---- The screen's size, and the canvas's pixels ---------------------------

// The screen at the largest whole multiple of 320 x 240 that fits the window
// both ways with the status row and the keys below it in view; only a window
// too small for 320 x 240 gets a fraction.
const screenUnitWidthPx = 320, screenUnitHeightPx = 240;

function fitScreen() {
  if (viewer.hidden) return;
  const full = document.fullscreenElement === viewer;
  const below = $('status').offsetHeight + $('key-bar').offsetHeight + 16;
  const roomWidth = full ? window.innerWidth : document.documentElement.clientWidth - 32;
  const roomHeight = window.innerHeight - below - (full ? 0 : 8);
  const fits = Math.min(roomWidth / screenUnitWidthPx, roomHeight / screenUnitHeightPx);
  const scale = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.25);
  screen.style.width = `${Math.floor(screenUnitWidthPx * scale)}px`;
  screen.style.height = `${Math.floor(screenUnitHeightPx * scale)}px`;
}
window.addEventListener('resize', fitScreen);


function fitCanvas() {
  const box = canvas.getBoundingClientRect();
  const ratio = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(box.width * ratio)), height = Math.max(1, Math.round(box.height * ratio));
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    if (run) {
      run.resized = true;
      wake();
    }
  }
}
new ResizeObserver(fitCanvas).observe(screen);
new ResizeObserver(fitScreen).observe($('key-bar'));

// ---- Downloads -----------------------------------------------------------

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

// Files written on the graphics screen are the dumps. D's are handed over
// when the viewer next waits for a key; A's, as one zip once all are written.
function fileWritten(path, read) {
  if (run.graphics) run.written.set(path, read);
}

function handOverDumps() {
  for (const [path, read] of run.written) {
    const bytes = read();
    if (bytes) download(baseName(path), bytes, 'image/bmp');
  }
  run.written.clear();
}

// The status row says what the viewer's status line says; this only gathers
// the export's files for the one download.
function exportProgress(name, written, total) {
  const path = gameFolder + '/' + name;
  run.written.delete(path);
  run.exported.push(name);
  if (written !== total) return;
  const files = {};
  for (const each of run.exported) files[each] = run.hooks.readFile(gameFolder + '/' + each);
  run.exported = [];
  download(exportZipName, zipSync(files, { level: 6 }), 'application/zip');
}

// ---- Reading the chosen folder's game files ------------------------------

const megabyte = 1024 * 1024;

// Reads a file by its stream, saying how far it has come when it is large.
async function readWithProgress(file) {
  const bytes = new Uint8Array(file.size);
  const reader = file.stream().getReader();
  let done = 0, lastSaid = 0;
  for (;;) {
    const { value, done: finished } = await reader.read();
    if (finished) break;
    if (done + value.length > bytes.length) throw new Error('the file grew while it was read');
    bytes.set(value, done);
    done += value.length;
    if (file.size > 4 * megabyte && done - lastSaid >= 4 * megabyte) {
      lastSaid = done;
      setStatus(`Reading ${file.name}: ${Math.floor(done / megabyte)} of ${Math.ceil(file.size / megabyte)} MB`);
    }
  }
  if (done !== bytes.length) throw new Error('the file shrank while it was read');
  return bytes;
}

// The viewer asks for each of its files by name; DOS matches names without
// regard to case, and of two spellings the native programs' rule picks the
// one the toolkit reads too. A file that cannot be read is left unreadable
// for the viewer, which then says so in its own words.
async function readGameFile(thisRun, name) {
  const found = spellingOf(thisRun.source.files.keys(), name);
  if (found === null) return;
  const file = thisRun.source.files.get(found);
  let bytes = null;
  try {
    bytes = await readWithProgress(file);
  } catch (error) {
    console.warn(`${file.name}: ${error}`);
  }
  if (thisRun !== run) return;
  setStatus('');
  thisRun.hooks.putFile(file.name, bytes);
}

// ---- A run of the viewer ---------------------------------------------

// The viewer's exit unwinds its stack by throwing emscripten's ExitStatus:
// the end of a run (onExit says so), no error.
const isExit = (thrown) => thrown && thrown.name === 'ExitStatus';
window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

function showOnly(section) {
  for (const id of ['choose', 'ended']) $(id).hidden = id !== section;
}

// A run that another has replaced hears nothing more from the page, and
// waits for ever at its next turn: no two runs ever share the screen.
const never = new Promise(() => {});

function pageHooks(thisRun) {
  const live = (act, otherwise) => (...args) => (thisRun === run ? act(...args) : otherwise);
  const hooks = {
    folder: gameFolder,
    textOut: live(textOut),
    showCanvas: live((shown) => {
      run.graphics = shown;
      canvas.hidden = !shown;
      textScreen.hidden = shown;
      if (shown) fitCanvas();
    }),
    canvasWidthPx: () => canvas.width,
    canvasHeightPx: () => canvas.height,
    takeResized: live(() => {
      const resized = run.resized;
      run.resized = false;
      return resized;
    }, false),
    draw: live((bytes, width, height) => {
      if (width !== canvas.width || height !== canvas.height) return;
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
      // For the benchmark: how long from opening the page to the first screen.
      if (!run.drawn) performance.mark('mok2dump-first-screen');
      run.drawn = true;
    }),
    takeKey: live(() => run.keys.shift() || null, null),
    // The viewer waits for a key: a good moment to hand over what D wrote.
    // On the text screen it waits only for the key that ends a report.
    wait: live((ms) => {
      handOverDumps();
      if (!run.graphics) showKeyHint(true);
      if (run.keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        run.wake = resolve;
        setTimeout(wake, ms);
      });
    }, never),
    // A turn for the browser, taken often while the viewer is busy; a message
    // comes back sooner than a timer, which browsers hold back for 4 ms.
    yield: live(() => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    }), never),
    readGameFile: live((name) => readGameFile(thisRun, name), never),
    status: live(setStatus),
    exportProgress: live(exportProgress),
    fileWritten: live(fileWritten),
    // The watch of the viewer's data files: the page's import replaced this one.
    takeFileChange: live((name) => run.changedFiles.delete(name.toLowerCase()), false),
  };
  return hooks;
}

function endedMessage(status) {
  return status === 0 ? 'The viewer has closed (status 0).'
    : `The viewer stopped with an error: see what it said above (status ${status}).`;
}

function ended(message) {
  if (!run || run.ended) return;
  run.ended = true;
  run.endedNow();
  if (run.replaced) return;
  handOverDumps();
  showKeyHint(false);
  canvas.hidden = true;
  textScreen.hidden = false;
  setStatus('');
  $('ended-message').textContent = message;
  showOnly('ended');
  $('again').focus();
}

// How long a run asked to end (by Esc, as the keyboard would) may take before
// the next starts without it: an export under way finishes first.
const endWaitMs = 2000;

async function endRun(thisRun) {
  thisRun.replaced = true;
  thisRun.keys = [{ code: 'Escape', letter: 0, modifiers: 0 }];
  wake();
  await Promise.race([thisRun.endedPromise, new Promise((resolve) => setTimeout(resolve, endWaitMs))]);
  thisRun.ended = true;
}

let nextSource = null;

// One run at a time: a new folder ends the run on show, then starts.
// A folder other than the one open drops the edits applied to it: only
// with the user's yes.
// The smallest modules that use what the page's own modules need of
// WebAssembly: a 128-bit vector (i8x16.splat), and a handler of exceptions
// (try, catch_all). A browser without them is told so in the README's words,
// rather than given its compiler's.
const vectorProbe = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 5, 1, 0x60, 0, 1, 0x7b, 3, 2, 1, 0,
  0x0a, 8, 1, 6, 0, 0x41, 0, 0xfd, 0x0f, 0x0b]);
const exceptionProbe = new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 3, 2, 1, 0,
  0x0a, 8, 1, 6, 0, 0x06, 0x40, 0x19, 0x0b, 0x0b]);
const runsThePagesWebAssembly = () => WebAssembly.validate(vectorProbe) && WebAssembly.validate(exceptionProbe);
const tooOldBrowser = 'This browser cannot run the page: it needs WebAssembly\'s 128-bit vectors and exceptions '
  + '(Chrome and Edge 95, Firefox 100, Safari 16.4 and later have both).';

async function start(from) {
  if (from !== source && !mayDropEdits()) return;
  nextSource = from;
  if (run && run.replaced && !run.ended) return;   // the run being ended starts the newest
  if (run && !run.ended) await endRun(run);
  from = nextSource;
  source = from;
  let endedNow;
  const endedPromise = new Promise((resolve) => { endedNow = resolve; });
  run = { source: from, text: newTextScreen(), keys: [], wake: null, resized: true, graphics: false, ended: false,
          replaced: false, endedPromise, endedNow, written: new Map(), exported: [], hooks: null,
          changedFiles: new Set() };
  const thisRun = run;
  current.source = source;
  current.run = run;
  textScreen.textContent = '';
  canvas.hidden = true;
  textScreen.hidden = false;
  showKeyHint(false);
  viewer.hidden = false;
  showOnly(null);
  setStatus('');
  fitScreen();
  screen.scrollIntoView({ block: 'start' });
  screen.focus({ preventScroll: true });
  const hooks = pageHooks(thisRun);
  thisRun.hooks = hooks;
  studioOpened(from);
  if (!runsThePagesWebAssembly()) {
    ended(tooOldBrowser);
    return;
  }
  createMok2dump({
    page: hooks,
    arguments: from.demo ? ['--demo'] : [],
    print: () => {}, printErr: (text) => console.warn(text),
    onExit: (status) => { if (run === thisRun) ended(endedMessage(status)); },
    onAbort: (why) => { if (run === thisRun) ended(`The viewer stopped unexpectedly: ${why}`); },
  }).then((module) => { thisRun.module = module; },
          (error) => { if (run === thisRun) ended(`The viewer could not start: ${error}`); });
}

// ---- Choosing what to open -------------------------------------------

// The folder's own files, for the viewer's three and the originals kept
// beside them, and the files of its folders, among which is the history of
// imports, for the studio; nothing deeper. Each is read only when needed.
function startWithFiles(pathsAndFiles) {
  const files = new Map(), inside = new Map();
  for (const { path, file } of pathsAndFiles) {
    const parts = path.split('/').slice(1);
    if (parts.length === 1) files.set(file.name, file);
    else if (parts.length === 2) inside.set(parts.join('/'), file);
  }
  start({ demo: false, files, inside });
}

// Files picked or dropped on their own are the folder's own files.
const withPaths = (fileList) => [...fileList].map((file) => ({ path: file.webkitRelativePath || `./${file.name}`, file }));

const demoSource = () => ({ demo: true, files: new Map(), inside: new Map() });
$('demo').addEventListener('click', () => start(demoSource()));
// The folder itself, to read and write, where the browser can give it.
$('open-writable').hidden = !canWriteFolders();
$('open-writable').addEventListener('click', async () => {
  let handle;
  try {
    handle = await window.showDirectoryPicker({ id: 'game-folder', mode: 'readwrite' });
  } catch (error) {
    return;   // not picked, or not allowed: nothing changes
  }
  start({ demo: false, ...await folderFiles(handle), handle });
});
$('folder').addEventListener('change', (event) => startWithFiles(withPaths(event.target.files)));
// Starting again keeps the folder, and what was applied to it.
$('again').addEventListener('click', () => start(source));
$('other').addEventListener('click', () => {
  if (!mayDropEdits()) return;
  viewer.hidden = true;
  showOnly('choose');
  $('demo').focus();
});

// The entry's files, by their paths from the folder dropped, DEPTH folders deep at most.
function entryFiles(entry, path, depth) {
  return new Promise((resolve) => {
    if (entry.isFile) { entry.file((file) => resolve([{ path, file }]), () => resolve([])); return; }
    if (depth === 0) { resolve([]); return; }
    const reader = entry.createReader(), files = [];
    const readMore = () => reader.readEntries(async (entries) => {
      if (!entries.length) { resolve(files); return; }
      for (const each of entries) files.push(...await entryFiles(each, `${path}/${each.name}`, depth - 1));
      readMore();
    }, () => resolve(files));
    readMore();
  });
}

document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dragging'); });
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  const items = [...(event.dataTransfer.items || [])];
  const entries = items.map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (!entries.length) { startWithFiles(withPaths(event.dataTransfer.files)); return; }
  // A folder dropped is the game folder; files dropped, its files.
  const files = [];
  for (const entry of entries) {
    files.push(...await (entry.isDirectory ? entryFiles(entry, '.', 2) : entryFiles(entry, `./${entry.name}`, 0)));
  }
  startWithFiles(files);
});

if (new URLSearchParams(location.search).has('demo')) start(demoSource());
