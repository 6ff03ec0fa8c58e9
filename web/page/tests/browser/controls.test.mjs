// SPDX-License-Identifier: MIT
// The sliders by keyboard and by pointer, and the map: computed in workers, its cell clicked into
// the fields, its lines equal to pid-trace --sweep's.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { SITE, chartPixels, clickButton, downloadsInto, launchBrowser, openPage, pidTrace, serveSite } from './site.mjs';

let site, browser, download, folder;
before(async () => {
  site = await serveSite(SITE);
  browser = await launchBrowser();
  folder = mkdtempSync(join(tmpdir(), 'pid-web-downloads-'));
  download = await downloadsInto(browser, folder);
});
after(async () => {
  await browser?.close();
  await site?.close();
  rmSync(folder, { recursive: true, force: true });
});

const KP = 2, KI = 3;
const fieldText = (page, field) => page.$eval(`#field-${field}`, (input) => input.value);
// Waits until the field's text is no longer `old` and gives the new one.
async function changedText(page, field, old) {
  await page.waitForFunction((id, text) => document.getElementById(id).value !== text, {}, `field-${field}`, old);
  return fieldText(page, field);
}

test('a slider moved by keyboard changes its field, its value text and the chart', async () => {
  const page = await openPage(browser, site.url);
  const text = await fieldText(page, KP);
  const chart = await chartPixels(page);
  await page.focus(`#slider-${KP}`);
  await page.keyboard.press('ArrowRight');
  const moved = await changedText(page, KP, text);
  assert.notEqual(moved, text);
  assert.equal(await page.$eval(`#slider-${KP}`, (s) => s.getAttribute('aria-valuetext')), moved);
  assert.notEqual(await chartPixels(page), chart);
  // The fragment follows, so the link reproduces the moved view.
  assert.equal(await page.evaluate(() => location.hash), `#Kp=${moved}`);
  await page.close();
});

test('a slider moved by pointer changes its field and the chart', async () => {
  const page = await openPage(browser, site.url);
  const text = await fieldText(page, KI);
  const chart = await chartPixels(page);
  const box = await (await page.$(`#slider-${KI}`)).boundingBox();
  await page.mouse.click(box.x + box.width * 0.8, box.y + box.height / 2);
  const moved = await changedText(page, KI, text);
  const position = await page.$eval(`#slider-${KI}`, (s) => Number(s.value) / Number(s.max));
  assert.ok(position > 0.7 && position < 0.9, `slider at ${position}`);
  assert.notEqual(moved, text);
  assert.notEqual(await chartPixels(page), chart);
  await page.close();
});

test('a map in a link is computed at once; a clicked cell sets its texts; its lines are pid-trace --sweep\'s', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kd=0,2&map=Kp:0:5:12;Ki:0:2:10&metric=iae' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  // The best cell's value as the window shows figures, with the regional separator.
  assert.match(await page.$eval('#map-description', (e) => e.textContent), /значение \d+,\d+\.$/);
  const tsv = await download(() => clickButton(page, 'Строки карты…'));
  const native = pidTrace(['--separator', ',', 'Kd=0,2', 'Setpoint=5', 'OutputBound=100', 'InitialOutput=0',
    '--sweep', 'Kp=0:5:12', '--sweep', 'Ki=0:2:10']);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(tsv.name, 'pid-explorer-map.tsv');
  assert.deepEqual(tsv.bytes, native.stdout);

  // The cell 9 across, 3 up (from the bottom left) is grid point 9 * 10 + 3 of pid-trace's rows.
  const row = native.stdout.toString().split('\n')[1 + 9 * 10 + 3].split('\t');
  const box = await (await page.$('#map')).boundingBox();
  await page.mouse.click(box.x + box.width * (9.5 / 12), box.y + box.height * (1 - 3.5 / 10));
  await page.waitForFunction((kp) => document.getElementById('field-2').value === kp, {}, row[0]);
  assert.equal(await fieldText(page, KI), row[1]);
  assert.equal(await fieldText(page, 4), '0,2');
  await page.close();
});

// The map's workers stay for the next map: a map after other texts is computed from those, its
// best cell and its lines pid-trace's for them.
test('a second map after a field changed is computed from the new texts by the same workers', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kd=0,2&map=Kp:0:5:12;Ki:0:2:10&metric=iae' });
  const settled = () => page.waitForFunction(() => document.getElementById('map-status').textContent.startsWith('Наведите'));
  await settled();
  await page.click('#field-4', { clickCount: 3 });
  await page.keyboard.type('0,4');
  await page.waitForFunction(() => document.getElementById('map-status').textContent.startsWith('Карта устарела'));
  await page.click('#map-draw');
  await settled();
  const native = pidTrace(['--separator', ',', 'Kd=0,4', 'Setpoint=5', 'OutputBound=100', 'InitialOutput=0',
    '--sweep', 'Kp=0:5:12', '--sweep', 'Ki=0:2:10']);
  assert.equal(native.status, 0, native.stderr);
  const [header, ...rows] = native.stdout.toString().trimEnd().split('\n').map((line) => line.split('\t'));
  const iae = header.indexOf('iae');
  // The first smallest value in point order, as the map marks it.
  const best = rows.reduce((b, row) => (Number(row[iae].replace(',', '.')) < Number(b[iae].replace(',', '.')) ? row : b));
  assert.match(await page.$eval('#map-description', (e) => e.textContent), new RegExp(`лучшая клетка Kp=${best[0]}, Ki=${best[1]},`));
  const tsv = await download(() => clickButton(page, 'Строки карты…'));
  assert.deepEqual(tsv.bytes, native.stdout);
  await page.close();
});
