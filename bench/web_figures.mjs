// SPDX-License-Identifier: MIT
// The web edition's figures in a real browser (Debian's Chromium, headless), on the built site
// served from 127.0.0.1, printed as a Markdown table:
//   first load compressed, navigation to a drawn transient, slider key to repaint (Event Timing),
//   a 100 x 100 map's time, and a large map's points per second against pid-trace --jobs.
//   and a point's cost in one worker beside the same engine's under Node (pid-trace.js);
//   a slider key and a burst of keys over long runs.
// Usage: node bench/web_figures.mjs --site build-web/site --trace build-ci/bin/pid-trace
//          [--node-trace build-web/bin/pid-trace.js] [--runs 5] [--cores N]
// --cores gives the page N cores (its map N workers) and pid-trace --jobs N: on a shared
// machine, fewer than all of them.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { launchBrowser, openPage, serveSite } from '../web/page/tests/browser/site.mjs';

const options = { site: 'build-web/site', trace: 'build-ci/bin/pid-trace', 'node-trace': 'build-web/bin/pid-trace.js', runs: '5' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const runs = Number(options.runs);
const cores = options.cores ? Number(options.cores) : undefined;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rows = [];

// Every file of the site is fetched on a first visit (the service worker keeps them all).
function firstLoad() {
  let gzip = 0, brotli = 0, raw = 0;
  for (const file of readdirSync(options.site)) {
    const bytes = readFileSync(join(options.site, file));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
    brotli += brotliCompressSync(bytes).length;
  }
  const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
  rows.push(['First load, every file of the site: gzip / brotli (uncompressed)', `${kib(gzip)} / ${kib(brotli)} (${kib(raw)})`, '≤ 1 MB']);
}

// From navigation start to the page's ready mark, set once the engine has drawn the transient;
// each visit in a fresh profile, so nothing comes from a cache.
async function navigation(browser, url) {
  const times = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      new MutationObserver((_, observer) => {
        if (document.body?.dataset.ready === 'true') { window.readyAt = performance.now(); observer.disconnect(); }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-ready'] });
    });
    await page.goto(url + '#Kp=1,7&Ki=0,05');
    await page.waitForFunction(() => window.readyAt !== undefined);
    times.push(await page.evaluate(() => window.readyAt));
    await context.close();
  }
  rows.push([`Navigation to drawn transient, fresh profile, median of ${runs}`, `${median(times).toFixed(0)} ms`, '≤ 1 s']);
}

// 60 slider keys, each awaited until the field shows the new value and two frames have passed;
// the Event Timing entries of the keys give their durations (keys under 16 ms have none).
async function sliderKeys(page, label) {
  await page.evaluate(() => {
    const durations = [];
    window.keyDurations = durations;
    window.keyObserver?.disconnect();
    window.keyObserver = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'keydown') durations.push(e.duration);
    });
    window.keyObserver.observe({ type: 'event', durationThreshold: 16, buffered: false });
  });
  await page.focus('#slider-2');
  for (let press = 0; press < 60; ++press) {
    const before = await page.$eval('#field-2', (input) => input.value);
    await page.keyboard.press(press % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForFunction((text) => document.getElementById('field-2').value !== text, {}, before);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  // The observer hears of the last entries a frame or so late.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  const long = await page.evaluate(() => window.keyDurations);
  const within = 60 - long.filter((d) => d > 33).length;
  const worst = long.length ? Math.max(...long) : 0;
  rows.push([`Slider key to repainted chart (Event Timing duration) ${label}: presses ≤ 33 ms / longest`, `${within} of 60 / ${long.length ? worst.toFixed(0) + ' ms' : '< 16 ms'}`, '≥ 57 of 60']);
}

// A slider key to the repainted chart over a long run (Steps in the link): the key's wall time
// until the field shows the new value and two frames have passed, median of five, and the heap.
async function longRunKeys(browser, url, steps) {
  const page = await openPage(browser, url, { fragment: `#Steps=${steps}`, cores });
  await page.focus('#slider-2');
  const times = [];
  for (let press = 0; press < 5; ++press) {
    const before = await page.$eval('#field-2', (input) => input.value);
    const start = Date.now();
    await page.keyboard.press(press % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForFunction((text) => document.getElementById('field-2').value !== text, { timeout: 120000 }, before);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    times.push(Date.now() - start);
  }
  const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  rows.push([`Slider key to repainted chart over ${steps} steps, median of 5 / JS heap`, `${median(times)} ms / ${(heap / 1048576).toFixed(0)} MiB`, '-']);
  await page.close();
}

// A key over a long run and, while its run computes, nine more at once: the time from the first
// key until the last key's position is drawn (two frames after its field shows it), and how
// many runs the page showed on the way (each repaint sets the chart's label).
async function longRunBurst(browser, url, steps) {
  // The field's text ten keys on, from a short run's page.
  const short = await openPage(browser, url, { cores });
  await short.focus('#slider-2');
  for (let press = 0; press < 10; ++press) await short.keyboard.press('ArrowRight');
  await short.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const text = await short.$eval('#field-2', (input) => input.value);
  await short.close();
  const page = await openPage(browser, url, { fragment: `#Steps=${steps}`, cores });
  await page.evaluate(() => {
    window.repaints = 0;
    new MutationObserver(() => { ++window.repaints; }).observe(document.getElementById('chart'), { attributes: true, attributeFilter: ['aria-label'] });
  });
  await page.focus('#slider-2');
  const start = Date.now();
  await page.keyboard.press('ArrowRight');
  await new Promise((resolve) => setTimeout(resolve, 40));
  await Promise.all(Array.from({ length: 9 }, () => page.keyboard.press('ArrowRight')));
  await page.waitForFunction((expected) => document.getElementById('field-2').value === expected, { timeout: 120000 }, text);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const elapsed = Date.now() - start;
  const repaints = await page.evaluate(() => window.repaints);
  rows.push([`A key and nine more while its run computes, over ${steps} steps: first key to the last key's run drawn / runs shown`, `${elapsed} ms / ${repaints}`, 'the last key\'s run next']);
  await page.close();
}

// Request to drawn map (the description appears when every point is in), in milliseconds.
async function mapTime(page, across, up) {
  return page.evaluate(async (a, u) => {
    const set = (id, value) => { document.getElementById(id).value = value; };
    set('map-field-0', 'Kp'); set('map-from-0', '0'); set('map-to-0', '5'); set('map-count-0', String(a));
    set('map-field-1', 'Ki'); set('map-from-1', '0'); set('map-to-1', '2'); set('map-count-1', String(u));
    const description = document.getElementById('map-description');
    description.textContent = '';
    const drawn = new Promise((resolve) => new MutationObserver((_, observer) => {
      if (description.textContent !== '') { observer.disconnect(); resolve(performance.now()); }
    }).observe(description, { childList: true, characterData: true, subtree: true }));
    const start = performance.now();
    document.getElementById('map-draw').click();
    return (await drawn) - start;
  }, across, up);
}

// The median of three whole sweeps of the map's grid by `command`, in milliseconds.
function sweepTime(command, side, jobs) {
  const args = ['--separator', ',', '--sweep', `Kp=0:5:${side}`, '--sweep', `Ki=0:2:${side}`, '--jobs', String(jobs)];
  const times = [];
  for (let run = 0; run < 3; ++run) {
    const start = process.hrtime.bigint();
    const result = spawnSync(command[0], [...command.slice(1), ...args], { maxBuffer: 1 << 30 });
    if (result.status !== 0) throw new Error(result.stderr.toString());
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

const site = await serveSite(options.site);
const browser = await launchBrowser();
try {
  firstLoad();
  await navigation(browser, site.url);
  const page = await openPage(browser, site.url, { cores });
  const workers = await page.evaluate(() => navigator.hardwareConcurrency);
  await sliderKeys(page, "idle");
  for (const steps of [100000, 1000000]) await longRunKeys(browser, site.url, steps);
  await longRunBurst(browser, site.url, 1000000);
  const small = [];
  for (let run = 0; run < runs; ++run) small.push(await mapTime(page, 100, 100));
  rows.push([`100 × 100 map, request to drawn, median of ${runs} (${workers} workers)`, `${median(small).toFixed(0)} ms`, '≤ 0.5 s']);

  const side = 400;
  const big = page.evaluate(() => new Promise((resolve) => {
    const description = document.getElementById('map-description');
    new MutationObserver((_, observer) => { if (description.textContent !== '') { observer.disconnect(); resolve(); } })
      .observe(description, { childList: true, characterData: true, subtree: true });
  }));
  const during = mapTime(page, side, side);
  await sliderKeys(page, `while a ${side} × ${side} map computes`);
  await big;
  await during;
  const browserTimes = [];
  for (let run = 0; run < 3; ++run) browserTimes.push(await mapTime(page, side, side));
  const browserRate = side * side / (median(browserTimes) / 1000);
  const nativeRate = side * side / (sweepTime([options.trace], side, workers) / 1000);
  rows.push([`${side} × ${side} map in ${workers} workers, points/s (median of 3)`, `${(browserRate / 1000).toFixed(0)} k/s`, '']);
  rows.push([`pid-trace --sweep over the same grid, --jobs ${workers} (${availableParallelism()} cores), points/s`, `${(nativeRate / 1000).toFixed(0)} k/s`, '']);
  rows.push(['Browser map / pid-trace --jobs', `${(browserRate / nativeRate).toFixed(2)}`, '≥ 1/3']);

  // A point's cost in the browser, beside Node's: the map in one worker.
  const alone = await openPage(browser, site.url, { cores: 1 });
  const oneSide = 200, points = oneSide * oneSide;
  const oneWorker = [];
  for (let run = 0; run < 3; ++run) oneWorker.push(await mapTime(alone, oneSide, oneSide));
  const underNode = sweepTime(['node', options['node-trace']], oneSide, 1);
  const perPoint = (ms) => `${(1000 * ms / points).toFixed(1)} µs`;
  rows.push([`${oneSide} × ${oneSide} map in one worker, a point (median of 3) / the same engine under Node, pid-trace.js --sweep --jobs 1 (its start-up and lines included)`,
    `${perPoint(median(oneWorker))} / ${perPoint(underNode)}`, '']);
  await alone.close();
} finally {
  await browser.close();
  await site.close();
}
console.log('| Web edition figure | Value | Goal |\n|---|---|---|');
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
