// Opens every index page of a run in headless Chromium, chooses every
// option of its list, and checks that the page it opens loads and shows its
// spell table; then the alphabetical index page: every initial link lands
// on its heading, and it has one row per entry of B-60.tex. Set
// FOLIANTO_HTML_DIR to the html/ folder of a run (B-60.tex is read from the
// folder above it); a screenshot of one class page goes to
// FOLIANTO_SCREENSHOT when it is set, one of the alphabetical index page
// beside it. A screenshot that Chromium cannot capture on a busy machine
// is taken again on a fresh page; it is never left out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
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

// Chromium on a busy machine now and then fails to capture a frame
// ("Unable to capture screenshot") or is slow to. A screenshot is therefore
// taken on a fresh page of its own, once the page has loaded and drawn a
// frame after that, with a generous timeout, and a failed capture is tried
// again on another fresh page, after a pause that grows with each attempt.
// Any other fault, and a capture that fails every time, fails the test.
const captureAttempts = 4;
const captureTimeout = 60_000;

function isCaptureFailure(error) {
  return /Unable to capture screenshot|page\.screenshot: Timeout/.test(String(error?.message));
}

async function saveScreenshot(url, path, { viewport, fullPage }) {
  for (let attempt = 1; ; ++attempt) {
    const page = await browser.newPage(viewport ? { viewport } : {});
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    try {
      await page.goto(url, { waitUntil: 'load' });
      // Fonts loaded and two animation frames drawn: the page is on screen.
      await page.evaluate(() => document.fonts.ready.then(() => new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve)))));
      try {
        await page.screenshot({ path, fullPage, timeout: captureTimeout });
        assert.deepEqual(errors, [], `script errors on ${url}`);
        return;
      } catch (error) {
        if (!isCaptureFailure(error) || attempt === captureAttempts) throw error;
        console.log(`screenshot of ${url}, attempt ${attempt} of ${captureAttempts}: ` +
                    `${String(error.message).split('\n')[0]}`);
      }
    } finally {
      await page.close();
    }
    await new Promise((resolve) => setTimeout(resolve, 2000 * attempt));
  }
}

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
    }
    assert.deepEqual(errors, [], 'script errors on the pages');
    await page.close();
    if (screenshot && file === 'Mindex2.htm') {
      await saveScreenshot(new URL(options[0].value, indexUrl).href, screenshot,
                           { fullPage: true });
    }
  });
}

test('every initial link of Aindex2.htm lands on its heading, one row per entry', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 600 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const url = pathToFileURL(join(htmlDir, 'Aindex2.htm')).href;
  await page.goto(url);
  // Text read in the wrong character set shows as "Ã¤" or as U+FFFD; the
  // example's umlauts are there as letters.
  const text = `${await page.title()}\n${await page.innerText('body')}`;
  assert.ok(!/[\uFFFD\u00C3]/.test(text), 'Aindex2.htm: text in the wrong character set');
  assert.match(text, /Ährensegen \(P2\)/);
  assert.match(text, /Zurück zur Übersicht/);

  const links = await page.$$eval('a[href^="#I"]', (all) =>
    all.map((a) => ({ href: a.getAttribute('href'), text: a.textContent })));
  const headings = await page.$$eval('h3 a[name]', (all) =>
    all.map((a) => ({ name: a.getAttribute('name'), text: a.textContent })));
  assert.ok(links.length > 1, 'Aindex2.htm has no initial links');
  assert.deepEqual(links.map((l) => l.href.slice(1)), headings.map((h) => h.name));
  assert.deepEqual(links.map((l) => l.text), headings.map((h) => h.text));
  for (const link of links) {
    await page.click(`a[href="${link.href}"]`);
    await page.waitForFunction((hash) => location.hash === hash, link.href);
    // The heading is on the screen, and it is the one of that initial.
    const landed = await page.evaluate((name) => {
      const anchor = document.getElementsByName(name)[0];
      const box = anchor.getBoundingClientRect();
      return { top: box.top, height: innerHeight, heading: anchor.closest('h3')?.textContent };
    }, link.href.slice(1));
    // Scrolled to the top of the window (up to rounding), or as far as the
    // page goes.
    assert.ok(landed.top > -1 && landed.top < landed.height,
              `${link.text}: heading at ${landed.top} of ${landed.height}`);
    assert.equal(landed.heading, link.text);
  }

  const rows = await page.$$eval('table tr', (all) => all.length);
  const entries = readFileSync(join(htmlDir, '..', 'B-60.tex'), 'latin1')
    .split('\r\n').filter((line) => line.includes('{\\hspace*{1ex}}{\\dotfill}')).length;
  assert.ok(entries > 0, 'B-60.tex lists no entry');
  assert.equal(rows, entries, 'rows of Aindex2.htm against the entries of B-60.tex');
  assert.deepEqual(errors, [], 'script errors on the page');
  await page.close();
  if (screenshot) {
    await saveScreenshot(url, screenshot.replace(/\.png$/, '') + '-alpha.png',
                         { viewport: { width: 1000, height: 600 }, fullPage: false });
  }
});
