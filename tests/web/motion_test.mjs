// A run of sprites playing on the page, in headless Chromium, against the
// native animate on the same demo folder: each frame the page draws is
// animate's frame (read by Pillow) in the viewer's colours, in the order the
// list gives; the frames come round again at the speed set; a names file
// loaded on the page gives its names and tags to choose from; a list the
// toolkit refuses is said in its words.
//   node motion_test.mjs SITE_DIR WORK_DIR
// WORK_DIR/motion holds animate's files as Pillow read them, and the names file (web_test.sh).
import fs from 'node:fs';
import path from 'node:path';
import { expectScreen as expectScreenIn, fail, pollUntil, say, settleMs, startSession } from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const motionWork = path.join(work, 'motion');
const session = await startSession(siteDir, path.join(work, 'motion-downloads'));
// The page's module's state, as it plays.
const motionState = (page) => page.evaluate(async () => {
  const { motion } = await import('./motion.js');
  return { playing: motion.timer !== null, frames: motion.frames.length, shown: motion.shown, delayMs: motion.delayMs };
});
const expectedFrames = (name) => JSON.parse(fs.readFileSync(path.join(motionWork, `${name}.json`), 'utf8'));
const setValue = (page, selector, value) => page.$eval(selector, (input, v) => {
  input.value = v;
  input.dispatchEvent(new Event('input'));
}, value);

// Plays, then draws each frame in turn and reads the canvas back.
async function expectFrames(page, label, name) {
  const expected = expectedFrames(name);
  await page.click('#motion-play');
  const count = await pollUntil(settleMs, () => motionState(page).then((m) => m.playing && m.frames));
  if (count !== expected.frames.length) {
    fail(`${label}: ${count} frames play, animate wrote ${expected.frames.length}: ` +
         `${await page.$eval('#motion-problem', (e) => e.textContent)}`);
  }
  for (let k = 0; k < count; ++k) {
    const drawn = await page.evaluate(async (frame) => {
      const { showFrame, stopMotion } = await import('./motion.js');
      stopMotion();
      showFrame(frame);
      const canvas = document.getElementById('motion-canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return { width: canvas.width, height: canvas.height, rgb: Array.from(data).filter((_, i) => i % 4 !== 3) };
    }, k);
    if (drawn.width !== expected.width || drawn.height !== expected.height) {
      fail(`${label}: frame ${k + 1} is ${drawn.width} × ${drawn.height}, animate's ${expected.width} × ${expected.height}`);
    }
    const at = drawn.rgb.findIndex((value, i) => value !== expected.frames[k][i]);
    if (at >= 0) fail(`${label}: frame ${k + 1} differs from animate's at pixel ${Math.floor(at / 3)}`);
  }
  say(`ok: ${label}: the ${count} frames are animate's, in order, in the viewer's colours`);
}

try {
  const page = await session.openPage('?demo');
  await expectScreenIn(page, 'the first screen', path.join(work, 'expected', '01.ppm'), work);
  await setValue(page, '#motion-sprites', '127-120,121');
  await page.select('#motion-palette', '3');
  await page.select('#motion-align', 'centre');
  await setValue(page, '#motion-delay', '250');
  await expectFrames(page, 'a run backwards and a sprite again, centred, palette 3', 'walk');

  // Playing, the frames come round; a new speed is taken while they do.
  await page.click('#motion-play');
  for (const frame of [8, 0]) {
    if (await pollUntil(settleMs, () => motionState(page).then((m) => m.shown === frame)) !== true) {
      fail(`the animation did not come to frame ${frame + 1}`);
    }
  }
  await setValue(page, '#motion-delay', '500');
  if ((await motionState(page)).delayMs !== 500) fail('a new speed was not taken while playing');
  say('ok: the frames come round again, and a new speed is taken while they play');
  await page.click('#motion-play');

  // A names file: its names and tags offered, a name playing its run.
  const input = await page.$('#motion-names');
  await input.uploadFile(path.join(motionWork, 'names.txt'));
  const offered = await pollUntil(settleMs, async () => {
    const words = await page.$$eval('#motion-name option', (options) => options.map((o) => o.value));
    return words.includes('knight-walk') ? words : null;
  });
  if (!offered || !offered.includes('#walk')) fail(`the names file's names and tags are not offered: ${offered}`);
  await page.select('#motion-name', 'knight-walk');
  await page.select('#motion-align', 'topleft');
  await expectFrames(page, 'the name knight-walk from a loaded names file', 'named');

  // A list the toolkit refuses: its own words, and nothing plays.
  await page.select('#motion-name', '');
  await setValue(page, '#motion-sprites', '120,999');
  await page.click('#motion-play');
  const problem = await pollUntil(settleMs, () => page.$eval('#motion-problem', (e) => e.textContent || null));
  if (!problem || !problem.includes('999 is past the last sprite, 459')) fail(`a refused list said: ${problem}`);
  if ((await motionState(page)).playing) fail('a refused list plays');
  say(`ok: a refused list is said in the toolkit's words: ${problem}`);

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say('PASS: the page plays a run of sprites as animate writes it');
} finally {
  await session.close();
}
