// SPDX-License-Identifier: MIT
// What every browser case shares: the built site served from 127.0.0.1 on a free port, Debian's
// Chromium headless under puppeteer-core, and waits on the page's own state (never on time).
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A static file server for `root` on 127.0.0.1, the operating system's choice of port. Only
// files inside `root` are served; `close()` also drops kept-alive connections at once.
export async function serveSite(root) {
  const base = normalize(root + sep);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(base)) { response.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }),
  };
}

export async function launchBrowser(language = 'ru-RU') {
  return puppeteer.launch({
    executablePath: process.env.PID_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', `--lang=${language}`, '--no-first-run', '--disable-extensions'],
    env: { ...process.env, LANGUAGE: language.replace('-', '_') },
  });
}

// A page at the site's address (plus `fragment`), in `language`, once the engine has drawn;
// `cores` in place of the machine's for the map's workers, when given.
export async function openPage(browser, url, { fragment = '', language = 'ru-RU', width = 1280, height = 900, cores } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.setExtraHTTPHeaders({ 'Accept-Language': language });
  await page.evaluateOnNewDocument((lang, count) => {
    Object.defineProperty(navigator, 'language', { get: () => lang });
    Object.defineProperty(navigator, 'languages', { get: () => [lang] });
    if (count) Object.defineProperty(navigator, 'hardwareConcurrency', { get: () => count });
  }, language, cores);
  await page.goto(url + fragment);
  await page.waitForSelector('body[data-ready="true"], #page-error:not([hidden])');
  return page;
}

// Downloads land in `folder`, named by the browser's id; `download(action)` runs `action` and
// gives the file the browser saved for it, once the browser reports it complete.
export async function downloadsInto(browser, folder) {
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
  return async function download(action) {
    const saved = new Promise((resolve, reject) => {
      let name = '';
      const begun = (event) => { name = event.suggestedFilename; };
      const progress = (event) => {
        if (event.state === 'inProgress') return;
        session.off('Browser.downloadWillBegin', begun);
        session.off('Browser.downloadProgress', progress);
        if (event.state === 'completed') resolve({ name, bytes: readFile(join(folder, event.guid)) });
        else reject(new Error(`download ${name} ${event.state}`));
      };
      session.on('Browser.downloadWillBegin', begun);
      session.on('Browser.downloadProgress', progress);
    });
    await action();
    const { name, bytes } = await saved;
    return { name, bytes: await bytes };
  };
}

// The site served, a browser and a downloads folder for the cases of one file: set up before
// them, removed after them, and handed to `take` (which keeps them in the file's variables).
export function siteWithDownloads(take) {
  let site, browser, folder;
  before(async () => {
    site = await serveSite(SITE);
    browser = await launchBrowser();
    folder = mkdtempSync(join(tmpdir(), 'pid-web-downloads-'));
    take({ site, browser, download: await downloadsInto(browser, folder) });
  });
  after(async () => {
    await browser?.close();
    await site?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });
}

// Clicks the button whose caption is `caption`.
export async function clickButton(page, caption) {
  const button = await page.waitForSelector(`::-p-xpath(//button[normalize-space(.)=${JSON.stringify(caption)}])`);
  await button.click();
}

// The chart's pixels as one text, to see that it was redrawn.
export const chartPixels = (page) => page.$eval('#chart', (canvas) => canvas.toDataURL());

// How many of the chart's pixels are the output series' yellow: a drawn transient has many.
export const outputPixels = (page) => page.$eval('#chart', (canvas) => {
  const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  let count = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > 220 && data[i + 1] > 220 && data[i + 2] < 60) ++count;
  return count;
});

// What the native pid-trace prints for `args`: its standard output and standard error.
export function pidTrace(args, env = {}) {
  const run = spawnSync(process.env.PID_TRACE, args, { env: { ...process.env, ...env }, maxBuffer: 1 << 28 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

export const SITE = process.env.PID_WEB_SITE;
