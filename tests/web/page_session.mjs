// What the page's tests share: the page's own server on a free port, headless
// Chromium with downloads into a folder, and waiting for what the page shows.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { signalChild } from '../support/signal_child.mjs';

export const settleMs = 20000;

export const say = (text) => console.error(text);
export function fail(text) {
  say(`FAIL: ${text}`);
  throw new Error(text);
}

export async function pollUntil(ms, check) {
  const deadline = Date.now() + ms;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// servePage(SITE_DIR): the page's own server on a free port and headless
// Chromium, for the tests and the benchmarks alike.
export async function servePage(siteDir) {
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
  return { server, origin, browser };
}

// startSession(SITE_DIR, DOWNLOADS_DIR): the server and the browser, and
// openPage(QUERY, VIEWPORT, BEFORE_LOAD) for a page of the site (BEFORE_LOAD
// run in it before its own scripts) that keeps a list of every request it
// makes for other than the site's own files, and of its errors.
export async function startSession(siteDir, downloads) {
  const { server, origin, browser } = await servePage(siteDir);
  fs.mkdirSync(downloads, { recursive: true });
  const session = { origin, browser, foreignRequests: [], pageErrors: [] };
  session.openPage = async (query, viewport = { width: 1100, height: 1100 }, beforeLoad = null) => {
    const page = await browser.newPage();
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.setViewport({ deviceScaleFactor: 1, ...viewport });
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(origin + '/') && !url.startsWith('blob:' + origin + '/') && !url.startsWith('data:')) {
        session.foreignRequests.push(url);
      }
    });
    page.on('pageerror', (error) => session.pageErrors.push(error.message));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.goto(`${origin}/index.html${query}`);
    return page;
  };
  session.close = async () => {
    await browser.close();
    signalChild(server);
  };
  return session;
}

export async function statusRow(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

export async function textScreen(page) {
  return page.evaluate(() => document.getElementById('text-screen').textContent);
}

// Files dropped on the page (on its drop zone unless told) as a DataTransfer
// of [name, base64] pairs.
export async function dropFiles(page, files, target = '#drop-zone') {
  await page.evaluate((named, selector) => {
    const transfer = new DataTransfer();
    for (const [name, base64] of named) {
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
    }
    document.querySelector(selector).dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, files, target);
}

export function folderFiles(folder, names) {
  return names.map((name) => [name, fs.readFileSync(path.join(folder, name)).toString('base64')]);
}

// ---- The canvas against the model's picture ---------------------------------

function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.subarray(0, 32).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) fail(`${file} is no PPM`);
  return { width: +header[1], height: +header[2], rgb: bytes.subarray(header[0].length) };
}

function writePpm(file, width, height, rgb) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), rgb]));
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

// Polls the canvas until it is the model's picture, as the window test polls
// screenshots; on time-out keeps both pictures in WORK and counts the pixels
// that differ.
export async function expectScreen(page, label, expectedFile, work, ms = settleMs) {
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

export async function awaitDownload(downloads, name, ms = settleMs) {
  const file = path.join(downloads, name);
  const done = await pollUntil(ms, () => fs.existsSync(file) &&
    !fs.readdirSync(downloads).some((each) => each.endsWith('.crdownload')));
  if (!done) fail(`no download of ${name} came`);
  return file;
}

export async function awaitEnd(page, status) {
  const message = await pollUntil(settleMs, () => page.evaluate(() => {
    const ended = document.getElementById('ended');
    return ended.hidden ? null : document.getElementById('ended-message').textContent;
  }));
  if (!message) fail('the page does not say that the viewer ended');
  if (!message.includes(`status ${status}`)) fail(`the page says "${message}", not that it ended with status ${status}`);
  return message;
}

// A drop of folders and files as the browser gives it, entries and all:
// each of DROPPED is [name, base64] for a file, or {name, files} for a
// folder, its files as [path in it, base64] (a/b for a folder inside it).
export async function dropTree(page, dropped, target = '#drop-zone') {
  await page.evaluate((given, selector) => {
    const fileOf = (name, base64) => new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name);
    const fileEntry = (file) => ({ isFile: true, isDirectory: false, name: file.name, file: (done) => done(file) });
    const folderEntry = (name, children) => ({
      isFile: false, isDirectory: true, name,
      createReader: () => {
        let read = false;
        return { readEntries: (done) => { const batch = read ? [] : children; read = true; setTimeout(() => done(batch)); } };
      },
    });
    const folder = (name, files) => {
      const own = [], inner = new Map();
      for (const [path, base64] of files) {
        const slash = path.indexOf('/');
        if (slash < 0) { own.push(fileEntry(fileOf(path, base64))); continue; }
        const sub = path.slice(0, slash);
        if (!inner.has(sub)) inner.set(sub, []);
        inner.get(sub).push([path.slice(slash + 1), base64]);
      }
      return folderEntry(name, [...own, ...[...inner].map(([sub, subFiles]) => folder(sub, subFiles))]);
    };
    const items = given.map((each) => {
      if (!Array.isArray(each)) return { kind: 'file', webkitGetAsEntry: () => folder(each.name, each.files), getAsFile: () => null };
      const file = fileOf(...each);
      return { kind: 'file', webkitGetAsEntry: () => fileEntry(file), getAsFile: () => file };
    });
    const event = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'dataTransfer', { value: { items, files: items.map((item) => item.getAsFile()) } });
    document.querySelector(selector).dispatchEvent(event);
  }, dropped, target);
}

// Every file of the folder, folders inside it too, as [path, base64].
export function treeFiles(folder) {
  return fs.readdirSync(folder, { recursive: true }).filter((name) => fs.statSync(path.join(folder, name)).isFile())
    .sort().map((name) => [name, fs.readFileSync(path.join(folder, name)).toString('base64')]);
}
