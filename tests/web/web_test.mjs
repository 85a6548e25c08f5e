// The web page end to end, in headless Chromium: the demo with `?demo`, the
// canvas read back after each key and compared pixel for pixel with the screen
// model's picture of the same keys (as the window test compares the window),
// D's download against the model's file, A's zip against the native viewer's
// 4,600 files, Esc and a second run, a folder with a file missing, the native
// demo folder through the folder picker, and every request the page makes.
//   node web_test.mjs SITE_DIR WORK_DIR
// WORK_DIR holds what the native programs made beforehand (tests/web/web_test.sh):
// expected/NN.ppm, the model's pictures; model/, the folder the model wrote D's
// file in; exported/, the native A's files; game/, a demo folder.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [siteDir, work] = process.argv.slice(2);
const settleMs = 20000;
const exportMs = 300000;
const canvasWidthPx = 960, canvasHeightPx = 720;

const say = (text) => console.error(text);
function fail(text) {
  say(`FAIL: ${text}`);
  throw new Error(text);
}

// ---- The page's own server, on a port the system picks -----------------

const here = path.dirname(new URL(import.meta.url).pathname);
const server = spawn('/usr/bin/python3', [path.join(here, '../../scripts/lib/serve_site.py'), siteDir],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve, reject) => {
  server.stdout.on('data', (data) => {
    const found = String(data).match(/http:\/\/127\.0\.0\.1:\d+/);
    if (found) resolve(found[0]);
  });
  server.on('exit', () => reject(new Error('the server did not start')));
});

const chromium = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true,
  // The sandbox needs a user namespace that root in a container may not have.
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});

const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads, { recursive: true });
const foreignRequests = [];
const pageErrors = [];

async function openPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 1100, deviceScaleFactor: 1 });
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') && !url.startsWith('data:')) {
      foreignRequests.push(url);
    }
  });
  page.on('pageerror', (error) => pageErrors.push(error.message));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(`${origin}/index.html${query}`);
  return page;
}

async function pollUntil(ms, check) {
  const deadline = Date.now() + ms;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// ---- The canvas against the model's picture ---------------------------------

function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.subarray(0, 32).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) fail(`${file} is no PPM`);
  return { width: +header[1], height: +header[2], rgb: bytes.subarray(header[0].length) };
}

async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    if (canvas.hidden) return null;
    const box = canvas.getBoundingClientRect();
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < rgba.length; i += 4) binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return { width: canvas.width, height: canvas.height, shownWidth: box.width, shownHeight: box.height,
             rgb: btoa(binary) };
  });
}

function writePpm(file, width, height, rgb) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), rgb]));
}

// Polls the canvas until it is the model's picture, as the window test polls
// screenshots; on time-out keeps both pictures and counts the pixels that differ.
async function expectScreen(page, label, expectedFile, ms = settleMs) {
  const want = readPpm(expectedFile);
  let last = null;
  const start = Date.now();
  const matched = await pollUntil(ms, async () => {
    last = await canvasPixels(page);
    return last && last.width === want.width && last.height === want.height &&
      Buffer.from(last.rgb, 'base64').equals(want.rgb);
  });
  if (!matched) {
    if (!last) fail(`${label}: the canvas is not shown`);
    const shot = Buffer.from(last.rgb, 'base64');
    const name = path.basename(expectedFile, '.ppm');
    writePpm(path.join(work, `${name}-canvas.ppm`), last.width, last.height, shot);
    let differing = 0;
    for (let i = 0; i < Math.min(shot.length, want.rgb.length); i += 3) {
      if (shot[i] !== want.rgb[i] || shot[i + 1] !== want.rgb[i + 1] || shot[i + 2] !== want.rgb[i + 2]) differing++;
    }
    fail(`${label}: the canvas (${last.width}x${last.height}) still differs from the model ` +
         `(${want.width}x${want.height}) in ${differing} pixels (pictures in ${work})`);
  }
  // What the page shows is the canvas's own pixels, one for one.
  if (last.shownWidth !== last.width || last.shownHeight !== last.height) {
    fail(`${label}: the canvas is shown at ${last.shownWidth}x${last.shownHeight}, not ${last.width}x${last.height}`);
  }
  say(`ok: ${label} (${Date.now() - start} ms)`);
}

// ---- Downloads ----------------------------------------------------------

async function awaitDownload(name, ms = settleMs) {
  const file = path.join(downloads, name);
  const done = await pollUntil(ms, () => fs.existsSync(file) &&
    !fs.readdirSync(downloads).some((each) => each.endsWith('.crdownload')));
  if (!done) fail(`no download of ${name} came`);
  return file;
}

async function textScreen(page) {
  return page.evaluate(() => document.getElementById('text-screen').textContent);
}

async function awaitEnd(page, status) {
  const message = await pollUntil(settleMs, () => page.evaluate(() => {
    const ended = document.getElementById('ended');
    return ended.hidden ? null : document.getElementById('ended-message').textContent;
  }));
  if (!message) fail('the page does not say that the viewer ended');
  if (!message.includes(`status ${status}`)) fail(`the page says "${message}", not that it ended with status ${status}`);
  return message;
}

async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
}

try {
  const expected = (n) => path.join(work, 'expected', `${String(n).padStart(2, '0')}.ppm`);

  // The demo, made in the page; the keys of the model's run, one picture each.
  const page = await openPage('?demo');
  await expectScreen(page, 'first screen: sprite 0 in palette 0', expected(1));
  const steps = [['End', 'End: sprite 459'], ['ArrowLeft', 'Left: sprite 458'], ['ArrowLeft', 'Left: sprite 457'],
                 ['Digit5', 'main-row 5: palette 5'], ['KeyD', 'D: report on row 23']];
  for (const [index, [key, label]] of steps.entries()) {
    await press(page, key);
    await expectScreen(page, label, expected(index + 2));
  }
  const dump = await awaitDownload('S457P5.bmp');
  if (!fs.readFileSync(dump).equals(fs.readFileSync(path.join(work, 'model', 'S457P5.bmp')))) {
    fail("D's download differs from the model's S457P5.bmp");
  }
  say("ok: D downloaded S457P5.bmp, the model's file byte for byte");

  // A: one zip of the 4,600 files, each the native viewer's; then the keys work on.
  const started = Date.now();
  await press(page, 'KeyA');
  const zip = await awaitDownload('mok2dump-export.zip', exportMs);
  say(`ok: A's zip downloaded after ${Date.now() - started} ms`);
  execFileSync('/usr/bin/python3', [path.join(here, 'zip_holds.py'), zip, path.join(work, 'exported')],
    { stdio: 'inherit' });
  await expectScreen(page, 'after A: sprite 457 in palette 5 again', expected(7));
  const stray = fs.readdirSync(downloads).filter((each) => !['S457P5.bmp', 'mok2dump-export.zip'].includes(each));
  if (stray.length) fail(`downloads that no key asked for: ${stray.join(', ')}`);

  // Esc ends the run as natively; the page says so and starts again.
  await press(page, 'Escape');
  await awaitEnd(page, 0);
  say('ok: Esc ended the viewer with status 0, and the page says so');
  await page.click('#again');
  await expectScreen(page, 'started again: the first screen', expected(1));
  await page.close();

  // A folder without Mok2.pal, dropped as files: the text screen says what is missing.
  const missing = await openPage('');
  const game = path.join(work, 'game');
  const dropped = ['Diet.exe', 'Sprites.sqz'].map((name) => [name, fs.readFileSync(path.join(game, name)).toString('base64')]);
  await missing.evaluate((files) => {
    const transfer = new DataTransfer();
    for (const [name, base64] of files) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, dropped);
  const said = await pollUntil(settleMs, async () => (await textScreen(missing)).includes("Can't find Mok2.pal."));
  if (!said) fail(`a folder without Mok2.pal: the text screen says ${JSON.stringify(await textScreen(missing))}`);
  await missing.focus('#screen');
  await press(missing, 'Space');
  await awaitEnd(missing, 1);
  say(`ok: a folder without Mok2.pal shows "Can't find Mok2.pal.", and a key ends the run with status 1`);
  await missing.close();

  // The native demo folder through the folder picker: its Diet.exe is a DOS
  // program, which the compiled-in diet stands for, as natively.
  const picked = await openPage('');
  await (await picked.$('#folder')).uploadFile(game);
  await expectScreen(picked, 'the native demo folder, picked: the first screen', expected(1));
  await picked.close();

  if (foreignRequests.length) fail(`requests for other than the page's own files: ${foreignRequests.join(', ')}`);
  say("ok: every request was for the page's own files");
  if (pageErrors.length) fail(`errors in the page: ${pageErrors.join('; ')}`);
  say('PASS: the page showed what the model shows at every step');
} finally {
  await browser.close();
  server.kill();
}
