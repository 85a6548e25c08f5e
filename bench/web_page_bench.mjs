// See bench/web-page.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { servePage } from '../tests/web/page_session.mjs';
import { signalChild } from '../tests/support/signal_child.mjs';

const [siteDir, runsText, secondsText] = process.argv.slice(2);
const runs = Number(runsText), seconds = Number(secondsText);
const idleGoalPercent = 2;
const warmUpMs = 1500;
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString());

const { server, origin, browser } = await servePage(siteDir);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Page load (navigation start) to the viewer's first draw on the canvas.
async function firstScreenMs(page) {
  await page.goto(`${origin}/index.html?demo`);
  await page.waitForFunction(() => performance.getEntriesByName('mok2dump-first-screen').length > 0,
    { timeout: 60000, polling: 20 });
  return page.evaluate(() => performance.getEntriesByName('mok2dump-first-screen')[0].startTime);
}

// Every process of the browser (the tab's renderer, the GPU and the browser's
// own), in clock ticks of user + system time.
function browserTicks() {
  const pids = [String(browser.process().pid)];
  for (let at = 0; at < pids.length; ++at) {
    try {
      pids.push(...execFileSync('pgrep', ['-P', pids[at]]).toString().trim().split(/\s+/).filter(Boolean));
    } catch { /* no children */ }
  }
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone meanwhile */ }
  }
  return ticks;
}

try {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 1100 });
    times.push(await firstScreenMs(page));
    await page.close();
  }
  console.log(`first screen: median ${median(times).toFixed(0)} ms of ${runs} loads with ?demo ` +
              `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);

  let total = 0, totalGzip = 0;
  const sizes = [];
  for (const name of fs.readdirSync(siteDir).sort()) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    total += bytes.length;
    totalGzip += gzipped;
    sizes.push(`${name} ${(bytes.length / 1024).toFixed(0)} KiB`);
  }
  console.log(`files: ${(total / 1024).toFixed(0)} KiB in all, ${(totalGzip / 1024).toFixed(0)} KiB gzipped ` +
              `(${sizes.join(', ')})`);

  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 1100 });
  await firstScreenMs(page);
  await new Promise((resolve) => setTimeout(resolve, warmUpMs));
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskSeconds = async () => (await session.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const taskBefore = await taskSeconds(), ticksBefore = browserTicks(), start = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const taskAfter = await taskSeconds(), ticksAfter = browserTicks();
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  const tabPercent = 100 * (taskAfter - taskBefore) / wall;
  const browserPercent = 100 * (ticksAfter - ticksBefore) / ticksPerSecond / wall;
  const verdict = tabPercent < idleGoalPercent ? 'under' : 'OVER';
  console.log(`idle: the tab's main thread ${tabPercent.toFixed(2)}% of one core over ${seconds} s ` +
              `(${verdict} the goal of ${idleGoalPercent}%); all of Chromium's processes ${browserPercent.toFixed(1)}%`);
} finally {
  await browser.close();
  signalChild(server);
}
