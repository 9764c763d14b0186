// Opens every index page of a run in headless Chromium, chooses every
// option of its list, and checks that the page it opens loads and shows its
// spell table. Set FOLIANTO_HTML_DIR to the html/ folder of a run; a
// screenshot of one class page goes to FOLIANTO_SCREENSHOT when it is set.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const htmlDir = process.env.FOLIANTO_HTML_DIR;
const screenshot = process.env.FOLIANTO_SCREENSHOT;

// Users' browsers may be installed elsewhere: CHROMIUM names one, otherwise
// the chromium found on PATH is used.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

let browser;

before(async () => {
  assert.ok(htmlDir && existsSync(htmlDir), `FOLIANTO_HTML_DIR must name the html folder of a run`);
  const asRoot = process.getuid?.() === 0;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium's sandbox cannot start as root; everybody else keeps it.
    chromiumSandbox: !asRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
});

const indexPages = [
  { file: 'Mindex2.htm', prefix: 'Magierzauber: ' },
  { file: 'Mindex3.htm', prefix: 'Magierzauber: ' },
  { file: 'Pindex2.htm', prefix: 'Priesterkräfte: ' },
  { file: 'Pindex3.htm', prefix: 'Priesterkräfte: ' },
];

for (const { file, prefix } of indexPages) {
  test(`every option of ${file} opens a page with its spell table`, async () => {
    const page = await browser.newPage();
    const indexUrl = pathToFileURL(join(htmlDir, file)).href;
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(indexUrl);
    const options = await page.$$eval('select option', (all) =>
      all.map((o) => ({ value: o.value, text: o.textContent })).filter((o) => o.value));
    assert.ok(!options.some((o) => /[\uFFFD\u00C3]/.test(o.text)),
              `${file}: options in the wrong character set`);
    assert.ok(options.length > 0, `${file} lists no page`);
    for (const option of options) {
      await page.goto(indexUrl);
      await Promise.all([page.waitForURL((url) => url.href.endsWith(option.value)),
                         page.selectOption('select', option.value)]);
      const title = await page.title();
      assert.ok(title.startsWith(prefix), `${option.value}: title "${title}"`);
      // Text read in the wrong character set shows as "Ã¤" or as U+FFFD.
      const text = `${title}\n${await page.innerText('body')}`;
      assert.ok(!/[\uFFFD\u00C3]/.test(text), `${option.value}: text in the wrong character set`);
      const rows = await page.$$eval('table tr', (all) => all.map((r) => r.textContent));
      assert.ok(rows.some((r) => /\S/.test(r) && !/^\s*$/.test(r.replace(/\u00a0/g, ''))),
                `${option.value} (${option.text}) shows no spell table`);
      if (screenshot && file === 'Mindex2.htm' && option === options[0]) {
        await page.screenshot({ path: screenshot, fullPage: true });
      }
    }
    assert.deepEqual(errors, [], 'script errors on the pages');
    await page.close();
  });
}
