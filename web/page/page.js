// The page around the viewer: choosing a folder (or the demo), the text
// screen and the canvas, keys, downloads, and the end of a run. The viewer
// itself is mok2dump.js (built from the same code as the native program).
'use strict';

const gameFolder = '/game';
const exportZipName = 'mok2dump-export.zip';
const textScreenRows = 25;

const $ = (id) => document.getElementById(id);
const screen = $('screen'), canvas = $('canvas'), textScreen = $('text-screen');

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

screen.addEventListener('keydown', (event) => {
  if (!run || run.ended || event.code === 'Tab' || event.metaKey) return;
  event.preventDefault();
  if (run.keys.length >= keyQueueLimit) return;
  const letter = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase().charCodeAt(0) : 0;
  run.keys.push({ code: event.code, letter, modifiers: modifierBits(event) });
  wake();
});

function wake() {
  if (run && run.wake) {
    const resume = run.wake;
    run.wake = null;
    resume();
  }
}

// ---- The canvas: as many device pixels as it covers ------------------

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

// ---- Downloads -----------------------------------------------------------

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

// Files written on the graphics screen are the dumps. D's are handed over
// when the viewer next waits for a key; A's, as one zip once all are written.
function fileWritten(path, read) {
  if (run && run.graphics) run.written.set(path, read);
}

function handOverDumps() {
  for (const [path, read] of run.written) {
    const bytes = read();
    if (bytes) download(baseName(path), bytes, 'image/bmp');
  }
  run.written.clear();
}

function exportProgress(name, written, total) {
  const path = gameFolder + '/' + name;
  run.written.delete(path);
  run.exported.push(name);
  if (written === 1 || written === total || written % 50 === 0) setStatus(`Exporting ${name} ${written}/${total}`);
  if (written !== total) return;
  const files = {};
  for (const each of run.exported) files[each] = run.readFile(gameFolder + '/' + each);
  run.exported = [];
  download(exportZipName, fflate.zipSync(files, { level: 6 }), 'application/zip');
}

function setStatus(text) { $('status').textContent = text; }

// ---- A run of the viewer ---------------------------------------------

// The viewer's exit unwinds its stack by throwing emscripten's ExitStatus:
// the end of a run (onExit says so), no error.
const isExit = (thrown) => thrown && thrown.name === 'ExitStatus';
window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener('unhandledrejection', (event) => { if (isExit(event.reason)) event.preventDefault(); });

function showOnly(section) {
  for (const id of ['choose', 'ended']) $(id).hidden = id !== section;
}

function pageHooks() {
  return {
    folder: gameFolder,
    files: source.files,
    textOut,
    showCanvas(shown) {
      run.graphics = shown;
      canvas.hidden = !shown;
      textScreen.hidden = shown;
      if (shown) fitCanvas();
    },
    canvasWidthPx: () => canvas.width,
    canvasHeightPx: () => canvas.height,
    takeResized() {
      const resized = run.resized;
      run.resized = false;
      return resized;
    },
    draw(bytes, width, height) {
      if (width !== canvas.width || height !== canvas.height) return;
      canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
      // For the benchmark: how long from opening the page to the first screen.
      if (!run.drawn) performance.mark('mok2dump-first-screen');
      run.drawn = true;
    },
    takeKey: () => run.keys.shift() || null,
    // The viewer waits for a key: a good moment to hand over what D wrote.
    wait(ms) {
      handOverDumps();
      if (run.keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        run.wake = resolve;
        setTimeout(wake, ms);
      });
    },
    yield: () => new Promise((resolve) => setTimeout(resolve, 0)),
    status: setStatus,
    exportProgress,
    fileWritten,
  };
}

function ended(message) {
  if (!run || run.ended) return;
  run.ended = true;
  handOverDumps();
  canvas.hidden = true;
  textScreen.hidden = false;
  setStatus('');
  $('ended-message').textContent = message;
  showOnly('ended');
  $('again').focus();
}

function start(from) {
  source = from;
  run = { text: newTextScreen(), keys: [], wake: null, resized: true, graphics: false, ended: false,
          written: new Map(), exported: [], readFile: null };
  const thisRun = run;
  textScreen.textContent = '';
  canvas.hidden = true;
  textScreen.hidden = false;
  screen.hidden = false;
  showOnly(null);
  setStatus('');
  screen.focus();
  const hooks = pageHooks();
  createMok2dump({
    page: hooks,
    arguments: from.demo ? ['--demo'] : [],
    print: () => {}, printErr: (text) => console.warn(text),
    onExit: (status) => { if (run === thisRun) ended(`The viewer has ended (status ${status}).`); },
    onAbort: (why) => { if (run === thisRun) ended(`The viewer stopped: ${why}`); },
  }).then((module) => { thisRun.readFile = hooks.readFile; thisRun.module = module; },
          (error) => { if (run === thisRun) ended(`The viewer could not start: ${error}`); });
}

// ---- Choosing what to open -------------------------------------------

// Only the folder's own files: the viewer looks for its three in the folder itself.
async function startWithFiles(fileList) {
  const files = new Map();
  for (const file of fileList) {
    const relative = file.webkitRelativePath || file.name;
    if (relative.split('/').length > 2) continue;
    files.set(file.name, new Uint8Array(await file.arrayBuffer()));
  }
  start({ demo: false, files });
}

$('demo').addEventListener('click', () => start({ demo: true, files: new Map() }));
$('folder').addEventListener('change', (event) => startWithFiles(event.target.files));
$('again').addEventListener('click', () => start(source));
$('other').addEventListener('click', () => { screen.hidden = true; showOnly('choose'); $('demo').focus(); });

function entryFiles(entry) {
  return new Promise((resolve) => {
    if (entry.isFile) { entry.file((file) => resolve([file]), () => resolve([])); return; }
    const reader = entry.createReader(), files = [];
    const readMore = () => reader.readEntries(async (entries) => {
      if (!entries.length) { resolve(files); return; }
      for (const each of entries) if (each.isFile) files.push(...await entryFiles(each));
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
  if (run && !run.ended) return;
  const items = [...(event.dataTransfer.items || [])];
  const entries = items.map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (!entries.length) { startWithFiles(event.dataTransfer.files); return; }
  const files = [];
  for (const entry of entries) files.push(...await entryFiles(entry));
  startWithFiles(files);
});

if (new URLSearchParams(location.search).has('demo')) start({ demo: true, files: new Map() });
