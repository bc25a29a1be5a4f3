// The page's figures in headless Chromium beside the native headless run, measured in
// the same run: the Hénon plotting loop's points a second on VGA with frames shown,
// the time from navigation to the menu on screen, the transfer size, and the tab's CPU
// while the program waits at the menu and in the zoom box.
// Usage: node bench/web/bench.js build-web/site build/map-explorer   (scripts/web.sh
// --build-only builds the page; scripts/test-web.sh runs the tests, not this)
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve, launch } = require('../../tests/web/browser');
const pako = require('../../web/node_modules/pako');

const [site, native] = process.argv.slice(2).map((p) => path.resolve(p));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const link = (text) => '#script=' + Buffer.from(pako.deflateRaw(Buffer.from(text))).toString('base64url');

// The plotting loop makes two input polls a point: the points between the two dumps.
const kPoints = Number(process.env.POINTS || 20000000);
const plotScript = `key 3\ntype\ntype\nkey space\nwait 200000\nvram a.vram\nwait ${2 * kPoints}\nvram b.vram\nkey esc\nkey esc\n`;

function nativeRate() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mapx-bench-'));
  fs.writeFileSync(path.join(dir, 's.txt'), plotScript);
  execFileSync(native, ['--headless', 's.txt'], { cwd: dir });
  const t = (f) => fs.statSync(path.join(dir, f), { bigint: true }).mtimeNs;
  const seconds = Number(t('b.vram') - t('a.vram')) / 1e9;
  fs.rmSync(dir, { recursive: true, force: true });
  return kPoints / seconds;
}

async function pageRate(browser, base) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.goto(base + link(plotScript.replace(/vram /g, 'vram /')));
  const seen = {};
  for (const f of ['a', 'b']) {
    await page.waitForFunction((n) => {
      try { mapExplorer.file('/' + n + '.vram'); return true; } catch (e) { return false; }
    }, { timeout: 300000, polling: 5 }, f);
    seen[f] = Date.now();
  }
  const frames = await page.evaluate(() => mapExplorer.shownFrames);
  await page.close();
  return { rate: kPoints / ((seen.b - seen.a) / 1000), frames };
}

async function menuTime(browser, base) {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      // The menu is on screen once the canvas shows its text.
      const look = () => {
        const c = document.getElementById('canvas');
        if (c && window.mapExplorer && mapExplorer.shownFrames > 0) {
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          for (let i = 0; i < d.length; i += 4) if (d[i] > 100) { window.menuAt = performance.now(); return; }
        }
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await page.goto(base);
    await page.waitForFunction(() => window.menuAt !== undefined, { timeout: 10000 });
    times.push(await page.evaluate(() => window.menuAt));
    await page.close();
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function idleCpu(browser, url, warm) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => mapExplorer.state === 'running', { timeout: 10000 });
  // A replay's end: where the program is live and waits.
  if (url.includes('#script=')) await page.waitForFunction(() => mapExplorer.replayDone !== null, { timeout: 30000 });
  await sleep(warm);
  // Three windows of 4 s: the median, as other work on the machine comes and goes.
  const windows = [];
  for (let i = 0; i < 3; i++) {
    const a = await page.metrics(), ya = await page.evaluate(() => mapExplorer.yields);
    await sleep(4000);
    const b = await page.metrics(), yb = await page.evaluate(() => mapExplorer.yields);
    const seconds = b.Timestamp - a.Timestamp;
    windows.push({ cpu: (b.TaskDuration - a.TaskDuration) / seconds, yields: (yb - ya) / seconds });
  }
  await page.close();
  windows.sort((x, y) => x.cpu - y.cpu);
  return windows[1];
}

// Every file of the site, its folders' too (the gallery's pictures).
function transfer() {
  let raw = 0, gz = 0, gallery = 0;
  const rows = [];
  const walk = (dir) => {
    for (const f of fs.readdirSync(path.join(site, dir), { withFileTypes: true })) {
      const name = path.join(dir, f.name);
      if (f.isDirectory()) {
        walk(name);
        continue;
      }
      const bytes = fs.readFileSync(path.join(site, name));
      const z = zlib.gzipSync(bytes, { level: 9 }).length;
      raw += bytes.length;
      gz += z;
      if (name.startsWith('gallery')) gallery += bytes.length;
      rows.push(`  ${name}: ${bytes.length} bytes, ${z} gzipped`);
    }
  };
  walk('');
  return { raw, gz, gallery, rows };
}

async function main() {
  const server = await serve(site);
  const chromium = await launch();
  try {
    const only = process.env.ONLY || '';  // 'plot' or 'idle': that part alone
    if (only !== 'idle') await plotting(chromium.browser, server.url);
    if (only !== 'plot') await waiting(chromium.browser, server.url);
  } finally {
    await chromium.close();
    server.stop();
  }
}

async function plotting(browser, url) {
  // Rounds of the two in turn: a busy machine slows either; the median ratio counts.
  const ratios = [];
  const rounds = Number(process.env.ROUNDS || 5);
  if (!Number.isInteger(rounds) || rounds < 1) throw new Error(`ROUNDS wants a whole number from 1, not '${process.env.ROUNDS}'`);
  for (let round = 1; round <= rounds; round++) {
    const nat = nativeRate();
    const web = await pageRate(browser, url);
    ratios.push(web.rate / nat);
    console.log(`Henon, VGA, plotting, round ${round}: page ${Math.round(web.rate)} points/s (${web.frames} frames shown), ` +
                `native headless ${Math.round(nat)} points/s: ratio ${(web.rate / nat).toFixed(2)}`);
  }
  // The first round runs while the browser still compiles the module's optimised tier.
  const later = ratios.slice(1).sort((a, b) => a - b);
  if (later.length === 0) {
    console.log(`  one round only: ${ratios[0].toFixed(2)}, while the browser still compiles (target >= 0.5 from the second round)`);
    return;
  }
  console.log(`  first round ${ratios[0].toFixed(2)}; median of the others ${later[Math.floor(later.length / 2)].toFixed(2)} (target >= 0.5)`);
}

async function waiting(browser, url) {
  console.log(`navigation to the menu on screen: ${Math.round(await menuTime(browser, url))} ms (median of 5, target < 1000)`);
  const t = transfer();
  console.log(`transfer: ${t.raw} bytes, ${t.gz} gzipped (target < 1 MB)\n${t.rows.join('\n')}`);
  console.log(`the gallery (pictures and scripts): ${t.gallery} bytes (target < 200 KB)`);
  const menu = await idleCpu(browser, url, 1000);
  const box = await idleCpu(browser, url + link('key 3\ntype\ntype\nkey space\nwait 100000\nkey z\n'), 2000);
  console.log(`tab CPU (main thread) waiting at the menu: ${(100 * menu.cpu).toFixed(1)}% of a core ` +
              `(${Math.round(menu.yields)} yields/s), in the zoom box: ${(100 * box.cpu).toFixed(1)}% ` +
              `(${Math.round(box.yields)} yields/s) (target < 5%)`);
}
main().catch((e) => { console.error(e); process.exit(1); });
