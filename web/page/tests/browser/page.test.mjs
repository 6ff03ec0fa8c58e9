// SPDX-License-Identifier: MIT
// The page as a whole: its language, offline reload, accessibility by axe-core, a phone's width.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { SITE, launchBrowser, openPage, outputPixels, serveSite } from './site.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const translations = readFileSync(join(here, '../../../../ui/look/translations/pid-regulator_en.ts'), 'utf8')
  + readFileSync(join(here, '../../translations/page_en.ts'), 'utf8');
const english = (source) => {
  const at = translations.indexOf(`<source>${source}</source>`);
  assert.ok(at >= 0, `no translation of ${source}`);
  const text = translations.slice(at).match(/<translation[^>]*>([^<]*)</)[1];
  return text.replace(/&(amp|apos|quot|lt|gt);/g, (m, name) => ({ amp: '&', apos: "'", quot: '"', lt: '<', gt: '>' })[name])
    .replace(/&(&?)/g, '$1');
};

let site, browser;
before(async () => { site = await serveSite(SITE); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await site?.close(); });

test('Russian by default; English with a point as separator when the browser\'s first language is English', async () => {
  const russian = await openPage(browser, site.url);
  assert.equal(await russian.$eval('html', (e) => e.lang), 'ru');
  assert.equal(await russian.$eval('#title', (e) => e.textContent), 'pid-explorer: подбор коэффициентов ПИД-регулятора');
  assert.match(await russian.$eval('#command', (e) => e.textContent), /--separator ,/);
  await russian.close();

  const page = await openPage(browser, site.url, { language: 'en-US', fragment: '#Kp=1.5' });
  assert.equal(await page.$eval('html', (e) => e.lang), 'en');
  assert.equal(await page.$eval('#title', (e) => e.textContent), english('pid-explorer: подбор коэффициентов ПИД-регулятора'));
  assert.equal(await page.$eval('label[for=field-2]', (e) => e.textContent), english('К &amp;пропорц.'));
  // The start texts are written with the point too: no field starts with an error.
  assert.deepEqual(await page.$$eval('[id^="field-"][id$="-error"]',
    (boxes) => boxes.map((box) => box.textContent).filter((text) => text !== '')), []);
  assert.equal(await page.$eval('#field-0', (e) => e.value), '1.2');
  assert.match(await page.$eval('#command', (e) => e.textContent), /^pid-trace --separator \. /);
  const cyrillic = await page.evaluate(() => document.body.innerText.match(/[А-Яа-яЁё][^\n]*/g) ?? []);
  assert.deepEqual(cyrillic, []);
  await page.close();
});

test('after one visit the page reloads and runs with the server gone', async () => {
  const own = await serveSite(SITE);
  const page = await openPage(browser, own.url, { fragment: '#Kp=3' });
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await own.close();
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  assert.equal(await page.$eval('#field-2', (input) => input.value), '3');
  assert.ok(await outputPixels(page) > 200, 'the transient is drawn offline');
  await page.close();
});

test('axe-core finds no violation, with a map drawn and an error shown', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Ki=x&map=Kp:0:5:8;Kd:0:1:8&metric=ise' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  await page.addScriptTag({ path: axeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  assert.deepEqual(violations, []);
  await page.close();
});

test('a phone\'s 360 px wide screen needs no horizontal scrolling, and every control stays on it', async () => {
  const page = await openPage(browser, site.url, { width: 360, height: 740, fragment: '#map=Kp:0:5:8;Ki:0:2:8&metric=iae' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  const widths = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
  assert.ok(widths.scroll <= widths.client, `page ${widths.scroll} px wide in ${widths.client} px`);
  const outside = await page.evaluate(() => [...document.querySelectorAll('input, select, button, canvas, table')]
    .filter((e) => { const r = e.getBoundingClientRect(); return r.left < 0 || r.right > document.documentElement.clientWidth; })
    .map((e) => e.id || e.tagName));
  assert.deepEqual(outside, []);
  await page.close();
});
