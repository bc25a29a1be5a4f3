// The page as a new visitor meets it: the keyboard alone, a phone by taps alone, every
// column of a text screen at usual sizes, the way back from a bad link, the page opened
// from disk, the gallery's links, sharing, the offline copy, and an accessibility check.
// e2e.js runs these with its helpers (t).
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// 64-bit FNV-1a of `buf` in hex, as the page digests its transcript: in 16-bit limbs
// (the prime is 2^40 + 0x1b3).
function fnv1a(buf) {
  let h0 = 0x2325, h1 = 0x8422, h2 = 0x9ce4, h3 = 0xcbf2;
  for (let i = 0; i < buf.length; i++) {
    h0 ^= buf[i];
    const t0 = h0 * 0x1b3, t1 = h1 * 0x1b3 + (t0 >>> 16);
    const t2 = h2 * 0x1b3 + (t1 >>> 16) + ((h0 << 8) & 0xffff);
    const t3 = h3 * 0x1b3 + (t2 >>> 16) + (h0 >>> 8) + ((h1 << 8) & 0xffff);
    h0 = t0 & 0xffff; h1 = t1 & 0xffff; h2 = t2 & 0xffff; h3 = t3 & 0xffff;
  }
  return [h3, h2, h1, h0].map((x) => x.toString(16).padStart(4, '0')).join('');
}

module.exports = (t) => {
  const { probe, until, open, runNative, pngPixels, enlarge, site } = t;
  const text = (page, id) => probe(page, (i) => document.getElementById(i).innerText, id);
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  async function tap(page, selector) {
    await probe(page, (sel) => document.querySelector(sel).scrollIntoView({ block: 'nearest' }), selector);
    const box = await (await page.$(selector)).boundingBox();
    assert.ok(box, selector + ' is shown');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await taken(page);
  }
  // The module has taken the page's input in.
  const taken = (page) => until(page, () => mapExplorer.queued() === 0, 'the input taken');
  // The machine has run a while (frames, each a turn of the page's loop): an orbit drawn.
  async function drawn(page, frames = 20) {
    const f = await probe(page, () => mapExplorer.yields);
    await until(page, (n) => mapExplorer.yields >= n, 'frames run', 20000, f + frames);
  }
  // The page's video memory comes to `want` (the native run's), within the time limit.
  async function untilScreen(page, want, what) {
    const t0 = Date.now();
    for (;;) {
      const vram = Buffer.from(await probe(page, async () => Array.from((await mapExplorer.dump()).vram)));
      if (vram.equals(want)) return;
      if (Date.now() - t0 > 20000) assert.fail(what + ': the page\'s video memory never came to the native run\'s');
      await until(page, (n) => mapExplorer.shownFrames > n, 'a frame', 20000, await probe(page, () => mapExplorer.shownFrames));
    }
  }
  async function tapScreen(page, x, y, w, h) {
    const box = await (await page.$('#canvas')).boundingBox();
    await page.touchscreen.tap(box.x + (x + 0.5) * box.width / w, box.y + (y + 0.5) * box.height / h);
    await taken(page);
  }
  const focused = (page) => probe(page, () => {
    const e = document.activeElement;
    return e.id || e.name || (e.dataset && e.dataset.name) || e.tagName.toLowerCase();
  });
  const menuScript = 'wait 1000\nshot menu.png\nvram menu.vram\n';

  // The displayed picture (a screenshot of the canvas's box, in device pixels) against
  // the native shot scaled by the page's rule: whole factor k, then smoothly to the size
  // shown. The share of pixels that differ by more than a quarter of full scale.
  async function shownAgainst(page, png) {
    const box = await probe(page, () => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    const shown = await page.screenshot({ clip: box, encoding: 'base64' });
    return probe(page, async (a64, b64) => {
      const load = (src) => new Promise((ok, no) => {
        const i = new Image();
        i.onload = () => ok(i);
        i.onerror = no;
        i.src = 'data:image/png;base64,' + src;
      });
      const a = await load(a64), b = await load(b64), k = mapExplorer.scale;
      const canvas = (w, h) => Object.assign(document.createElement('canvas'), { width: w, height: h });
      const big = canvas(b.width * k, b.height * k), bx = big.getContext('2d');
      bx.imageSmoothingEnabled = false;
      bx.drawImage(b, 0, 0, big.width, big.height);
      const ref = canvas(a.width, a.height), rx = ref.getContext('2d');
      rx.drawImage(big, 0, 0, a.width, a.height);
      const got = canvas(a.width, a.height), gx = got.getContext('2d');
      gx.drawImage(a, 0, 0);
      const p = rx.getImageData(0, 0, a.width, a.height).data, q = gx.getImageData(0, 0, a.width, a.height).data;
      let off = 0;
      for (let i = 0; i < p.length; i += 4) {
        if (Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2])) > 64) off++;
      }
      return { w: a.width, h: a.height, mode: [b.width, b.height], k, off: off / (a.width * a.height) };
    }, shown, png.toString('base64'));
  }

  return [
    ['keyboard: Tab visits every control in order, Enter and Space press them, keys reach the program only from the screen', async (page) => {
      const missing = [];
      page.on('response', (r) => r.status() >= 400 && missing.push(r.url()));
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      // From the page's start: a click on its title.
      await page.click('h1');
      await page.keyboard.press('3');
      assert.equal(await probe(page, () => mapExplorer.inputs + mapExplorer.queued()), 0, 'a key off the screen is the page\'s');
      assert.equal(await text(page, 'hint'), 'Click the screen to type');
      const order = [];
      for (let i = 0; i < 16; i++) {
        await page.keyboard.press('Tab');
        order.push(await focused(page));
        if (order[order.length - 1] === 'canvas') break;
      }
      assert.deepEqual(order, ['adapter', 'mouse', 'ansi', 'pace', 'pause', 'shot', 'fullscreen', 'sharp', 'restart',
                               'record', 'link', 'replay-button', 'keys-button', 'canvas']);
      assert.equal(await probe(page, () => document.getElementById('hint').hidden), true, 'no hint while the screen has focus');
      await page.keyboard.press('Tab');  // the program's key while the screen has focus
      assert.equal(await focused(page), 'canvas');
      // Shift+Tab is the way out, and the page's Tab goes on past the screen.
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focused(page), 'keys-button');
      assert.equal(await probe(page, () => document.getElementById('hint').hidden), false);
      await probe(page, () => document.getElementById('keyhelp').querySelector('summary').focus());
      const after = [];
      for (let i = 0; i < 3; i++) {
        await page.keyboard.press('Tab');
        after.push(await focused(page));
      }
      assert.deepEqual(after, ['henon-folds', 'henon-deep', 'kam-islands-1.3'], 'the gallery\'s links after the help');
      // Enter and Space press the focused control.
      await page.focus('#keys-button');
      await page.keyboard.press('Enter');
      assert.equal(await probe(page, () => document.getElementById('keys').hidden), false, 'Enter pressed Keys');
      await page.keyboard.press('Space');
      assert.equal(await probe(page, () => document.getElementById('keys').hidden), true, 'Space pressed Keys');
      const width = await probe(page, () => document.getElementById('pause').offsetWidth);
      await page.focus('#pause');
      await page.keyboard.press('Enter');
      await until(page, () => document.getElementById('status').innerText === 'Paused.', 'the pause');
      assert.equal(await focused(page), 'pause', 'pressed from the keyboard, the focus stays');
      assert.equal(await probe(page, () => document.getElementById('pause').offsetWidth), width, 'Resume as wide as Pause');
      await page.keyboard.press('Space');
      await until(page, () => document.getElementById('status').innerText === 'Running.', 'the resume');
      const chooser = page.waitForFileChooser({ timeout: 5000 });
      await page.focus('#replay-button');
      await page.keyboard.press('Enter');
      await (await chooser).cancel();
      assert.equal(await probe(page, () => mapExplorer.inputs), 1, 'only the Tab on the screen reached the program');
      // From the screen, the keys are the program's: the menu's 2 asks for the angle.
      await page.focus('#canvas');
      await page.keyboard.press('2');
      await until(page, () => mapExplorer.lineInput, 'the program reading a line');
      assert.deepEqual(missing, [], 'every file the page asks for is there (the icon too)');
      // The keys are told on the first visit, folded away on the next.
      assert.equal(await probe(page, () => document.getElementById('keyhelp').open), true);
      await page.reload();
      await until(page, () => mapExplorer.state === 'running', 'the program again');
      assert.equal(await probe(page, () => document.getElementById('keyhelp').open), false);
    }],

    ['text screens at 1280x800, 1920x1080 and on a phone: every column and row of the mode is shown', async (page) => {
      const run = runNative('menu', menuScript, []);
      assert.equal(run.status, 3, run.stderr);
      const png = run.file('menu.png');
      for (const view of [{ width: 1280, height: 800 }, { width: 1920, height: 1080 }, phone]) {
        await page.setViewport(view);
        await open(page, '');
        await until(page, () => mapExplorer.state === 'running', 'the program');
        await untilScreen(page, run.file('menu.vram'), 'the menu');
        await probe(page, () => document.activeElement.blur());  // no focus outline over it
        const shown = await shownAgainst(page, png);
        const what = `${view.width}x${view.height}: ${JSON.stringify(shown)}`;
        assert.deepEqual(shown.mode, [720, 400], what);
        assert.ok(shown.w >= 720 && shown.h >= 400, 'no column or row dropped: ' + what);
        assert.ok(Math.abs(shown.w * 3 - shown.h * 4) <= 4 * (view.deviceScaleFactor || 1), '4:3: ' + what);
        assert.ok(shown.off < 0.01, 'the native shot, scaled by the same rule: ' + what);
        // The canvas holds the native picture at the whole factor.
        const c = await probe(page, () => {
          const e = document.getElementById('canvas');
          return { w: e.width, h: e.height, data: Array.from(e.getContext('2d').getImageData(0, 0, e.width, e.height).data) };
        });
        const want = enlarge(pngPixels(png), shown.k);
        assert.equal(c.w, want.w, what);
        let same = 0;
        for (let i = 0; i < want.data.length; i++) if (c.data[i] === want.data[i]) same++;
        assert.ok(same / want.data.length > 0.995, 'the canvas: the native shot at the whole factor (the cursor may blink): ' + what);
      }
      // On the phone the picture fills the width.
      const w = await probe(page, () => [document.getElementById('canvas').clientWidth, innerWidth]);
      assert.equal(w[0], w[1]);
    }],

    ['a phone by taps alone: the menu, the KAM torus, a zoom in and out, back to the menu; the native run of its record', async (page) => {
      await page.setViewport(phone);
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      // The controls fold into a menu; the on-screen keys show.
      assert.equal(await probe(page, () => getComputedStyle(document.getElementById('controls')).display), 'none');
      assert.equal(await probe(page, () => document.getElementById('keys').hidden), false);
      await tap(page, '#menu');
      assert.equal(await probe(page, () => document.getElementById('menu').getAttribute('aria-expanded')), 'true');
      await tap(page, '#menu');
      await tap(page, '#keys [data-key="2"]');
      await until(page, () => mapExplorer.lineInput && !document.getElementById('line').hidden, 'the number field');
      await tap(page, '#line button');  // the default angle
      await until(page, () => !mapExplorer.lineInput, 'the line read');
      await tap(page, '#keys [data-key="space"]');
      await until(page, () => document.getElementById('canvas').width % 640 === 0, 'the graphics mode');
      await tapScreen(page, 420, 240, 640, 480);  // a new orbit
      await drawn(page);
      await tap(page, '#keys [data-key="z"]');
      await tapScreen(page, 300, 150, 640, 480);
      await tapScreen(page, 500, 330, 640, 480);
      await drawn(page);
      await tap(page, '#keys [data-key="o"]');
      await tapScreen(page, 200, 150, 640, 480);
      await tapScreen(page, 440, 330, 640, 480);
      await drawn(page);
      await tap(page, '#menu');
      const n = await probe(page, () => mapExplorer.shots.length);
      await tap(page, '#shot');
      await until(page, (k) => mapExplorer.shots.length > k, 'the screenshot', 10000, n);
      const taken = await probe(page, (k) => Array.from(mapExplorer.shots[k].vram), n);
      await tap(page, '#menu');
      await tap(page, '#keys [data-key="esc"]');
      const record = await probe(page, () => mapExplorer.record());
      for (const line of ['key 2', 'key enter', 'key space', 'key z', 'key o', 'key esc', 'press left']) {
        assert.match(record, new RegExp('^' + line + '$', 'm'));
      }
      const run = runNative('phone', record.replace(/^# screenshot .*$/m, 'vram 1.vram') + 'wait 1000\nvram end.vram\n', []);
      assert.equal(run.status, 3, run.stderr);
      assert.ok(Buffer.from(taken).equals(run.file('1.vram')), 'the zoomed-out orbit: the native run\'s video memory');
      await untilScreen(page, run.file('end.vram'), 'back at the menu');
    }],

    ['restart after a bad link starts the menu; a link that is not base64 gets the page\'s own words', async (page) => {
      await page.goto(t.base() + '#script=@@');
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      let nav = page.waitForNavigation();
      await page.click('#message button');
      await nav;
      await until(page, () => mapExplorer.state === 'running', 'the machine');
      assert.equal(await probe(page, () => location.hash), '');
      await page.goto(t.base() + '#script=A');
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      const said = await text(page, 'message');
      assert.match(said, /cut short or is not base64url/);
      assert.doesNotMatch(said, /atob|Window/);
      nav = page.waitForNavigation();
      await page.click('#restart');
      await nav;
      await until(page, () => mapExplorer.state === 'running', 'the machine');
      // A new option after a bad link: the machine it names, at the menu.
      await page.goto(t.base() + '#script=@@');
      await until(page, () => mapExplorer.state === 'failed', 'the error');
      nav = page.waitForNavigation();
      await page.select('#options [name=adapter]', 'cga');
      await nav;
      await until(page, () => mapExplorer.state === 'running', 'the machine');
      assert.deepEqual(await probe(page, () => [location.search, location.hash]), ['?adapter=cga', '']);
    }],

    ['a replay\'s clicks after a mode change, with no shot between, land where the native run\'s do', async (page) => {
      // The page shows frames of its own meanwhile; the headless run composes none.
      for (const [name, script] of [
        ['ginger-cga', 'machine --adapter cga\nkey 1\nkey space\nwait 2000\nclick 150 90\nwait 400000\nshot end.png\n'],
        ['kam', 'key 2\ntype 1.3\nkey space\nwait 2000\nclick 400 240\nwait 100000\nclick 500 200\nwait 100000\nshot end.png\n'],
      ]) {
        await page.goto('about:blank');
        await page.goto(t.base() + '#script=' + t.linkCode(script));
        await until(page, () => mapExplorer.replayDone !== null, name + ' replayed', 60000);
        const got = Buffer.from(await probe(page, () => Array.from(mapExplorer.file('/end.png'))));
        const run = runNative('mode-' + name, script, []);
        assert.equal(run.status, 3, run.stderr);
        assert.ok(got.equals(run.file('end.png')), name + ': the picture the native run ends on');
      }
    }],

    ['a long link (1.5 MB of menu keys) replays to its end in bounded memory, on the native run\'s screen and transcript', async (page) => {
      // 250 000 keys that print the menu again: 1.5 MB of script, 27 MB of transcript.
      const script = 'key 9\n'.repeat(250000) + 'vram end.vram\n';
      await page.goto(t.base() + '#script=' + t.linkCode(script));
      await until(page, () => mapExplorer.replayDone !== null, 'the long link replayed', 120000);
      const got = await probe(page, () => ({ vram: Array.from(mapExplorer.replayDone.vram),
                                             transcript: mapExplorer.replayDone.transcript,
                                             heap: mapExplorer.heapBytes() }));
      const run = runNative('long-link', script, []);
      assert.equal(run.status, 3, 'the native run ends with its script used up: ' + run.stderr);
      assert.ok(Buffer.from(got.vram).equals(run.file('end.vram')), 'the screen the native run ends on');
      const transcript = run.file('transcript.txt');
      assert.equal(got.transcript.length, transcript.length, 'the transcript\'s length');
      assert.equal(got.transcript.digest, fnv1a(transcript), 'the transcript\'s digest');
      const last = transcript.toString('latin1').split('\n').map((l) => l.replace(/[\r ]+$/, '')).filter((l) => l).slice(-5);
      assert.equal(got.transcript.last, last.map((l) => l + '\n').join(''), 'its last lines');
      // Its memory starts at 32 MB and only grows; with the script's commands and the
      // transcript kept whole it came to 91 MB.
      assert.ok(got.heap <= 48 << 20, `the module's memory: ${got.heap} bytes`);
    }],

    ['opened from disk: the page says it needs a web server and how to start one, and offers nothing that would open this again', async (page) => {
      await page.goto('file://' + path.join(site, 'index.html'));
      await until(page, () => mapExplorer.state === 'failed', 'the message');
      const said = await text(page, 'message');
      assert.match(said, /needs a web server/);
      assert.match(said, /scripts\/web\.sh/);
      assert.match(said, /python3 -m http\.server/);
      // Nothing to press: every control, key and example link would load this page again.
      const shown = await probe(page, () => Array.from(document.querySelectorAll('button, select, input, a[href], [tabindex]'))
        .filter((e) => e.getClientRects().length > 0 && e.tabIndex >= 0).map((e) => e.id || e.name || e.tagName));
      assert.deepEqual(shown, []);
    }],

    ['each gallery link ends on its picture; the README shows the same gallery', async (page) => {
      await open(page, '');
      await until(page, () => mapExplorer.gallery !== null, 'the gallery');
      const items = await probe(page, () => Array.from(document.querySelectorAll('#gallery a'),
                                                         (a) => ({ name: a.dataset.name, href: a.getAttribute('href') })));
      assert.ok(items.length >= 6, 'the gallery: ' + items.length);
      const readme = fs.readFileSync(path.join(t.root, 'README.md'), 'utf8');
      for (const item of items) {
        await page.goto('about:blank');  // a new document, not a new fragment of the last one
        await page.goto(t.base() + item.href);
        await until(page, () => mapExplorer.replayDone !== null, item.name + ' replayed', 60000);
        const got = await probe(page, () => Array.from(mapExplorer.file('/picture.png')));
        const thumb = fs.readFileSync(path.join(site, 'gallery', item.name + '.png'));
        assert.ok(Buffer.from(got).equals(thumb), item.name + ': the link ends on its picture');
        assert.ok(readme.includes('http://127.0.0.1:8000/' + item.href), item.name + ': its link in the README (node web/gallery/readme.js prints them)');
        const pictured = fs.readFileSync(path.join(t.root, 'docs/pictures/gallery', item.name + '.png'));
        assert.ok(pictured.equals(thumb), item.name + ': the README\'s picture is the one the build draws (node web/gallery/readme.js copies them)');
      }
    }],

    ['Copy link puts the session\'s link on the clipboard; an option change asks first and keeps the link at hand', async (page) => {
      await page.browserContext().overridePermissions(t.base(), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      await page.focus('#canvas');
      await page.keyboard.press('3');
      await page.click('#link');
      await until(page, () => /clipboard/.test(document.getElementById('status').innerText), 'the copy');
      const link = await probe(page, () => document.getElementById('linktext').value);
      assert.equal(await probe(page, () => navigator.clipboard.readText()), link);
      assert.equal(await text(page, 'linklength'), link.length + ' characters');
      assert.match(link, /#script=/);
      // Kept: nothing restarts.
      await page.select('#options [name=adapter]', 'cga');
      await until(page, () => document.getElementById('confirm').open, 'the warning');
      await until(page, () => document.getElementById('confirm-link').value !== '', 'the link in it');
      assert.match(await probe(page, () => document.getElementById('confirm-link').value), /#script=/);
      await page.click('#confirm button[value=cancel]');
      await until(page, () => !document.getElementById('confirm').open &&
                              document.querySelector('#options [name=adapter]').value === 'vga', 'the option put back');
      assert.deepEqual(await probe(page, () => [document.querySelector('#options [name=adapter]').value, location.search,
                                                mapExplorer.state]), ['vga', '', 'running']);
      await page.select('#options [name=adapter]', 'cga');
      await until(page, () => document.getElementById('confirm').open, 'the warning');
      const nav = page.waitForNavigation();
      await page.click('#confirm button[value=restart]');
      await nav;
      assert.equal(await probe(page, () => location.search), '?adapter=cga');
    }],

    ['the offline copy serves the page with the network off, its cache named after the build', async (page) => {
      await open(page, '');
      await until(page, () => navigator.serviceWorker.controller !== null || mapExplorer.state === 'failed', 'the offline copy', 20000);
      const name = (fs.readFileSync(path.join(site, 'sw.js'), 'utf8').match(/const CACHE = '([^']+)'/) || [])[1];
      assert.ok(name, 'sw.js names its cache');
      await until(page, (n) => caches.has(n), 'the cache filled', 20000, name);
      await page.setOfflineMode(true);
      try {
        await page.reload();
        await until(page, () => mapExplorer.state === 'running' && mapExplorer.shownFrames > 0, 'the menu, offline');
        await page.goto(t.base() + '?adapter=cga');
        await until(page, () => mapExplorer.state === 'running' && mapExplorer.shownFrames > 0, 'another machine, offline');
        assert.deepEqual(await probe(page, () => caches.keys()), [name], 'only this build\'s cache');
      } finally {
        await page.setOfflineMode(false);
      }
    }],

    ['phones at 320, 390 and 430 px, upright and on their side: nothing overflows with every panel open; on its side the screen takes the height', async (page) => {
      await page.browserContext().overridePermissions(t.base(), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      // Whatever shows lies inside the viewport, and the page does not scroll sideways.
      const overflow = () => probe(page, () => {
        const out = [];
        if (document.documentElement.scrollWidth > innerWidth) out.push('the page is ' + document.documentElement.scrollWidth + ' px wide');
        for (const e of document.querySelectorAll('body *')) {
          const r = e.getBoundingClientRect();
          if (r.width === 0 || r.height === 0 || e.closest('#screen-words')) continue;
          if (r.left < -0.5 || r.right > innerWidth + 0.5) out.push(`${e.tagName}#${e.id} ${r.left.toFixed(1)}..${r.right.toFixed(1)}`);
        }
        return out;
      });
      for (const [w, h] of [[320, 640], [390, 844], [430, 932]]) {
        for (const view of [{ width: w, height: h }, { width: h, height: w }]) {
          const what = `${view.width}x${view.height}`;
          await page.setViewport({ ...view, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
          await open(page, '');
          await until(page, () => mapExplorer.state === 'running', 'the program');
          await tap(page, '#keys [data-key="2"]');
          await until(page, () => !document.getElementById('line').hidden, what + ': the number field');
          await tap(page, '#menu');
          await tap(page, '#link');
          await until(page, () => !document.getElementById('linkbox').hidden, 'the link box');
          assert.deepEqual(await overflow(), [], what + ', the controls, the keys, the number field and the link open');
          const canvas = await probe(page, () => document.getElementById('canvas').getBoundingClientRect().toJSON());
          if (view.width > view.height) {
            // The screen as tall as the phone, the keys beside it.
            assert.ok(canvas.height >= view.height - 1, `${what}: the screen ${JSON.stringify(canvas)}`);
            const keys = await probe(page, () => document.getElementById('keys').getBoundingClientRect().toJSON());
            assert.ok(keys.left >= canvas.right - 1 && keys.bottom <= view.height, `${what}: the keys beside it ${JSON.stringify(keys)}`);
          }
          await page.select('#options [name=adapter]', 'cga');
          await until(page, () => document.getElementById('confirm').open, 'the warning');
          assert.deepEqual(await overflow(), [], what + ', the warning open');
          await page.click('#confirm button[value=cancel]');
        }
      }
    }],

    ['full screen on a phone keeps the on-screen keys and the number field, and they reach the program', async (page) => {
      await page.setViewport(phone);
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      await tap(page, '#menu');
      await tap(page, '#fullscreen');
      await until(page, () => document.fullscreenElement !== null, 'full screen');
      const inside = () => probe(page, () => ['canvas', 'keys', 'line'].map((id) => {
        const e = document.getElementById(id), r = e.getBoundingClientRect();
        return document.fullscreenElement.contains(e) && r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
      }));
      await tap(page, '#keys [data-key="2"]');
      await until(page, () => mapExplorer.lineInput && !document.getElementById('line').hidden, 'the number field');
      assert.deepEqual(await inside(), [true, true, true], 'the screen, the keys and the number field in full screen');
      await page.focus('#number');
      await page.keyboard.type('1.1');
      await tap(page, '#line button');
      await until(page, () => !mapExplorer.lineInput, 'the line read');
      const record = await probe(page, () => mapExplorer.record());
      // The number field types its number as keys.
      assert.match(record, /^key 2\n(?:.*\n)*?key 1\nkey \.\nkey 1\nkey enter$/m);
      await probe(page, () => document.exitFullscreen());
      await until(page, () => document.fullscreenElement === null, 'the end of full screen');
    }],

    ['the adapter list by keys: the arrows only choose; Enter, or leaving the list, restarts once with the choice', async (page) => {
      for (const leave of ['Enter', 'Tab']) {
        await open(page, '');
        await until(page, () => mapExplorer.state === 'running', 'the program');
        await probe(page, () => { window.samePage = true; });
        await page.focus('#options [name=adapter]');
        const choices = await probe(page, () => Array.from(document.querySelector('#options [name=adapter]').options, (o) => o.value));
        const at = choices.indexOf('vga');
        for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
        const chosen = choices[Math.min(at + 3, choices.length - 1)];
        // Each arrow gave the browser's change event: none restarted the machine.
        await until(page, (c) => document.querySelector('#options [name=adapter]').value === c, 'the choice', 5000, chosen);
        await probe(page, () => new Promise((r) => setTimeout(r, 300)));
        assert.deepEqual(await probe(page, () => [window.samePage, location.search, mapExplorer.state]), [true, '', 'running'], leave);
        const nav = page.waitForNavigation();
        await page.keyboard.press(leave);
        await nav;
        assert.equal(await probe(page, () => location.search), '?adapter=' + chosen, leave);
      }
    }],

    ['sharp pixels: a whole factor of the picture, square, with bars, from the control or ?sharp=1, and remembered', async (page) => {
      const run = runNative('menu-sharp', menuScript, []);
      assert.equal(run.status, 3, run.stderr);
      const png = run.file('menu.png');
      const size = () => probe(page, () => {
        const c = document.getElementById('canvas');
        return { w: c.clientWidth, h: c.clientHeight, sharp: c.classList.contains('sharp'), k: mapExplorer.scale,
                 pressed: document.getElementById('sharp').getAttribute('aria-pressed') };
      });
      // 1280 x 800: the 720 x 400 menu fits once; at two device pixels a CSS pixel, twice.
      for (const [dpr, k] of [[1, 1], [2, 2]]) {
        await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: dpr });
        await open(page, '?sharp=1');
        await until(page, () => mapExplorer.state === 'running', 'the program');
        await untilScreen(page, run.file('menu.vram'), 'the menu');
        await probe(page, () => document.activeElement.blur());
        assert.deepEqual(await size(), { w: 720 * k / dpr, h: 400 * k / dpr, sharp: true, k, pressed: 'true' }, `at ${dpr}`);
        const shown = await shownAgainst(page, png);
        // All but the text cursor, which may blink between the two (at most 9 x 2 cells of k x k).
        assert.ok(shown.off * shown.w * shown.h <= 18 * k * k, `the native shot, each pixel a ${k} x ${k} block: ${JSON.stringify(shown)}`);
      }
      // Remembered without the URL saying so; the control turns it off, in the URL too.
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running' && mapExplorer.shownFrames > 0, 'the program');
      assert.equal((await size()).pressed, 'true', 'remembered');
      await page.click('#sharp');
      const soft = await size();
      assert.equal(soft.pressed, 'false');
      assert.ok(Math.abs(soft.w * 3 - soft.h * 4) <= 8, '4:3 again: ' + JSON.stringify(soft));
      assert.equal(await probe(page, () => location.search), '');
      await page.click('#sharp');
      assert.equal(await probe(page, () => location.search), '?sharp=1');
      await open(page, '?sharp=0');
      await until(page, () => mapExplorer.shownFrames > 0, 'the program');
      assert.equal((await size()).pressed, 'false', '?sharp=0 in the URL');
    }],

    ['screen readers: the text screen\'s words (the menu, a prompt, what is typed) and a graphics screen\'s map, view and points are in the accessibility tree, kept current', async (page) => {
      const cdp = await page.target().createCDPSession();
      // The names of the accessibility tree's text in the live region.
      const words = async () => {
        const { nodes } = await cdp.send('Accessibility.getFullAXTree');
        return nodes.filter((n) => !n.ignored && n.role && n.role.value === 'StaticText').map((n) => n.name.value).join('\n');
      };
      const untilWords = async (re, what) => {
        const t0 = Date.now();
        for (let got = await words(); !re.test(got); got = await words()) {
          if (Date.now() - t0 > 20000) assert.fail(`${what}: ${re} not in the accessibility tree:\n${got}`);
          await probe(page, () => new Promise((r) => setTimeout(r, 50)));
        }
      };
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      assert.equal(await probe(page, () => document.getElementById('screen-lines').getAttribute('aria-live')), 'polite');
      for (const line of ['MENU', '1. Gingerbreadman', '2. KAM torus', "3. Henon's strange attractor", 'Select 1,2,3 or ESC to exit.'])
        await untilWords(new RegExp('^' + line.replace(/[.]/g, '\\.') + '$', 'm'), 'the menu');
      await page.focus('#canvas');
      await page.keyboard.press('2');
      await untilWords(/^Enter angle parameter for KAM torus \(currently 1\.3\)$/m, 'the prompt');
      await page.keyboard.type('1.1');
      await untilWords(/^1\.1$/m, 'what is typed');
      await page.keyboard.press('Enter');
      await untilWords(/^Press any key to begin\.$/m, 'the instructions');
      await page.keyboard.press('Space');
      await untilWords(/^KAM torus, angle = 1\.1\.$/m, 'the map');
      await untilWords(/^View: x from -1\.3 to 1\.3, y from -1\.3 to 1\.3\.$/m, 'the view');
      await untilWords(/^[1-9]\d* points plotted\.$/m, 'the points');
      const first = Number((await words()).match(/^(\d+) points plotted/m)[1]);
      await until(page, (n) => /^(\d+)/.test(mapExplorer.words.points) && Number(mapExplorer.words.points.match(/^\d+/)[0]) > n,
                  'more points', 20000, first);
      // The menu again: its words replace the picture's.
      await page.keyboard.press('Escape');
      await untilWords(/^Select 1,2,3 or ESC to exit\.$/m, 'the menu again');
      assert.doesNotMatch(await words(), /points plotted/);
    }],

    ['the screen\'s focus outline shows whole, top and bottom, on a desktop', async (page) => {
      await page.setViewport({ width: 1280, height: 800 });
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running' && mapExplorer.shownFrames > 0, 'the program');
      await page.focus('#canvas');
      const r = await probe(page, () => document.getElementById('canvas').getBoundingClientRect().toJSON());
      // The outline: 2 px, 1 px off the canvas, in #6af; looked at midway along each side.
      const shot = await page.screenshot({ clip: { x: r.x - 4, y: r.y - 4, width: r.width + 8, height: r.height + 8 }, encoding: 'base64' });
      const sides = await probe(page, async (b64) => {
        const i = new Image();
        await new Promise((ok) => { i.onload = ok; i.src = 'data:image/png;base64,' + b64; });
        const c = Object.assign(document.createElement('canvas'), { width: i.width, height: i.height }), x = c.getContext('2d');
        x.drawImage(i, 0, 0);
        const blue = (px, py) => {
          const d = x.getImageData(px, py, 1, 1).data;
          return Math.abs(d[0] - 0x66) < 40 && Math.abs(d[1] - 0xaa) < 40 && d[2] > 200;
        };
        const mx = Math.floor(i.width / 2), my = Math.floor(i.height / 2);
        return { top: blue(mx, 1), bottom: blue(mx, i.height - 2), left: blue(1, my), right: blue(i.width - 2, my) };
      }, shot);
      assert.deepEqual(sides, { top: true, bottom: true, left: true, right: true }, JSON.stringify(r));
    }],

    ['replay from a file: an empty file, one with no command and a binary one are named and said to be so; a fault\'s line is cut and names its file', async (page) => {
      await open(page, '');
      await until(page, () => mapExplorer.state === 'running', 'the program');
      const bin = Buffer.alloc(3000);
      for (let i = 0; i < bin.length; i++) bin[i] = (i * 73 + 11) & 255;
      const cases = [
        ['empty.txt', Buffer.alloc(0), /^empty\.txt is empty: there is nothing to replay\.$/],
        ['notes.txt', Buffer.from('# only a comment\n\n   \n'), /^notes\.txt holds no command: there is nothing to replay\.$/],
        ['picture.png', bin, /^picture\.png is not a script: it holds binary data/],
      ];
      for (const [name, bytes, said] of cases) {
        const file = path.join(t.work, name);
        fs.writeFileSync(file, bytes);
        await (await page.$('#replay')).uploadFile(file);
        await until(page, (n) => document.getElementById('status').innerText.startsWith(n), name + ' said', 10000, name);
        assert.match(await text(page, 'status'), said);
        assert.equal(await probe(page, () => mapExplorer.state), 'running', name + ': the machine goes on');
      }
      const long = path.join(t.work, 'long.txt');
      fs.writeFileSync(long, 'key 3\n' + 'x'.repeat(1000) + '\n');
      const nav = page.waitForNavigation();
      await (await page.$('#replay')).uploadFile(long);
      await nav;
      // The new fragment and the reload may be two navigations: the page that stays.
      for (const t0 = Date.now(); ;) {
        try {
          await until(page, () => mapExplorer.state === 'failed', 'the error');
          break;
        } catch (e) {
          if (Date.now() - t0 > 20000) throw e;
        }
      }
      const fault = await text(page, 'message');
      assert.match(fault, /^The script long\.txt has a fault at line 2: /);
      assert.ok(fault.split('\n')[0].length < 200, 'the line cut: ' + fault.length + ' characters');
    }],

    ['the manifest names PNG icons of 192 and 512 pixels, the program\'s own picture', async (page) => {
      await open(page, '');
      const icons = await probe(page, async () => {
        const m = await (await fetch('manifest.webmanifest')).json();
        return Promise.all(m.icons.filter((i) => i.type === 'image/png').map(async (i) => {
          const img = new Image();
          await new Promise((ok, no) => { img.onload = ok; img.onerror = no; img.src = i.src; });
          const c = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height }), x = c.getContext('2d');
          x.drawImage(img, 0, 0);
          const d = x.getImageData(0, 0, img.width, img.height).data;
          let opaque = 0, clear = 0;
          for (let k = 3; k < d.length; k += 4) (d[k] === 255 ? opaque++ : d[k] === 0 && clear++);
          return { sizes: i.sizes, w: img.width, h: img.height, opaque: opaque > 0, clear: clear > 0 };
        }));
      });
      assert.deepEqual(icons, [192, 512].map((n) => ({ sizes: `${n}x${n}`, w: n, h: n, opaque: true, clear: true })));
      // The bytes the native program's picture makes, as the desktop icon is made.
      const run = runNative('icon', fs.readFileSync(path.join(t.root, 'dist/icon.txt'), 'utf8'), []);
      assert.equal(run.status, 0, run.stderr);
      for (const n of [192, 512]) {
        execFileSync(path.join(t.root, 'build/host/icon_crop'), ['icon-shot.png', `icon-${n}.png`, String(n)], { cwd: run.dir });
        assert.ok(run.file(`icon-${n}.png`).equals(fs.readFileSync(path.join(site, `icon-${n}.png`))), `icon-${n}.png`);
      }
    }],

    ['accessibility: no serious or critical violations, on a desktop and on a phone', async (page) => {
      const axe = path.join(t.root, 'web/node_modules/axe-core/axe.min.js');
      for (const view of [{ width: 1280, height: 800 }, phone]) {
        await page.setViewport(view);
        await open(page, '');
        await until(page, () => mapExplorer.state === 'running' && mapExplorer.gallery !== null, 'the page');
        await page.addScriptTag({ path: axe });
        const bad = await probe(page, async () => (await axe.run(document)).violations
          .filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
        assert.deepEqual(bad, [], `${view.width}x${view.height}`);
      }
    }],
  ];
};
