// The page around the machine: its options from the URL, the canvas, the page's input
// queued for the module (which takes it when it gets the thread), the host controls,
// and what the page shows when the program ends or cannot start.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas'), message = $('message'), statusLine = $('status');
  const ctx = canvas.getContext('2d', { alpha: false });

  // What the page's own tests read.
  const probe = (window.mapExplorer = {
    state: 'loading', status: null, lastText: '', error: '', replayDone: null, shots: [],
    dumps: [], shownFrames: 0, yields: 0, startedAt: 0, firstFrameAt: 0,
  });

  function say(html, fault) {
    message.innerHTML = html;
    message.classList.toggle('fault', !!fault);
    message.hidden = false;
  }
  const escape = (s) => s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
  function fail(text) {
    probe.state = 'failed';
    probe.error = text;
    say('<p class="fault">' + escape(text) + '</p><p><button type="button" onclick="location.reload()">Restart</button></p>', true);
    statusLine.textContent = text;
  }

  // --- Options: the URL query, the form, and the machine's command line -----------
  const query = new URLSearchParams(location.search);
  const form = $('options');
  const opt = {
    adapter: query.get('adapter') || 'vga',
    mouse: !['off', '0', 'no', 'false'].includes((query.get('mouse') || '').toLowerCase()),
    ansi: ['on', '1', 'yes', 'true'].includes((query.get('ansi') || '').toLowerCase()),
    pace: query.get('pace') || '0',
  };
  form.adapter.value = opt.adapter;
  form.mouse.checked = opt.mouse;
  form.ansi.checked = opt.ansi;
  form.pace.value = opt.pace;
  // Only what the link names is given: a replayed record's own machine holds otherwise.
  const args = ['--pace=' + opt.pace];
  if (query.has('adapter')) args.push('--adapter=' + opt.adapter);
  if (!opt.mouse) args.push('--no-mouse');
  if (opt.ansi) args.push('--ansi');
  form.addEventListener('change', () => {
    // A new machine: the options go into the query, so the link opens the same one.
    const q = new URLSearchParams();
    if (form.adapter.value !== 'vga') q.set('adapter', form.adapter.value);
    if (!form.mouse.checked) q.set('mouse', 'off');
    if (form.ansi.checked) q.set('ansi', 'on');
    if (form.pace.value && form.pace.value !== '0') q.set('pace', form.pace.value);
    const search = q.toString();
    location.search = search ? '?' + search : '';
    if (!search && !location.search) location.reload();
  });
  form.addEventListener('submit', (e) => e.preventDefault());

  // --- Scripts in links: deflate, then base64url ----------------------------------
  function encodeScript(text) {
    const bytes = pako.deflateRaw(new TextEncoder().encode(text), { level: 9 });
    let bin = '';
    for (let i = 0; i < bytes.length; i++) bin += String.fromCharCode(bytes[i]);
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function decodeScript(code) {
    if (!/^[A-Za-z0-9_-]*$/.test(code)) throw new Error('it holds characters no encoded script has');
    const bin = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    let raw;
    try {
      raw = pako.inflateRaw(bytes);
    } catch (e) {
      raw = undefined;
    }
    if (!raw) throw new Error('it is not a compressed script (cut short?)');
    return new TextDecoder('utf-8', { fatal: true }).decode(raw);
  }
  const linkFor = (text) => location.href.split('#')[0] + '#script=' + encodeScript(text);

  let script = null;
  const fragment = location.hash.match(/^#script=(.*)$/);
  if (fragment) {
    try {
      script = decodeScript(fragment[1]);
    } catch (e) {
      fail("The link's script cannot be read: " + e.message + '. The machine was not started.');
      return;
    }
  }

  // --- The module's side of the page ---------------------------------------------
  const events = [];
  let wake = null, wakeTimer = 0;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resume();
  function resume() {
    if (wakeTimer) clearTimeout(wakeTimer);
    wakeTimer = 0;
    const w = wake;
    wake = null;
    if (w) w();
  }
  function queue(e) {
    events.push(e);
    if (wakeTimer) resume();  // input ends a sleep early
  }

  let image = null, frameDirty = false, paused = false, drawScheduled = false;
  let dirty = null;  // the part of the picture not drawn yet: {x0, y0, x1, y1}, ends excluded
  let shape = { w: 640, h: 480, aspect: 1 };
  function scheduleDraw() {
    if (!drawScheduled) {
      drawScheduled = true;
      requestAnimationFrame(draw);
    }
  }
  function draw() {
    drawScheduled = false;
    if (!image) return;
    if (frameDirty) {
      if (canvas.width !== image.width || canvas.height !== image.height) {
        canvas.width = image.width;
        canvas.height = image.height;
        dirty = null;  // a resized canvas is blank
        layout();
      }
      frameDirty = false;
    }
    // Only what changed since the last draw; all of it under the pause's veil.
    const d = paused || !dirty ? { x0: 0, y0: 0, x1: image.width, y1: image.height } : dirty;
    dirty = null;
    ctx.putImageData(image, 0, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    probe.shownFrames++;
    if (!probe.firstFrameAt) probe.firstFrameAt = performance.now();
    if (paused) {
      // Shown in the picture itself: dimmed, with the word across it.
      ctx.fillStyle = 'rgba(0, 0, 0, 0.5)';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      const size = Math.max(8, Math.round(canvas.height / 10));
      ctx.font = 'bold ' + size + 'px sans-serif';
      ctx.fillStyle = '#fff';
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.fillText('PAUSED', canvas.width / 2, canvas.height / 2);
    }
  }

  // The screen as large as fits with the monitor's 4:3 shape kept: whole multiples of
  // the rows where they fit, so no row is blurred or doubled unevenly.
  function layout() {
    const box = $('screen').getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const availW = Math.max(1, Math.floor(box.width * dpr)), availH = Math.max(1, Math.floor(box.height * dpr));
    const wide = shape.w * shape.aspect;  // the screen's width in row units
    let k = Math.floor(Math.min(availH / shape.h, availW / wide));
    let h = k >= 1 ? k * shape.h : Math.min(availH, availW * shape.h / wide);
    const w = Math.round(h * wide / shape.h);
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = h / dpr + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  const page = {
    args, script, events,
    sleep(ms, w) {
      probe.yields++;
      wake = w;
      if (ms <= 0) channel.port2.postMessage(0);
      else wakeTimer = setTimeout(resume, ms);
    },
    // `rgba`: rows y to y + rows - 1 of a w x h picture; columns x to x + cols - 1 of
    // them changed.
    show(rgba, w, h, aspect, cursor, x, y, cols, rows) {
      if (!image || image.width !== w || image.height !== h) {
        image = new ImageData(w, h);
        dirty = null;
      }
      image.data.set(rgba, y * w * 4);
      const d = dirty || { x0: w, y0: h, x1: 0, y1: 0 };
      dirty = { x0: Math.min(d.x0, x), y0: Math.min(d.y0, y), x1: Math.max(d.x1, x + cols), y1: Math.max(d.y1, y + rows) };
      if (shape.w !== w || shape.h !== h || shape.aspect !== aspect) {
        shape = { w, h, aspect };
        layout();
      }
      canvas.style.cursor = cursor ? 'none' : 'default';
      frameDirty = true;
      scheduleDraw();
    },
    paused(on) {
      paused = !!on;
      $('pause').textContent = paused ? 'Resume' : 'Pause';
      statusLine.textContent = paused ? 'Paused.' : 'Running.';
      scheduleDraw();
    },
    failed(text) {
      const m = text.match(/^script:(\d+): (.*)$/);
      if (m) fail('The script has a fault at line ' + m[1] + ': ' + m[2] + '. The machine was not started.');
      else fail((probe.state === 'loading' ? 'The machine could not start: ' : 'The machine stopped: ') + text);
    },
    started() {
      probe.state = 'running';
      probe.startedAt = performance.now();
      message.hidden = true;
      statusLine.textContent = script === null ? 'Running.' : 'Replaying the script…';
      canvas.focus();
    },
    exited(status, text) {
      probe.state = 'exited';
      probe.status = status;
      probe.lastText = text;
      say('<p>The program exited with status ' + status + '.</p>' +
          (text ? '<pre>' + escape(text) + '</pre>' : '') +
          '<p><button type="button" onclick="location.reload()">Restart</button></p>');
      statusLine.textContent = 'The program exited with status ' + status + '.';
    },
    state(what, vram, transcript) {
      if (what === 1) {
        probe.replayDone = { vram, transcript };
        statusLine.textContent = 'The script is replayed; the machine goes on live.';
      } else {
        probe.dumps.push({ vram, transcript });
      }
    },
    png: (pixels, w, h, dx, dy) => PngWriter.encode(pixels, w, h, dx, dy),
    screenshot(png, vram) {
      probe.shots.push({ png, vram });
      download(new Blob([png], { type: 'image/png' }),
               'map-explorer-' + String(probe.shots.length).padStart(4, '0') + '.png');
    },
    recordReady() {
      const text = sessionText();
      if (pendingRecord) pendingRecord(text);
      pendingRecord = null;
    },
  };

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // --- The session's record ------------------------------------------------------
  let Module = null, pendingRecord = null;
  const sessionText = () => (script !== null ? script : Module.FS.readFile('/session.txt', { encoding: 'utf8' }));
  function withRecord(use) {
    if (!Module) return;
    if (script !== null || probe.state !== 'running') {
      use(sessionText());  // a replay is its own record; an ended run's is complete
      return;
    }
    pendingRecord = use;
    queue({ kind: 7 });
  }
  probe.record = () => new Promise((resolve) => withRecord(resolve));
  probe.dump = () => new Promise((resolve) => {
    const n = probe.dumps.length;
    queue({ kind: 6 });
    const check = () => (probe.dumps.length > n ? resolve(probe.dumps[n]) : setTimeout(check, 10));
    check();
  });
  probe.linkFor = linkFor;
  probe.file = (name) => Module.FS.readFile(name);

  // --- Input ---------------------------------------------------------------------
  // Page key names to the keyboard table's names; characters come as themselves.
  const named = {
    Escape: 'esc', Enter: 'enter', Backspace: 'backspace', Tab: 'tab', ArrowUp: 'up',
    ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', Home: 'home', End: 'end',
    PageUp: 'pgup', PageDown: 'pgdn', Insert: 'ins', Delete: 'del', ' ': 'space',
  };
  for (let i = 1; i <= 10; i++) named['F' + i] = 'f' + i;  // F11, F12 stay the browser's
  const typing = (t) => t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA');
  document.addEventListener('keydown', (e) => {
    if (probe.state !== 'running' || typing(e.target) || e.isComposing || e.metaKey) return;
    if (e.key === 'Pause') {
      queue({ kind: 4 });
      e.preventDefault();
      return;
    }
    const name = named[e.key] || (e.key.length === 1 ? e.key : null);
    if (name === null) return;
    const alt = e.altKey, ctrl = e.ctrlKey && !e.altKey;  // AltGr comes as Ctrl+Alt
    queue({ kind: 1, a: alt ? 1 : 0, b: ctrl ? 1 : 0, text: name === 'space' ? ' ' : name });
    // The browser keeps its Ctrl shortcuts; everything else is the program's.
    if (!ctrl) e.preventDefault();
  });

  function screenPoint(e) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor((e.clientX - r.left) * canvas.width / Math.max(r.width, 1)),
      y: Math.floor((e.clientY - r.top) * canvas.height / Math.max(r.height, 1)),
    };
  }
  function pointer(e) {
    if (probe.state !== 'running') return;
    const p = screenPoint(e);
    queue({ kind: 2, a: p.x, b: p.y });
  }
  canvas.addEventListener('pointermove', pointer);
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pointer(e);
    // A tap is the left button; the mouse's buttons are as held (left 1, right 2, middle 4).
    if (probe.state === 'running') queue({ kind: 3, a: e.pointerType === 'touch' ? 1 : e.buttons & 7 });
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', (e) => {
    pointer(e);
    if (probe.state === 'running') queue({ kind: 3, a: e.pointerType === 'touch' ? 0 : e.buttons & 7 });
  });
  canvas.addEventListener('pointercancel', () => probe.state === 'running' && queue({ kind: 3, a: 0 }));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- Host controls -------------------------------------------------------------
  $('pause').onclick = () => probe.state === 'running' && queue({ kind: 4 });
  $('shot').onclick = () => probe.state === 'running' && queue({ kind: 5 });
  $('fullscreen').onclick = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('screen').requestFullscreen().catch((e) => (statusLine.textContent = 'No full screen: ' + e.message));
  };
  $('restart').onclick = () => location.reload();
  $('record').onclick = () => withRecord((text) =>
    download(new Blob([text], { type: 'text/plain' }), 'map-explorer-session.txt'));
  $('link').onclick = () => withRecord((text) => {
    $('linktext').value = linkFor(text);
    $('linkbox').hidden = false;
    $('linktext').select();
  });
  $('replay').onchange = (e) => {
    const file = e.target.files[0];
    if (!file) return;
    file.text().then((text) => {
      location.hash = 'script=' + encodeScript(text);
      location.reload();
    }, (err) => fail(file.name + ' cannot be read: ' + err.message));
  };
  // A new fragment is a new replay.
  window.addEventListener('hashchange', () => location.reload());

  // A fault in the module's JavaScript side shows too, never a page that waits forever.
  const fault = (what) => (probe.state === 'loading' || probe.state === 'running') && fail('The program stopped on a fault: ' + what);
  window.addEventListener('error', (e) => fault(e.message));
  window.addEventListener('unhandledrejection', (e) => fault(e.reason && e.reason.message ? e.reason.message : String(e.reason)));

  // --- Start ---------------------------------------------------------------------
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser does not run WebAssembly, which the machine needs.');
    return;
  }
  const loader = document.createElement('script');
  loader.src = 'map-explorer.js';
  loader.onerror = () => fail('The program could not be loaded (map-explorer.js).');
  loader.onload = () => {
    createExplorer({
      page,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onAbort: (what) => fail('The program stopped on a fault: ' + what),
    }).then((m) => { Module = m; },
            (e) => fail('The program could not be loaded: ' + (e && e.message ? e.message : e)));
  };
  document.body.appendChild(loader);
  layout();
})();
