// SPDX-License-Identifier: MIT
// A long run in the page: drawn through its pixel columns yet exported whole, a burst of slider
// keys ending in the last key's run, and a zoom that shows every step of its range.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chartPixels, clickButton, openPage, outputPixels, pidTrace, siteWithDownloads } from './site.mjs';

let site, browser, download;
siteWithDownloads((shared) => ({ site, browser, download } = shared));

const LONG = 'Steps=200000';

// The output series' polyline in the chart's SVG (the longest yellow one: the other is its
// legend stroke), as [x, y] pairs.
async function outputPolyline(page) {
  const svg = await download(() => clickButton(page, 'Сохранить график (SVG)'));
  return page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    const lines = [...doc.querySelectorAll('polyline')].filter((line) => line.getAttribute('stroke') === '#ffff00')
      .map((line) => line.getAttribute('points').trim().split(' ').map((pair) => pair.split(',').map(Number)));
    return lines.sort((a, b) => b.length - a.length)[0];
  }, svg.bytes.toString());
}

// The plot's pixel columns, from the chart's frame: the black rectangle's sides.
const plotOf = (page) => page.evaluate(() => {
  const canvas = document.getElementById('chart');
  return { left: 70, right: canvas.width - 10, width: canvas.width, box: canvas.getBoundingClientRect().toJSON() };
});

// The shown figures' names and values (whether one is worse depends on the run shown before).
const figures = (page) => page.$$eval('#figures tbody tr:not([hidden])', (rows) => rows.map((row) => [row.cells[0].textContent, row.cells[1].textContent]));

test('a long run draws through its pixel columns and exports pid-trace\'s lines byte for byte', async () => {
  const page = await openPage(browser, site.url, { fragment: `#Kp=1,7&Ki=0,05&${LONG}` });
  assert.equal(await page.$eval('#page-error', (box) => box.hidden), true);
  assert.ok(await outputPixels(page) > 200, 'the output series is drawn');
  const { left, right } = await plotOf(page);
  const points = await outputPolyline(page);
  assert.ok(points.length <= 4 * (right - left) + 2, `${points.length} points over ${right - left} columns`);
  assert.ok(points.length >= right - left, `${points.length} points over ${right - left} columns`);

  const tsv = await download(() => clickButton(page, 'Сохранить строки…'));
  const command = await page.$eval('#command', (box) => box.textContent);
  assert.match(command, / Kp=1,7 Ki=0,05 .*Steps=200000/);
  const native = pidTrace(command.split(' ').slice(1));
  assert.equal(native.status, 0, native.stderr);
  assert.equal(native.stdout.toString().split('\n').length, 200000 + 2);
  assert.ok(tsv.bytes.equals(native.stdout), 'the lines are pid-trace\'s');
  await page.close();
});

test('a burst of slider keys over a long run ends with the last key\'s run drawn, fields, chart and figures agreeing', async () => {
  const page = await openPage(browser, site.url, { fragment: `#${LONG}` });
  // Each repaint sets the chart's label again, so the observer counts the runs shown.
  await page.evaluate(() => {
    window.repaints = 0;
    new MutationObserver(() => { ++window.repaints; }).observe(document.getElementById('chart'), { attributes: true, attributeFilter: ['aria-label'] });
  });
  const start = Number(await page.$eval('#slider-2', (range) => range.value));
  await page.focus('#slider-2');
  // One key, and while its run computes nine more.
  await page.keyboard.press('ArrowRight');
  await new Promise((resolve) => setTimeout(resolve, 40));
  await Promise.all(Array.from({ length: 9 }, () => page.keyboard.press('ArrowRight')));
  await page.waitForFunction((position) => document.getElementById('slider-2').value === String(position) &&
    document.getElementById('chart').getAttribute('aria-label') !== null, { timeout: 60000 }, start + 10);
  // Every key has been read once the field stops changing for a while.
  const settled = async () => {
    const texts = [];
    for (;;) {
      texts.push(await page.$eval('#field-2', (input) => input.value));
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
      if (texts.length >= 2 && texts.at(-1) === texts.at(-2)) return texts.at(-1);
    }
  };
  const kp = await settled();
  const repaints = await page.evaluate(() => window.repaints);
  console.log(`# ${repaints} runs shown for 10 keys`);
  assert.ok(repaints < 10, `${repaints} runs shown for 10 keys`);
  assert.equal(await page.$eval('#slider-2', (range) => range.value), String(start + 10));
  assert.match(await page.evaluate(() => location.hash), new RegExp(`Kp=${kp}`));

  const fresh = await openPage(browser, site.url, { fragment: `#Kp=${kp}&${LONG}` });
  assert.equal(await chartPixels(page), await chartPixels(fresh), 'the chart is the last key\'s run');
  assert.deepEqual(await figures(page), await figures(fresh));
  assert.equal(await page.$eval('#command', (box) => box.textContent), await fresh.$eval('#command', (box) => box.textContent));
  await fresh.close();
  await page.close();
});

test('a zoom into a long run shows every step of its range, and undoing it the whole run again', async () => {
  const page = await openPage(browser, site.url, { fragment: `#Kp=1,7&Ki=0,05&${LONG}` });
  const { left, right, width } = await plotOf(page);
  const whole = await outputPolyline(page);
  // Two drags down and right, over a hundred columns and then fifty of the zoomed plot: about
  // 2000 steps, fewer than four a column.
  // Where a pixel of the canvas lies on the screen now (saving an export scrolls the page).
  const drag = async (from, to) => {
    await page.$eval('#chart', (canvas) => canvas.scrollIntoView());
    const { box } = await plotOf(page);
    const at = (px, py) => [box.x + px * box.width / width, box.y + py * box.width / width];
    await page.mouse.move(...at(...from));
    await page.mouse.down();
    await page.mouse.move(...at((from[0] + to[0]) / 2, (from[1] + to[1]) / 2), { steps: 4 });
    await page.mouse.move(...at(...to), { steps: 4 });
    await page.mouse.up();
  };
  await drag([left + 300, 40], [left + 400, 400]);
  const first = await outputPolyline(page);
  await drag([left + 300, 40], [left + 350, 400]);
  const zoomed = await outputPolyline(page);
  assert.notDeepEqual(first, whole);
  // One point a step: the steps lie evenly along the zoomed time axis, each column of the plot
  // holding its share of the range's steps.
  const gaps = zoomed.slice(1).map(([x], i) => x - zoomed[i][0]);
  const [least, most] = [Math.min(...gaps), Math.max(...gaps)];
  assert.ok(most - least <= 0.02, `gaps from ${least} to ${most}`);
  const inside = zoomed.filter(([x]) => x >= left && x <= right);
  const gap = (zoomed.at(-1)[0] - zoomed[0][0]) / (zoomed.length - 1);
  assert.ok(Math.abs(inside.length - (right - left) / gap) <= 2, `${inside.length} points ${gap} apart`);
  assert.ok(inside.length > 1000, `${inside.length} steps in the zoomed range`);
  assert.ok(zoomed[0][0] < left && zoomed.at(-1)[0] > right, 'the curve reaches past both ends of the plot');

  await drag([left + 500, 300], [left + 400, 200]);
  assert.deepEqual(await outputPolyline(page), whole);
  await page.close();
});
