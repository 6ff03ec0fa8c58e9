// SPDX-License-Identifier: MIT
// The README's picture of the page: a view with a pin and a map, saved as PNG into
// $PID_WEB_SCREENSHOT_DIR, and checked by its pixels (the chart's series and the map's colours).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { SITE, clickButton, launchBrowser, openPage, outputPixels, serveSite } from './site.mjs';

let site, browser;
before(async () => { site = await serveSite(SITE); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await site?.close(); });

test('the page with a pinned curve and a drawn map, as a picture', async () => {
  const page = await openPage(browser, site.url, { width: 1280, height: 1000, fragment: '#Kp=2,5&Ki=0,4&Kd=0,3&map=Kp:0:5:40;Ki:0:2:40&metric=iae' });
  await page.waitForFunction(() => document.getElementById('map-description').textContent !== '');
  await clickButton(page, 'Закрепить выход');
  await page.waitForFunction(() => document.querySelectorAll('#pins li').length === 1);
  await page.focus('#slider-2');
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => document.getElementById('field-2').value !== '2,5');
  assert.ok(await outputPixels(page) > 200);
  const mapColours = await page.$eval('#map', (canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 97) seen.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return seen.size;
  });
  assert.ok(mapColours > 20, `the map shows ${mapColours} colours`);
  const folder = process.env.PID_WEB_SCREENSHOT_DIR;
  mkdirSync(folder, { recursive: true });
  const picture = await page.screenshot({ path: join(folder, 'web-page.png'), fullPage: true });
  assert.deepEqual(picture.subarray(1, 4), Buffer.from('PNG'));
  await page.close();
});
