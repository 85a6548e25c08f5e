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
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  awaitDownload as awaitDownloadIn, awaitEnd, dropFiles, expectScreen as expectScreenIn, fail, folderFiles, pollUntil,
  say, settleMs, startSession, textScreen,
} from './page_session.mjs';

const [siteDir, work] = process.argv.slice(2);
const exportMs = 300000;
const here = path.dirname(new URL(import.meta.url).pathname);
const downloads = path.join(work, 'downloads');
const session = await startSession(siteDir, downloads);
const openPage = session.openPage;
const expectScreen = (page, label, expectedFile, ms) => expectScreenIn(page, label, expectedFile, work, ms);
const awaitDownload = (name, ms) => awaitDownloadIn(downloads, name, ms);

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
  await dropFiles(missing, folderFiles(game, ['Diet.exe', 'Sprites.sqz']));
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

  if (session.foreignRequests.length) {
    fail(`requests for other than the page's own files: ${session.foreignRequests.join(', ')}`);
  }
  say("ok: every request was for the page's own files");
  if (session.pageErrors.length) fail(`errors in the page: ${session.pageErrors.join('; ')}`);
  say('PASS: the page showed what the model shows at every step');
} finally {
  await session.close();
}
