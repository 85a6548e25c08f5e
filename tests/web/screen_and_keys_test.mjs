// The page on any screen and by any hand, in headless Chromium: the screen's
// size at the window sizes of a laptop, phones and a big screen, and nothing
// wider than the window; the key bar
// against the screen model's pictures; a report that waits for a key; where
// focus is; a new folder dropped on a running viewer; the type-ahead and the
// status row during A; and that only the viewer's three files are read.
//   node screen_and_keys_test.mjs SITE_DIR WORK_DIR   (WORK_DIR as web_test.sh makes it)
import fs from 'node:fs';
import path from 'node:path';
import {
  awaitDownload, awaitEnd, dropFiles, expectScreen, fail, folderFiles, pollUntil, say, settleMs, startSession,
  statusRow, textScreen,
} from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const downloads = path.join(work, 'downloads-keys');
const session = await startSession(siteDir, downloads);
const game = path.join(work, 'game');
const expected = (n) => path.join(work, 'expected', `${String(n).padStart(2, '0')}.ppm`);
const gameFileNames = ['Diet.exe', 'Sprites.sqz', 'Mok2.pal'];
const typeAheadCapacity = 15;

async function awaitGraphics(page) {
  const shown = await pollUntil(settleMs, () => page.evaluate(() => !document.getElementById('canvas').hidden));
  if (!shown) fail('the viewer never showed its graphics screen');
}

async function screenLayout(page) {
  return page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    return { screen: box('screen'), status: box('status'), keys: box('key-bar'),
             width: window.innerWidth, height: window.innerHeight,
             pageWidth: document.documentElement.scrollWidth };
  });
}

try {
  // ---- The screen fits the window both ways, in whole multiples of 320 x 240.
  const sizes = [
    { label: 'a laptop', width: 1366, height: 657, scale: 2 },
    { label: 'a phone in landscape', width: 844, height: 390, scale: 1 },
    { label: 'a phone', width: 390, height: 844, scale: 1 },
    { label: 'a small phone', width: 360, height: 740, scale: 1 },
    { label: 'a big screen', width: 1920, height: 1080, scale: 4 },
    { label: 'the tests\' window', width: 1100, height: 1100, scale: 3 },
    { label: 'a window smaller than 320 x 240', width: 300, height: 300, scale: null },
  ];
  for (const size of sizes) {
    const page = await session.openPage('?demo', { width: size.width, height: size.height });
    await awaitGraphics(page);
    // The studio's choices are filled from the toolkit's tables once it has loaded.
    await pollUntil(settleMs, () => page.evaluate(() => document.getElementById('export-format').options.length > 1));
    const at = await screenLayout(page);
    const where = `${size.label} (${size.width}x${size.height})`;
    if (size.scale !== null && (at.screen.width !== 320 * size.scale || at.screen.height !== 240 * size.scale)) {
      fail(`${where}: the screen is ${at.screen.width}x${at.screen.height}, not ${size.scale} x 320x240`);
    }
    if (size.scale === null && !(at.screen.width < 320 && Math.abs(at.screen.width / at.screen.height - 4 / 3) < 0.02)) {
      fail(`${where}: the screen is ${at.screen.width}x${at.screen.height}, not a 4:3 fraction of 320x240`);
    }
    if (at.screen.top < 0 || at.status.bottom > at.height || at.keys.bottom > at.height || at.screen.right > at.width) {
      fail(`${where}: the screen, its status row and keys are not all in view: ${JSON.stringify(at)}`);
    }
    // The studio's controls below are there too, and none pushes the page sideways.
    if (at.pageWidth > at.width) fail(`${where}: the page is ${at.pageWidth} px wide, wider than the window`);
    say(`ok: ${where}: the screen is ${at.screen.width}x${at.screen.height}, with its status row and keys in view, ` +
        'and nothing wider than the window');
    await page.close();
  }

  // ---- The key bar sends the keyboard's keys: the model's pictures, and D's file.
  const bar = await session.openPage('?demo');
  await expectScreen(bar, 'key bar: the first screen', expected(1), work);
  const clicks = [['End', 'End: sprite 459'], ['←', 'Left: sprite 458'], ['←', 'Left: sprite 457'],
                  ['5', 'main-row 5: palette 5'], ['D', 'D: report on row 23']];
  for (const [index, [label, what]] of clicks.entries()) {
    await bar.evaluate((text) => [...document.querySelectorAll('#key-bar button')]
      .find((button) => button.textContent === text).click(), label);
    await expectScreen(bar, `key bar ${what}`, expected(index + 2), work);
  }
  const dump = await awaitDownload(downloads, 'S457P5.bmp');
  if (!fs.readFileSync(dump).equals(fs.readFileSync(path.join(work, 'model', 'S457P5.bmp')))) {
    fail("the key bar's D downloaded other bytes than the model's S457P5.bmp");
  }
  say("ok: the key bar's D downloaded the model's S457P5.bmp");
  const focused = await bar.evaluate(() => document.activeElement.id);
  if (focused !== 'screen') fail(`after a click on the key bar the keyboard is with "${focused}", not the screen`);
  await bar.keyboard.press('Escape');
  await awaitEnd(bar, 0);
  await bar.close();

  // ---- Focus shows on every control, the first Tab stop (the folder picker) too.
  const focus = await session.openPage('');
  const stops = [];
  for (let i = 0; i < 10; i++) {
    await focus.keyboard.press('Tab');
    const stop = await focus.evaluate(() => {
      const at = document.activeElement;
      if (at === document.body) return null;
      const shown = at.id === 'folder' ? at.closest('label') : at;
      return { id: at.id, outline: getComputedStyle(shown).outlineStyle };
    });
    if (!stop) break;
    stops.push(stop);
  }
  if (stops[0].id !== 'folder' || stops.some((stop) => stop.outline === 'none')) {
    fail(`Tab stops without a visible focus: ${JSON.stringify(stops)}`);
  }
  say(`ok: the Tab stops ${stops.map((stop) => stop.id).join(', ')} each show their focus`);
  await focus.close();

  // ---- A browser whose WebAssembly lacks what the page's modules need is told so.
  const tooOld = await session.openPage('?demo', undefined, () => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0xfd) && validate(bytes);
  });
  const said = await pollUntil(settleMs, () => tooOld.evaluate(() => {
    const ended = document.getElementById('ended');
    return ended.hidden ? null : document.getElementById('ended-message').textContent;
  }));
  if (!said || !said.includes('needs WebAssembly\'s 128-bit vectors and exceptions')) {
    fail(`a browser without WebAssembly's vectors is told ${JSON.stringify(said)}`);
  }
  say(`ok: a browser without WebAssembly's vectors is told so: "${said}"`);
  await tooOld.close();

  // ---- A report that waits for a key says so, and takes a tap.
  const missing = await session.openPage('');
  await dropFiles(missing, folderFiles(game, ['Diet.exe', 'Sprites.sqz']));
  if (!await pollUntil(settleMs, async () => (await textScreen(missing)).includes("Can't find Mok2.pal."))) {
    fail(`a folder without Mok2.pal: the text screen says ${JSON.stringify(await textScreen(missing))}`);
  }
  if (!await pollUntil(settleMs, () => missing.evaluate(() => !document.getElementById('key-hint').hidden))) {
    fail('the report waits for a key, and the page does not say so');
  }
  await missing.click('#screen');
  const message = await awaitEnd(missing, 1);
  say(`ok: "Can't find Mok2.pal." shows that a key is awaited; a tap ends the run: "${message}"`);

  // ---- A folder dropped on a running viewer ends it and starts on the new one.
  await missing.click('#again');
  await dropFiles(missing, folderFiles(game, gameFileNames));
  await awaitGraphics(missing);
  await dropFiles(missing, folderFiles(game, ['Diet.exe', 'Sprites.sqz']));
  if (!await pollUntil(settleMs, async () => (await textScreen(missing)).includes("Can't find Mok2.pal."))) {
    fail('a folder dropped on a running viewer did not start a run of its own');
  }
  if (await missing.evaluate(() => !document.getElementById('ended').hidden)) {
    fail('the run that a new folder replaced says that it ended');
  }
  say('ok: a folder dropped on a running viewer ends that one and starts on the new folder');
  await missing.close();

  // Two starts in one task: one run, one download for one D.
  const twice = await session.openPage('');
  await twice.evaluate(() => { document.getElementById('demo').click(); document.getElementById('demo').click(); });
  await expectScreen(twice, 'two starts at once: the first screen', expected(1), work);
  await twice.keyboard.press('KeyD');
  await awaitDownload(downloads, 'S000P0.bmp');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const dumps = fs.readdirSync(downloads).filter((name) => name.startsWith('S000P0'));
  if (dumps.length !== 1) fail(`two starts at once: one D gave ${dumps.join(', ')}`);
  say('ok: two starts at once make one run, and one D one download');
  await twice.close();

  // ---- Keys typed during A wait in the type-ahead, fifteen at most; the status
  // row says what the terminal's line says, in step with the files.
  const busy = await session.openPage('?demo');
  await expectScreen(busy, 'type-ahead: the first screen', expected(1), work);
  await busy.evaluate(() => {
    window.statusSeen = [];
    const row = document.getElementById('status');
    new MutationObserver(() => window.statusSeen.push(row.textContent))
      .observe(row, { childList: true, characterData: true, subtree: true });
  });
  await busy.keyboard.press('KeyA');
  for (let i = 0; i < 2 * typeAheadCapacity; i++) await busy.keyboard.press('ArrowRight');
  await awaitDownload(downloads, 'mok2dump-export.zip', 300000);
  const wanted = new RegExp(`^Sprite ${typeAheadCapacity} `);
  if (!await pollUntil(settleMs, async () => wanted.test(await statusRow(busy)))) {
    fail(`A, then ${2 * typeAheadCapacity} keys: the status row says "${await statusRow(busy)}", ` +
         `not sprite ${typeAheadCapacity}`);
  }
  say(`ok: A, then ${2 * typeAheadCapacity} keys at once: sprite ${typeAheadCapacity}, as the type-ahead holds`);
  const seen = await busy.evaluate(() => window.statusSeen);
  const progress = seen.filter((text) => text.startsWith('Exporting'));
  for (const text of progress) {
    const parts = text.match(/^Exporting S(\d{3})P(\d)\.bmp (\d+)\/4600$/);
    if (!parts || (+parts[1]) * 10 + (+parts[2]) + 1 !== +parts[3]) fail(`during A the status row said "${text}"`);
  }
  const last = progress.filter((text) => text.endsWith(' 4600/4600')).length;
  const between = seen.slice(seen.indexOf(progress[0]), seen.lastIndexOf(progress[progress.length - 1]) + 1);
  if (last !== 1 || between.length !== progress.length || progress.length < 3) {
    fail(`during A the status row said ${JSON.stringify(between.slice(0, 5))} ... (${last} times 4600/4600)`);
  }
  say(`ok: during A the status row gave ${progress.length} lines of progress, each in step with its file`);
  await busy.close();

  // ---- Only the viewer's three files are read, by their names in any case;
  // one that cannot be read is reported in the viewer's words.
  const reading = await session.openPage('');
  await reading.evaluate(() => {
    window.filesRead = [];
    const stream = File.prototype.stream, arrayBuffer = File.prototype.arrayBuffer;
    File.prototype.stream = function () {
      window.filesRead.push(this.name);
      if (this.name === window.unreadable) throw new DOMException('the disk is gone', 'NotReadableError');
      return stream.call(this);
    };
    File.prototype.arrayBuffer = function () { window.filesRead.push(this.name); return arrayBuffer.call(this); };
  });
  const upperCased = folderFiles(game, gameFileNames).map(([name, bytes]) => [name.toUpperCase(), bytes]);
  await dropFiles(reading, [...upperCased, ['notes.txt', Buffer.from('not the game\'s').toString('base64')]]);
  await expectScreen(reading, 'the game files by upper-case names: the first screen', expected(1), work);
  const read = (await reading.evaluate(() => window.filesRead)).sort();
  if (JSON.stringify(read) !== JSON.stringify(gameFileNames.map((name) => name.toUpperCase()).sort())) {
    fail(`the page read ${JSON.stringify(read)}, not the viewer's three files`);
  }
  say(`ok: only the viewer's three files were read: ${read.join(', ')}`);
  await reading.keyboard.press('Escape');
  await awaitEnd(reading, 0);
  await reading.evaluate(() => { window.unreadable = 'Mok2.pal'; });
  await dropFiles(reading, folderFiles(game, gameFileNames));
  const report = await pollUntil(settleMs, async () => {
    const text = await textScreen(reading);
    return text.includes('Mok2.pal') && /denied/i.test(text) ? text : null;
  });
  if (!report) fail(`an unreadable Mok2.pal: the text screen says ${JSON.stringify(await textScreen(reading))}`);
  say(`ok: an unreadable Mok2.pal is reported in the viewer's words: ${JSON.stringify(report.trim())}`);
  await reading.close();

  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say('PASS: the page fits each screen, takes every key by hand, and is faithful while busy');
} finally {
  await session.close();
}
