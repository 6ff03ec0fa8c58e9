// SPDX-License-Identifier: MIT
// The sliders by keyboard and by pointer, and the map: computed in workers, its cell clicked into
// the fields, its lines equal to pid-trace --sweep's.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chartPixels, clickButton, openPage, pidTrace, siteWithDownloads } from './site.mjs';

let site, browser, download;
siteWithDownloads((shared) => ({ site, browser, download } = shared));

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

const TIME_CONSTANT = 10, DISTURBANCE = 14, NOISE = 18;
const visibleFigures = (page) => page.$$eval('#figures tbody tr', (rows) => rows.filter((row) => !row.hidden).length);

test('a process slider lies under its field in the fold-out, moves its field and the run, and closes with its parameter', async () => {
  const page = await openPage(browser, site.url, { fragment: '#TimeConstant.range=0,5:5' });
  await page.click('#scenario summary');
  assert.ok(await page.$eval(`#slider-${DISTURBANCE}`, (s) => s.closest('#scenario-fields') !== null));
  assert.equal(await visibleFigures(page), 13);
  const chart = await chartPixels(page);
  await page.focus(`#slider-${DISTURBANCE}`);
  await page.keyboard.press('End');
  assert.equal(await changedText(page, DISTURBANCE, '0'), '10');
  assert.equal(await page.$eval(`#slider-${DISTURBANCE}`, (s) => s.getAttribute('aria-valuetext')), '10');
  assert.notEqual(await chartPixels(page), chart);
  // With a load the figures table shows the load's three.
  assert.equal(await visibleFigures(page), 16);
  assert.equal(await page.evaluate(() => location.hash), '#Disturbance=10&TimeConstant.range=0,5:5');

  // τ's slider is the lag's: closed for the sine, its range from the link, open for lag1.
  const closed = () => page.$eval(`#slider-${TIME_CONSTANT}`, (s) => [s.disabled, document.getElementById(s.id.replace('slider', 'from')).disabled]);
  assert.deepEqual(await closed(), [true, true]);
  assert.equal(await page.$eval(`#from-${TIME_CONSTANT}`, (input) => input.value), '0,5');
  await page.select('#process', 'lag1');
  await page.waitForFunction((id) => !document.getElementById(id).disabled, {}, `slider-${TIME_CONSTANT}`);
  assert.deepEqual(await closed(), [false, false]);
  await page.close();
});

test('the noise\'s fields in the fold-out reach the command and the link', async () => {
  const page = await openPage(browser, site.url);
  await page.click('#scenario summary');
  assert.equal(await page.$eval(`label[for="field-${NOISE}"]`, (label) => label.textContent), 'Шум измерения σ');
  await page.click(`#field-${NOISE}`);
  await page.keyboard.type('0,1');
  await page.waitForFunction(() => / Noise=0,1$/.test(document.getElementById('command').textContent));
  assert.equal(await page.evaluate(() => location.hash), '#Noise=0,1');
  await page.close();
});

test('a map of the load\'s peak over the load and Kp: its lines are pid-trace --sweep\'s', async () => {
  const page = await openPage(browser, site.url, { fragment: '#map=Disturbance:0:2:3;Kp:-1:0:2&metric=load_peak' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  assert.equal(await page.$eval('#map-metric', (select) => select.value), 'load_peak');
  const tsv = await download(() => clickButton(page, 'Строки карты…'));
  const native = pidTrace(['--separator', ',', 'Ki=-10', 'Kd=0', 'Setpoint=5', 'OutputBound=100', 'InitialOutput=0',
    '--sweep', 'Disturbance=0:2:3', '--sweep', 'Kp=-1:0:2']);
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual(tsv.bytes, native.stdout);
  assert.match(native.stdout.toString().split('\n')[0], /\tload_peak\tload_peak_time\tload_return_time$/);
  await page.close();
});

test('a map in a link is computed at once; a clicked cell sets its texts; its lines are pid-trace --sweep\'s', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kd=0,2&map=Kp:0:5:12;Ki:0:2:10&metric=iae' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  // The best cell's value as the window shows figures, with the regional separator.
  assert.match(await page.$eval('#map-description', (e) => e.textContent), /значение \d+,\d+\. /);
  const tsv = await download(() => clickButton(page, 'Строки карты…'));
  const native = pidTrace(['--separator', ',', 'Kd=0,2', 'Setpoint=5', 'OutputBound=100', 'InitialOutput=0',
    '--sweep', 'Kp=0:5:12', '--sweep', 'Ki=0:2:10']);
  assert.equal(native.status, 0, native.stderr);
  assert.equal(tsv.name, 'pid-explorer-map.tsv');
  assert.deepEqual(tsv.bytes, native.stdout);

  // The cell 9 across, 3 up (from the bottom left) is grid point 9 * 10 + 3 of pid-trace's rows.
  const row = native.stdout.toString().split('\n')[1 + 9 * 10 + 3].split('\t');
  // The cells lie inside the axes' margins: 64 px left, 20 above, 8 right and 40 below on the
  // canvas's 400 × 400.
  const box = await (await page.$('#map')).boundingBox();
  const scale = box.width / 400;
  await page.mouse.click(box.x + (64 + 328 * (9.5 / 12)) * scale, box.y + (20 + 340 * (1 - 3.5 / 10)) * scale);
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

test('the map\'s axes carry round labels and their labelled ends, from the engine\'s ticks', async () => {
  const page = await openPage(browser, site.url, { fragment: '#map=Kp:-0,3:4,7:12;Ki:0:2:10&metric=iae' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  const description = await page.$eval('#map-description', (e) => e.textContent);
  const labels = description.match(/Подписи осей: Kp — (.*); Ki — (.*)\.$/);
  assert.ok(labels, description);
  const across = labels[1].split('; '), up = labels[2].split('; ');
  assert.equal(across[0], '-0,3');
  assert.equal(across.at(-1), '4,7');
  assert.ok(across.length >= 4, labels[1]);
  for (const text of across.slice(1, -1)) assert.match(text, /^-?\d+(,5)?$/, labels[1]);
  assert.equal(up[0], '0');
  assert.equal(up.at(-1), '2');
  assert.ok(up.length >= 3, labels[2]);
  for (const text of up.slice(1, -1)) assert.match(text, /^\d(,\d)?$/, labels[2]);
  await page.close();
});

test('the chart counts seconds, draws the setpoint and tells the step under the pointer', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=-1&Ki=-10&SetpointStep=50&Setpoint2=2' });
  const box = await (await page.$('#chart')).boundingBox();
  const scale = box.width / 760;
  // The plot spans 70 .. 750 px across the canvas's 760 for the run's 10 s: 1,6 s lies at 178,8 px.
  await page.mouse.move(box.x + 178.8 * scale, box.y + 150 * scale);
  await page.waitForFunction(() => document.getElementById('chart-hover').textContent !== '');
  assert.match(await page.$eval('#chart-hover', (e) => e.textContent),
    /^Шаг 16, t = 1,6 с: выход -?\d+(,\d+)?(E-?\d+)?, сигнал ПИД .+, ошибка .+$/);
  const svg = await download(() => clickButton(page, 'Сохранить график (SVG)'));
  const drawn = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return {
      texts: [...doc.querySelectorAll('text')].map((t) => t.textContent),
      setpoint: [...doc.querySelectorAll('polyline')].filter((p) => p.getAttribute('stroke') === '#000000')
        .map((p) => p.getAttribute('points').split(' ').length),
    };
  }, svg.bytes.toString());
  for (const text of ['время, с', '0', '5', '10', 'Уставка']) assert.ok(drawn.texts.includes(text), `${text} in ${drawn.texts}`);
  assert.ok(!drawn.texts.includes('99') && !drawn.texts.includes('шаг'), String(drawn.texts));
  assert.ok(!drawn.texts.includes('Сигнал прежнего запуска'), 'one press has no previous signal');
  // The setpoint's staircase: its start, the jump at step 50 (two points) and its end.
  assert.deepEqual(drawn.setpoint, [4, 2], 'the staircase, then its legend sample');
  await page.close();
});
