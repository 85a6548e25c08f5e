// A run of sprites playing on the page, as `mok2dump animate` makes its
// frames (the toolkit's animationFramesText), in the viewer's colours, at
// the speed the user sets; the run is numbers and ranges in the order
// shown, or a name or #tag of a names file the user loads.
import { byId } from './shared.js';
import { gameFolderReady, toolkitGame, toolkitModule } from './toolkit_folder.js';

const motionNamesFile = '/names/names.txt';
// The picture is drawn at a whole multiple of the canvas, near this size.
const motionViewPx = 192, motionLargestZoom = 8;

export const motion = {
  frames: [],      // each an ImageData of the canvas
  shown: -1,       // the frame on show
  timer: null,
  delayMs: 100,    // the speed as set
  namesFile: '',   // the loaded names file's path in the toolkit's memory, or ''
  problem: '',     // the toolkit's message when the run cannot be made
};

// The toolkit's lines: the canvas's size, the colours, a frame a line.
function framesOf(text) {
  const lines = text.split('\n');
  if (lines[0] === 'error') return { problem: lines.slice(1).join('\n') };
  const [width, height] = lines[0].split(' ').map(Number);
  const colours = [];
  for (let i = 0; i < 16; ++i) colours.push([0, 2, 4].map((at) => parseInt(lines[1].substr(6 * i + at, 2), 16)));
  const frames = lines.slice(2).filter(Boolean).map((numbers) => {
    const image = new ImageData(width, height);
    for (let p = 0; p < numbers.length; ++p) {
      const [r, g, b] = colours[parseInt(numbers[p], 16)];
      image.data.set([r, g, b, 255], 4 * p);
    }
    return image;
  });
  return { frames };
}

export function showFrame(k) {
  const canvas = byId('motion-canvas');
  const frame = motion.frames[k];
  motion.shown = k;
  canvas.width = frame.width;
  canvas.height = frame.height;
  canvas.getContext('2d').putImageData(frame, 0, 0);
  const zoom = Math.max(1, Math.min(motionLargestZoom, Math.floor(motionViewPx / Math.max(frame.width, frame.height))));
  canvas.style.width = `${frame.width * zoom}px`;
  canvas.style.height = `${frame.height * zoom}px`;
  byId('motion-frame').textContent = `frame ${k + 1} of ${motion.frames.length}`;
}

// The next frame after the speed set now, so that a change is taken at once.
function nextFrame() {
  showFrame((motion.shown + 1) % motion.frames.length);
  motion.timer = setTimeout(nextFrame, motion.delayMs);
}

export function stopMotion() {
  clearTimeout(motion.timer);
  motion.timer = null;
  byId('motion-play').textContent = 'Play';
}

function speedChosen() {
  const value = Number(byId('motion-delay').value);
  if (Number.isInteger(value) && value >= 20 && value <= 655350) motion.delayMs = value;
}

async function playMotion() {
  if (motion.timer) { stopMotion(); return; }
  const module = await toolkitModule();
  await gameFolderReady(module.FS);
  const sprites = byId('motion-name').value || byId('motion-sprites').value.trim();
  const made = framesOf(module.ccall('animationFramesText', 'string',
    ['string', 'string', 'number', 'number', 'string'],
    [toolkitGame, sprites, Number(byId('motion-palette').value), byId('motion-align').value === 'centre' ? 1 : 0,
     motion.namesFile]));
  motion.problem = made.problem || '';
  byId('motion-problem').textContent = motion.problem;
  if (!made.frames || !made.frames.length) return;
  motion.frames = made.frames;
  motion.shown = -1;
  speedChosen();
  byId('motion-play').textContent = 'Stop';
  nextFrame();
}

// A names file of the user's: its names and tags to choose from.
async function namesChosen(file) {
  const module = await toolkitModule();
  module.FS.mkdirTree('/names');
  module.FS.writeFile(motionNamesFile, new Uint8Array(await file.arrayBuffer()));
  const words = module.ccall('spriteNameWords', 'string', ['string', 'string'], [toolkitGame, motionNamesFile])
    .split('\n');
  const select = byId('motion-name');
  select.replaceChildren(new Option('the list beside', ''));
  if (words[0] === 'error') {
    motion.namesFile = '';
    byId('motion-problem').textContent = words.slice(1).join('\n');
    return;
  }
  motion.namesFile = motionNamesFile;
  byId('motion-problem').textContent = '';
  for (const word of words.filter(Boolean)) select.append(new Option(word, word));
}

for (let n = 0; n < 10; ++n) byId('motion-palette').append(new Option(String(n), String(n)));
byId('motion-play').addEventListener('click', playMotion);
byId('motion-delay').addEventListener('input', speedChosen);
byId('motion-names').addEventListener('change', (event) => { if (event.target.files[0]) namesChosen(event.target.files[0]); });
