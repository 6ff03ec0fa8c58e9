// SPDX-License-Identifier: MIT
// A link with texts opens that view: the transient drawn, the figures shown, and the exports are
// what pid-trace writes for the same texts; a bad text or name shows the window's message.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clickButton, openPage, outputPixels, pidTrace, siteWithDownloads } from './site.mjs';

let site, browser, download;
siteWithDownloads((shared) => ({ site, browser, download } = shared));

const fieldText = (page, field) => page.$eval(`#field-${field}`, (input) => input.value);
// The explorer's start texts that differ from the main window's, which pid-trace keeps.
const START = ['Setpoint=5', 'OutputBound=100', 'InitialOutput=0'];

test('a link with texts draws their transient and exports pid-trace\'s lines byte for byte', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=1,7&Ki=0,05&Kd=0,2&runs=2' });
  assert.equal(await fieldText(page, 2), '1,7');
  assert.equal(await fieldText(page, 3), '0,05');
  assert.equal(await page.$eval('#presses', (input) => input.value), '2');
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  assert.ok(await outputPixels(page) > 200, 'the output series is drawn');

  const tsv = await download(() => clickButton(page, 'Сохранить строки…'));
  assert.equal(tsv.name, 'pid-explorer.tsv');
  const native = pidTrace(['--separator', ',', 'Kp=1,7', 'Ki=0,05', 'Kd=0,2', ...START, '--runs', '2']);
  assert.equal(native.status, 0, native.stderr);
  assert.ok(native.stdout.length > 1000);
  assert.deepEqual(tsv.bytes, native.stdout);

  // The copied command is the one that printed those bytes.
  assert.equal(await page.$eval('#command', (box) => box.textContent), 'pid-trace --separator , --runs 2 Kp=1,7 Ki=0,05 Kd=0,2 Setpoint=5 OutputBound=100 InitialOutput=0');
  await page.close();
});

test('a link with a run\'s length draws a point for each of its steps and exports pid-trace\'s lines', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=1,7&Ki=0,05&Kd=0,2&Steps=300' });
  assert.equal(await fieldText(page, 20), '300');
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  const svg = await download(() => clickButton(page, 'Сохранить график (SVG)'));
  const counts = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return [...doc.querySelectorAll('polyline')].filter((line) => line.getAttribute('stroke') === '#ffff00')
      .map((line) => line.getAttribute('points').trim().split(' ').length);
  }, svg.bytes.toString());
  // The output series, and its stroke in the legend.
  assert.deepEqual(counts.sort((a, b) => b - a), [300, 2]);

  const tsv = await download(() => clickButton(page, 'Сохранить строки…'));
  const native = pidTrace(['--separator', ',', 'Kp=1,7', 'Ki=0,05', 'Kd=0,2', ...START, 'Steps=300']);
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual(tsv.bytes, native.stdout);
  assert.match(await page.$eval('#command', (box) => box.textContent), / Steps=300$/);
  await page.close();
});

test('a link with measurement noise draws that run and exports pid-trace\'s noisy lines byte for byte', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=0,5&Ki=0,2&Kd=0,1&Noise=0,3&NoiseSeed=12345&runs=2' });
  await page.waitForFunction(() => document.getElementById('chart-description').textContent !== '');
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  const tsv = await download(() => clickButton(page, 'Сохранить строки…'));
  const native = pidTrace(['--separator', ',', 'Kp=0,5', 'Ki=0,2', 'Kd=0,1', ...START, 'Noise=0,3', 'NoiseSeed=12345', '--runs', '2']);
  assert.equal(native.status, 0, native.stderr);
  assert.match(native.stdout.toString().split('\n')[0], /\tnoise$/);
  assert.deepEqual(tsv.bytes, native.stdout);
  await page.close();
});

test('a link with a second-order lag draws that run and exports pid-trace\'s lines byte for byte', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Process=lag2&Damping=0,3&NaturalFrequency=2' });
  await page.waitForFunction(() => document.getElementById('chart-description').textContent !== '');
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  assert.equal(await page.$eval('#process', (select) => select.value), 'lag2');
  assert.ok(await outputPixels(page) > 200, 'the output series is drawn');
  const command = await page.$eval('#command', (box) => box.textContent);
  assert.match(command, / Process=lag2 Damping=0,3 NaturalFrequency=2$/);
  const tsv = await download(() => clickButton(page, 'Сохранить строки…'));
  // The copied command prints those bytes.
  const native = pidTrace(command.split(' ').slice(1));
  assert.equal(native.status, 0, native.stderr);
  assert.ok(native.stdout.length > 1000);
  assert.deepEqual(tsv.bytes, native.stdout);
  await page.close();
});

test('the chart downloads as a PNG picture and as an SVG document', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=2' });
  const png = await download(() => clickButton(page, 'Сохранить график (PNG)'));
  assert.equal(png.name, 'pid-explorer.png');
  assert.deepEqual(png.bytes.subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  const svg = await download(() => clickButton(page, 'Сохранить график (SVG)'));
  assert.equal(svg.name, 'pid-explorer.svg');
  const parsed = await page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    return { error: doc.querySelector('parsererror') !== null, lines: doc.querySelectorAll('polyline').length };
  }, svg.bytes.toString());
  assert.equal(parsed.error, false);
  assert.ok(parsed.lines >= 4, 'the four series are in the SVG');
  await page.close();
});

test('a bad text shows the window\'s message beside its field, and a fixed text clears it', async () => {
  const page = await openPage(browser, site.url);
  const expected = pidTrace(['--separator', ',', 'Kp=1,2x']).stderr.trim();
  assert.match(expected, /1,2x/);
  await page.click('#field-2', { clickCount: 3 });
  await page.keyboard.type('1,2x');
  await page.waitForFunction((text) => document.getElementById('field-2-error').textContent === text, {}, expected);
  assert.equal(await page.$eval('#field-2', (input) => input.getAttribute('aria-invalid')), 'true');
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => document.getElementById('field-2-error').textContent === '');
  assert.equal(await fieldText(page, 2), '1,2');
  await page.close();
});

test('a bad text or an unknown name in a link is reported in the page, never dropped', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Kp=abc&speed=3&Ki=0,1' });
  const expected = pidTrace(['--separator', ',', 'Kp=abc']).stderr.trim();
  assert.equal(await fieldText(page, 2), 'abc');
  assert.equal(await page.$eval('#field-2-error', (box) => box.textContent), expected);
  assert.equal(await fieldText(page, 3), '0,1');
  const problem = await page.$eval('#page-error', (box) => (box.hidden ? '' : box.textContent));
  assert.match(problem, /speed/);
  await page.close();
});

test('a link names the process and the scenario; the chooser shows its equation and opens its parameters', async () => {
  const page = await openPage(browser, site.url, { fragment: '#Process=lag1&TimeConstant=2&Disturbance=-1' });
  assert.equal(await page.$eval('#process', (select) => select.value), 'lag1');
  assert.equal(await page.$eval('#equation', (box) => box.textContent), 'y_(k+1) = a y_k + b v_k');
  assert.equal(await fieldText(page, 10), '2');
  assert.equal(await page.$eval('#field-10', (input) => input.disabled), false);
  assert.equal(await page.$eval('#field-11', (input) => input.disabled), true);
  assert.match(await page.$eval('#command', (box) => box.textContent), / Process=lag1 TimeConstant=2 Disturbance=-1$/);
  // The WebAssembly engine runs the lag as every build does.
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  assert.ok(await outputPixels(page) > 200, 'the lag\'s output series is drawn');
  const lagDescription = await page.$eval('#chart-description', (box) => box.textContent);

  await page.click('#scenario summary');
  await page.select('#process', 'sine');
  await page.waitForFunction(() => document.getElementById('equation').textContent === 'y_(k+1) = 10 sin((k + 1 - v_k) / 40)');
  assert.equal(await page.$eval('#field-10', (input) => input.disabled), true);
  await page.waitForFunction((before) => document.getElementById('chart-description').textContent !== before, {}, lagDescription);
  const command = await page.$eval('#command', (box) => box.textContent);
  assert.match(command, / Disturbance=-1$/);
  assert.doesNotMatch(command, /Process|TimeConstant/);
  assert.ok(await outputPixels(page) > 200, 'the output series is drawn');
  assert.match(await page.evaluate(() => location.hash), /TimeConstant=2/);
  await page.close();
});
