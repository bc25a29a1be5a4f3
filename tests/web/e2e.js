// The page end to end in headless Chromium, through real key and pointer events, and
// against the native headless run of the same input: the explorer's main paths on VGA
// and CGA and without a mouse driver, replay links, recorded sessions, and bad input.
// Usage: node tests/web/e2e.js SITE_DIR NATIVE_PROGRAM
'use strict';
const assert = require('assert/strict');
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const pako = require(path.join(__dirname, '../../web/node_modules/pako'));
const { root, serve, launch } = require('./browser');
const pageChecks = require('./page_checks');

const [site, native] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mapx-web-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The native headless run of `script` in `work`; returns its exit status.
function runNative(name, script, options) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const r = spawnSync(native, [...options, '--headless', 'script.txt', '--transcript', 'transcript.txt'],
                      { cwd: dir, encoding: 'utf8' });
  return { status: r.status, stderr: r.stderr, dir, file: (f) => fs.readFileSync(path.join(dir, f)) };
}

// The pixels of a PNG file as RGBA (the host writes RGB, 8 bits, any filter).
function pngPixels(buf) {
  let w = 0, h = 0;
  const idat = [];
  for (let at = 8; at < buf.length;) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const d = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') { w = d.readUInt32BE(0); h = d.readUInt32BE(4); }
    if (type === 'IDAT') idat.push(d);
    at += 12 + len;
  }
  const raw = pako.inflate(Buffer.concat(idat)), rb = w * 3, out = new Uint8Array(w * h * 4);
  let prev = new Uint8Array(rb);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (rb + 1)], row = raw.subarray(y * (rb + 1) + 1), cur = new Uint8Array(rb);
    for (let i = 0; i < rb; i++) {
      const a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = (row[i] + p) & 255;
    }
    for (let x = 0; x < w; x++) out.set([cur[3 * x], cur[3 * x + 1], cur[3 * x + 2], 255], (y * w + x) * 4);
    prev = cur;
  }
  return { w, h, data: out };
}

let base, chromium;
const results = [];
async function check(name, body) {
  // E2E_ONLY=WORDS runs the checks whose names hold them.
  if (process.env.E2E_ONLY && !name.includes(process.env.E2E_ONLY)) return;
  const t0 = Date.now();
  // A context of its own: no other check's storage or offline copy.
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1024, height: 800 });
  // Checks run in lanes at once: each says its own result.
  let result;
  try {
    await body(page);
    assert.deepEqual(errors, [], 'errors in the page');
    results.push(result = `ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(result = `FAIL ${name}: ${e.stack || e}`);
  } finally {
    await context.close();
  }
  console.log(result);
}

const probe = (page, expr, ...args) => page.evaluate(expr, ...args);
async function until(page, fn, what, timeout = 20000, ...args) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 20 }, ...args);
  } catch (e) {
    const s = await probe(page, () => JSON.stringify({ state: mapExplorer.state, error: mapExplorer.error,
                                                      message: document.getElementById('message').innerText }));
    throw new Error(`waiting for ${what}: ${s}`);
  }
}
const frames = (page) => probe(page, () => mapExplorer.shownFrames);
// Time for the program to take input in and draw (the text cursor blinks, so the
// picture never stands still for long).
const settle = () => sleep(500);
async function open(page, query) {
  await page.goto(base + query);
  await until(page, () => mapExplorer.state !== 'loading' && mapExplorer.shownFrames > 0, 'the first frame');
}
// A click on the canvas at screen pixel (x, y) of a w x h mode.
async function clickScreen(page, x, y, w, h) {
  const box = await (await page.$('#canvas')).boundingBox();
  const px = box.x + (x + 0.5) * box.width / w, py = box.y + (y + 0.5) * box.height / h;
  await page.mouse.move(px, py, { steps: 3 });
  await sleep(100);
  await page.mouse.down();
  await sleep(150);
  await page.mouse.up();
  await sleep(150);
}
async function typeKeys(page, text) {
  for (const ch of text) {
    await page.keyboard.press(ch === '\n' ? 'Enter' : ch === ' ' ? 'Space' : ch);
    await sleep(60);
  }
}
async function shot(page) {
  const n = await probe(page, () => mapExplorer.shots.length);
  await page.click('#shot');
  await page.waitForFunction((k) => mapExplorer.shots.length > k, { timeout: 10000 }, n);
  return probe(page, (k) => ({ png: Array.from(mapExplorer.shots[k].png), vram: Array.from(mapExplorer.shots[k].vram),
                               name: mapExplorer.shots[k].name }), n);
}
// The page's downloads go to `dir`; resolves to a function that waits for file `name`.
async function downloadsTo(page, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const cdp = await chromium.browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir,
                                                   browserContextId: page.browserContext().id });
  return async (name) => {
    const file = path.join(dir, name);
    for (let i = 0; i < 200 && !(fs.existsSync(file) && !fs.existsSync(file + '.crdownload')); i++) await sleep(50);
    return fs.readFileSync(file);
  };
}
const idatChunks = (png) => {
  let n = 0;
  for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at)) if (png.toString('latin1', at + 4, at + 8) === 'IDAT') n++;
  return n;
};
// The canvas holds the picture at the page's whole factor (mapExplorer.scale).
const canvasPixels = (page) => probe(page, () => {
  const c = document.getElementById('canvas');
  return { w: c.width, h: c.height, k: mapExplorer.scale,
           data: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data) };
});
// A picture k times wider and higher, each pixel a k x k block.
function enlarge(p, k) {
  const w = p.w * k, h = p.h * k, data = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const at = (Math.floor(y / k) * p.w + Math.floor(x / k)) * 4;
      data.set(p.data.subarray(at, at + 4), (y * w + x) * 4);
    }
  }
  return { w, h, data };
}

// The explorer's main paths through the page; then the recorded session in the native
// headless run, with each page screenshot's place taking a shot and a dump there.
async function mainPaths(page, query, options, w, h) {
  await open(page, query);
  await until(page, () => mapExplorer.state === 'running', 'the program');
  await settle(page);
  await page.focus('#canvas');
  await typeKeys(page, '3');
  await settle(page);
  await typeKeys(page, '1.3\n\n');  // a typed "a", the default "b"
  await settle(page);
  const prompt = await shot(page);  // taken while the program waits for a key
  await typeKeys(page, ' ');
  await sleep(800);
  await clickScreen(page, w * 0.6, h * 0.4, w, h);  // a new initial point
  await sleep(800);
  await typeKeys(page, 'z');  // zoom in: the box's two corners
  await sleep(300);
  await clickScreen(page, w * 0.55, h * 0.3, w, h);
  await page.mouse.move(10, 10);  // off the canvas: the picture stands still
  await sleep(500);
  // The canvas shows what the native shot shows.
  const box = await shot(page);
  const canvas = await canvasPixels(page);
  await clickScreen(page, w * 0.7, h * 0.5, w, h);
  await sleep(800);
  await typeKeys(page, 'o');  // and out again
  await sleep(300);
  await clickScreen(page, w * 0.3, h * 0.3, w, h);
  await clickScreen(page, w * 0.6, h * 0.6, w, h);
  await sleep(800);
  const plotted = await shot(page);
  await page.keyboard.press('Escape');
  await sleep(300);
  await page.keyboard.press('Escape');
  await until(page, () => mapExplorer.state === 'exited', 'the end');
  const text = await probe(page, () => document.getElementById('message').innerText);
  assert.match(text, /exited with status 0/);

  const record = await probe(page, () => mapExplorer.record());
  let n = 0;
  // A headless shot notes the picture for the mouse driver, which then maps later
  // positions as on that picture: no shot of the text screen, its memory only.
  const script = record.replace(/^# screenshot .*$/gm, () => (++n === 1 ? '' : `shot ${n}.png\n`) + `vram ${n}.vram`);
  assert.equal(n, 3, 'the screenshots in the record');
  const run = runNative(query || 'vga', script, options);
  assert.equal(run.status, 0, 'the native run of the record: ' + run.stderr);
  for (const [i, s] of [prompt, box, plotted].entries()) {
    fs.writeFileSync(path.join(run.dir, `page-${i + 1}.png`), Buffer.from(s.png));
    fs.writeFileSync(path.join(run.dir, `page-${i + 1}.vram`), Buffer.from(s.vram));
    assert.ok(Buffer.from(s.vram).equals(run.file(`${i + 1}.vram`)), `screenshot ${i + 1}: the native run's video memory`);
    if (i > 0) assert.ok(Buffer.from(s.png).equals(run.file(`${i + 1}.png`)), `screenshot ${i + 1}: the PNG bytes of the native shot`);
  }
  const want = enlarge(pngPixels(run.file('2.png')), canvas.k);
  assert.equal(canvas.w, want.w);
  assert.equal(canvas.h, want.h);
  assert.ok(Buffer.from(canvas.data).equals(Buffer.from(want.data)), 'the canvas shows the native shot');
  return record;
}

const replayScript = [
  'key 3', 'type 1.25', 'type', 'key space', 'wait 200000', 'shot 1.png', 'vram 1.vram',
  'key z', 'wait 20', 'click 460 175', 'wait 20', 'mouse 500 205', 'wait 20', 'click 500 205',
  'wait 20', 'click 320 240', 'wait 200000', 'shot 2.png', 'key esc', 'wait 100', 'vram end.vram', '',
].join('\n');
const linkCode = (text) => Buffer.from(pako.deflateRaw(Buffer.from(text))).toString('base64url');

async function main() {
  const server = await serve(site);
  base = server.url;
  chromium = await launch();
  try {
    await check('VGA: menu, Henon with a typed parameter, a click, zoom in and out, Esc Esc; the record replays natively',
                (p) => mainPaths(p, '', [], 640, 480));
    await check('CGA: the same', (p) => mainPaths(p, '?adapter=cga', ['--adapter', 'cga'], 320, 200));
    await check('no mouse driver: the program says so and ends', async (page) => {
      await open(page, '?mouse=off');
      await until(page, () => mapExplorer.state === 'exited', 'the end');
      const text = await probe(page, () => document.getElementById('message').innerText);
      assert.match(text, /exited with status 0/);
      assert.match(text, /Mouse driver not installed\./);
      assert.equal(await probe(page, () => document.querySelector('#options [name=mouse]').checked), false);
    });
    await check('a replay link ends on the native headless screen of its script', async (page) => {
      await open(page, '#script=' + linkCode(replayScript));
      await until(page, () => mapExplorer.replayDone !== null, 'the end of the replay', 60000);
      const files = await probe(page, () => ['1.png', '1.vram', '2.png', 'end.vram'].map(
        (f) => Array.from(mapExplorer.file(f))));
      const end = await probe(page, () => Array.from(mapExplorer.replayDone.vram));
      const run = runNative('replay', replayScript, []);
      assert.equal(run.status, 3, 'the native run ends with its script used up');
      ['1.png', '1.vram', '2.png', 'end.vram'].forEach((f, i) =>
        assert.ok(Buffer.from(files[i]).equals(run.file(f)), `${f} as the native run writes it`));
      assert.ok(Buffer.from(end).equals(run.file('end.vram')), 'the screen the native run ends on');
      assert.equal(await probe(page, () => mapExplorer.state), 'running', 'the machine goes on live');
      // Paused, the picture says so; resumed, it shows the machine's screen again.
      const word = () => probe(page, () => {
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, c.height / 2 - 30, c.width, 60).data;
        let white = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] > 200 && d[i + 2] > 200) white++;
        return white;
      });
      assert.equal(await word(), 0);
      await page.click('#pause');
      await until(page, () => document.getElementById('status').innerText === 'Paused.', 'the pause');
      await sleep(200);
      assert.ok(await word() > 100, 'PAUSED across the picture');
      await page.keyboard.press('Pause');
      await until(page, () => document.getElementById('status').innerText === 'Running.', 'the resume');
      await sleep(200);
      assert.equal(await word(), 0);
    });
    await check('a replay that ends in a polling loop (the zoom box) ends where the native run does', async (page) => {
      // The zoom box's prompt is drawn by then; the loop draws nothing more.
      const script = 'key 3\ntype\ntype\nkey space\nwait 100000\nkey z\nwait 1000\nvram end.vram\n';
      await open(page, '#script=' + linkCode(script));
      await until(page, () => mapExplorer.replayDone !== null, 'the end of the replay', 60000);
      const end = await probe(page, () => Array.from(mapExplorer.replayDone.vram));
      assert.ok(Buffer.from(end).equals(Buffer.from(await probe(page, () => Array.from(mapExplorer.file('end.vram'))))));
      const run = runNative('replay-poll', script, []);
      assert.equal(run.status, 3, 'the native run ends with its script used up');
      assert.ok(Buffer.from(end).equals(run.file('end.vram')), 'the screen the native run ends on');
    });
    await check('the options in the page restart the machine with them, and go into the URL', async (page) => {
      await open(page, '');
      let nav = page.waitForNavigation();
      await page.select('#options [name=adapter]', 'cga');
      await nav;
      await until(page, () => mapExplorer.state === 'running', 'the program');
      assert.equal(await probe(page, () => location.search), '?adapter=cga');
      assert.equal(await probe(page, () => document.querySelector('#options [name=adapter]').value), 'cga');
      nav = page.waitForNavigation();
      await page.click('#options [name=mouse]');
      await nav;
      assert.equal(await probe(page, () => location.search), '?adapter=cga&mouse=off');
      await until(page, () => mapExplorer.state === 'exited', 'the end');
      assert.match(await probe(page, () => document.getElementById('message').innerText), /Mouse driver not installed/);
    });
    await check('a tap is a left click: the KAM torus from a touch screen', async (page) => {
      await page.setViewport({ width: 800, height: 700, hasTouch: true, isMobile: true });
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      await settle(page);
      await typeKeys(page, '2\n');  // the default angle
      await settle(page);
      await typeKeys(page, ' ');
      await settle(page);
      const box = await (await page.$('#canvas')).boundingBox();
      await page.touchscreen.tap(box.x + box.width * 0.55, box.y + box.height * 0.5);
      await sleep(1000);
      const tapped = await shot(page);
      await page.keyboard.press('Escape');
      await sleep(300);
      await page.keyboard.press('Escape');
      await until(page, () => mapExplorer.state === 'exited', 'the end');
      const record = await probe(page, () => mapExplorer.record());
      assert.match(record, /^press left$/m);
      assert.match(record, /^release left$/m);
      const run = runNative('tap', record.replace(/^# screenshot .*$/m, 'shot 1.png\nvram 1.vram'), []);
      assert.equal(run.status, 0, run.stderr);
      assert.ok(Buffer.from(tapped.vram).equals(run.file('1.vram')), 'the native run of the record: the same orbit');
      assert.ok(Buffer.from(tapped.png).equals(run.file('1.png')), 'and the same picture');
    });
    await check('full screen, and the downloads: a busy screenshot and the session, as the native run writes them', async (page) => {
      const saved = await downloadsTo(page, path.join(work, 'downloads'));
      // A window that leaves the screen less than its height below the page's controls.
      await page.setViewport({ width: 700, height: 560 });
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      await settle(page);
      await page.focus('#canvas');
      // A KAM torus orbit in its chaotic sea: a noisy screen, so the PNG's compressed
      // data needs several chunks.
      await typeKeys(page, '2');
      await settle(page);
      await typeKeys(page, '2.0\n');
      await settle(page);
      await typeKeys(page, ' ');
      await settle(page);
      await clickScreen(page, 400, 240, 640, 480);
      await sleep(2500);
      await typeKeys(page, 'z');  // the picture stands still in the zoom box
      await page.mouse.move(10, 10);
      await sleep(300);
      const taken = await shot(page);
      // Named by the date and time, so a reload does not start the names again.
      assert.match(taken.name, /^map-explorer-\d{4}-\d\d-\d\d-\d{6}\.png$/);
      const png = await saved(taken.name);
      assert.ok(png.equals(Buffer.from(taken.png)), 'the downloaded screenshot');
      assert.ok(idatChunks(png) >= 2, `a busy screen's PNG in several IDAT chunks (${png.length} bytes)`);

      // Full screen: the screen's box fills the display, the canvas scaled up in it; back
      // again, the page's layout as it was.
      const size = () => probe(page, () => {
        const c = document.getElementById('canvas');
        return { w: c.clientWidth, h: c.clientHeight, full: document.fullscreenElement ? document.fullscreenElement.id : null };
      });
      const before = await size();
      await page.click('#fullscreen');
      await until(page, () => document.fullscreenElement !== null, 'full screen');
      await sleep(200);
      const full = await size();
      assert.equal(full.full, 'stage');
      assert.ok(await probe(page, () => document.fullscreenElement.contains(document.getElementById('canvas'))));
      // The display is 700 x 560: the largest 4:3 in it, 700 x 525.
      assert.ok(before.h < 480 && full.h === 525 && full.w === 700,
                `the canvas in full screen: ${JSON.stringify(full)}, before ${JSON.stringify(before)}`);
      assert.ok(Math.abs(full.w * 3 - full.h * 4) <= 4, 'still 4:3');
      // Left as the browser's Esc leaves it (the button is under the full screen now).
      await probe(page, () => document.exitFullscreen());
      await until(page, () => document.fullscreenElement === null, 'the end of full screen');
      await sleep(200);
      assert.deepEqual(await size(), before);

      await page.click('#record');
      const script = (await saved('map-explorer-session.txt')).toString('utf8');
      assert.match(script, /^# screenshot /m);
      const run = runNative('downloads', script.replace(/^# screenshot .*$/m, 'shot 1.png\nvram 1.vram'), []);
      assert.equal(run.status, 3, 'the native run of the saved session ends with its script used up: ' + run.stderr);
      assert.ok(Buffer.from(taken.vram).equals(run.file('1.vram')), "the native run's video memory");
      assert.ok(png.equals(run.file('1.png')), "the native shot's bytes");
    });
    await check('screenshots of the menu while its cursor blinks are the native shots at their places in the saved session', async (page) => {
      const saved = await downloadsTo(page, path.join(work, 'downloads-text'));
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      await page.focus('#canvas');
      // Screenshots at moments the canvas shows the cursor in both of its phases, until
      // each phase was caught at least once (a digest of the canvas tells them apart).
      const canvasDigest = () => probe(page, () => {
        const c = document.getElementById('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let h = 0;
        for (let i = 0; i < d.length; i += 4) h = (Math.imul(h, 31) + d[i] + 3 * d[i + 1] + 7 * d[i + 2]) | 0;
        return h;
      });
      const shots = [], seen = new Set();
      const t0 = Date.now();
      while (seen.size < 2 || shots.length < 3) {
        assert.ok(Date.now() - t0 < 20000, 'the cursor never blinked on the canvas: ' + seen.size + ' pictures');
        const y = await probe(page, () => mapExplorer.yields);
        await until(page, (n) => mapExplorer.yields >= n, 'frames run', 20000, y + 3 + shots.length);
        seen.add(await canvasDigest());
        shots.push(await shot(page));
      }
      for (const s of shots) assert.ok((await saved(s.name)).equals(Buffer.from(s.png)), 'the downloaded screenshot ' + s.name);
      await page.click('#record');
      const record = (await saved('map-explorer-session.txt')).toString('utf8');
      let n = 0;
      const script = record.replace(/^# screenshot .*$/gm, () => `shot ${++n}.png`);
      assert.equal(n, shots.length, 'the screenshots in the record');
      const run = runNative('text-shots', script, []);
      assert.equal(run.status, 3, 'the native run of the saved session ends with its script used up: ' + run.stderr);
      shots.forEach((s, i) => assert.ok(Buffer.from(s.png).equals(run.file(`${i + 1}.png`)),
                                         `screenshot ${i + 1} of ${shots.length}: the native shot's bytes`));
    });
    await check('a bad option in the URL: the reason, no machine', async (page) => {
      await page.goto(base + '?adapter=tv');
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      const text = await probe(page, () => document.getElementById('message').innerText);
      assert.match(text, /could not start/);
      assert.match(text, /tv/);
      assert.equal(await frames(page), 0, 'no machine ran');
    });
    await check('a malformed script in a link or a file: its line and reason, no machine', async (page) => {
      await page.goto(base + '#script=' + linkCode('key 3\nwait 10\nfly away\n'));
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      let text = await probe(page, () => document.getElementById('message').innerText);
      assert.match(text, /line 3/);
      assert.match(text, /fly/);
      assert.match(text, /not started/);
      assert.equal(await frames(page), 0, 'no machine ran');
      await page.goto(base + '#script=' + linkCode('key 3\n').slice(0, 3) + '!');
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      assert.match(await probe(page, () => document.getElementById('message').innerText), /cannot be read/);
      // From a file, through the page's file input.
      await page.goto(base);
      await until(page, () => mapExplorer.state === 'running', 'the program');
      const bad = path.join(work, 'bad.txt');
      fs.writeFileSync(bad, 'key 3\nclick 10\n');
      const nav = page.waitForNavigation();
      await (await page.$('#replay')).uploadFile(bad);
      await nav;
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      text = await probe(page, () => document.getElementById('message').innerText);
      assert.match(text, /line 2/);
      assert.equal(await frames(page), 0, 'no machine ran');
    });
    await check('no WebAssembly, or a module that does not load: a clear message', async (page) => {
      await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
      await page.goto(base);
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      assert.match(await probe(page, () => document.getElementById('message').innerText), /does not run WebAssembly/);
      const otherContext = await chromium.browser.createBrowserContext();
      const other = await otherContext.newPage();
      try {
        await other.setRequestInterception(true);
        other.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort() : r.continue()));
        await other.goto(base);
        await until(other, () => mapExplorer.state === 'failed', 'the error');
        assert.match(await probe(other, () => document.getElementById('message').innerText), /could not be loaded/);
      } finally {
        await otherContext.close();
      }
    });
    const helpers = { probe, until, open, runNative, pngPixels, enlarge, linkCode, site, root, work, base: () => base };
    // Each in a context of its own and waiting on conditions only: three at a time.
    const lanes = [[], [], []];
    pageChecks(helpers).forEach((c, i) => lanes[i % lanes.length].push(c));
    await Promise.all(lanes.map(async (lane) => {
      for (const [name, body] of lane) await check(name, body);
    }));
  } finally {
    await chromium.close();
    server.stop();
  }
  const failed = results.filter((r) => r.startsWith('FAIL')).length;
  if (results.length === 0) {
    console.log(`E2E_ONLY=${process.env.E2E_ONLY} names no page test: nothing was tested`);
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(1);
  }
  console.log(`${results.length - failed} of ${results.length} page tests passed`);
  if (failed === 0) fs.rmSync(work, { recursive: true, force: true });
  else console.log('the runs are kept in ' + work);
  process.exit(failed ? 1 : 0);
}
main().catch((e) => { console.error(e); process.exit(1); });
