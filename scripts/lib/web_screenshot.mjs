// node web_screenshot.mjs SITE_DIR OUT.png: see scripts/make-web-screenshot.
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { signalChild } from '../../tests/support/signal_child.mjs';

const [siteDir, out] = process.argv.slice(2);
const here = path.dirname(new URL(import.meta.url).pathname);
const server = spawn('/usr/bin/python3', [path.join(here, 'serve_site.py'), siteDir], { stdio: ['ignore', 'pipe', 'inherit'] });
const origin = await new Promise((resolve) => server.stdout.on('data', (data) => {
  const found = String(data).match(/http:\/\/127\.0\.0\.1:\d+/);
  if (found) resolve(found[0]);
}));
const browser = await puppeteer.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium']).toString().trim(), headless: true,
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 940 });
  await page.goto(`${origin}/index.html?demo`);
  await page.waitForFunction(() => performance.getEntriesByName('mok2dump-first-screen').length > 0, { polling: 20 });
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  signalChild(server);
}
