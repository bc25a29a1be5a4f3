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
    dumps: [], shownFrames: 0, yields: 0, startedAt: 0, firstFrameAt: 0, inputs: 0, lineInput: false,
    scale: 1,
  });

  function say(html, fault) {
    message.innerHTML = html;
    message.classList.toggle('fault', !!fault);
    message.hidden = false;
  }
  const escape = (s) => s.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
  // A restart after a failure starts the menu: the link that failed is left behind.
  const restart = () => {
    if (probe.state === 'failed' && location.hash) location.replace(location.href.split('#')[0]);
    else location.reload();
  };
  function restartButton() {
    const p = document.createElement('p'), b = document.createElement('button');
    b.type = 'button';
    b.textContent = 'Restart';
    b.addEventListener('click', restart);
    p.appendChild(b);
    message.appendChild(p);
  }
  function fail(text) {
    probe.state = 'failed';
    probe.error = text;
    say('<p class="fault">' + escape(text) + '</p>', true);
    restartButton();
    statusLine.textContent = text;
    showHint();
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
  function applyOptions() {
    // A new machine: the options go into the query, so the link opens the same one.
    const q = new URLSearchParams();
    if (form.adapter.value !== 'vga') q.set('adapter', form.adapter.value);
    if (!form.mouse.checked) q.set('mouse', 'off');
    if (form.ansi.checked) q.set('ansi', 'on');
    if (form.pace.value && form.pace.value !== '0') q.set('pace', form.pace.value);
    const search = q.toString();
    if (probe.state === 'failed' && location.hash) {
      // The link that failed would fail again: the new machine starts at the menu.
      location.replace(location.pathname + (search ? '?' + search : ''));
      return;
    }
    location.search = search ? '?' + search : '';
    if (!search && !location.search) location.reload();
  }
  function revertOptions() {
    form.adapter.value = opt.adapter;
    form.mouse.checked = opt.mouse;
    form.ansi.checked = opt.ansi;
    form.pace.value = opt.pace;
  }
  form.addEventListener('change', () => {
    // A session with input would be lost: the user says so first, its link at hand.
    if (probe.inputs === 0 || script !== null || !Module) {
      applyOptions();
      return;
    }
    const dialog = $('confirm');
    $('confirm-link').value = '';
    withRecord((text) => { $('confirm-link').value = linkFor(text); });
    dialog.returnValue = '';
    dialog.onclose = () => (dialog.returnValue === 'restart' ? applyOptions() : revertOptions());
    dialog.showModal();
  });
  $('confirm-copy').addEventListener('click', () => copyText($('confirm-link').value, $('confirm-link')));
  form.addEventListener('submit', (e) => e.preventDefault());
  // On the closed adapter list each arrow key (and typed letter) is a change of its own:
  // a choice made by keys applies once made, by Enter or by leaving the list. A choice
  // from the opened list, by pointer or keys, applies at once.
  let keyedChoice = false;
  const stepKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];
  const chooseKeyed = () => {
    if (!keyedChoice) return;
    keyedChoice = false;
    if (form.adapter.value !== opt.adapter) form.adapter.dispatchEvent(new Event('change', { bubbles: true }));
  };
  form.adapter.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') chooseKeyed();
    else if (!e.altKey && (stepKeys.includes(e.key) || (e.key.length === 1 && e.key !== ' '))) keyedChoice = true;
  });
  form.adapter.addEventListener('change', (e) => keyedChoice && e.stopImmediatePropagation());
  form.adapter.addEventListener('blur', chooseKeyed);

  // --- Scripts in links: deflate, then base64url ----------------------------------
  function encodeScript(text) {
    const bytes = pako.deflateRaw(new TextEncoder().encode(text), { level: 9 });
    let bin = '';
    for (let i = 0; i < bytes.length; i++) bin += String.fromCharCode(bytes[i]);
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function decodeScript(code) {
    if (!/^[A-Za-z0-9_-]*$/.test(code)) throw new Error('it holds characters no encoded script has');
    let bin;
    try {
      bin = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    } catch (e) {
      throw new Error('its code is cut short or is not base64url');
    }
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

  let script = null, startable = true, scriptName = '';
  const fragment = location.hash.match(/^#script=(.*)$/);
  if (fragment) {
    // A script from a file is named by it (the file input put the name here).
    try {
      const from = JSON.parse(sessionStorage.getItem('map-explorer-replay') || 'null');
      if (from && from.code === fragment[1]) scriptName = String(from.name);
    } catch (e) {
      // No storage: the script goes unnamed.
    }
    try {
      script = decodeScript(fragment[1]);
    } catch (e) {
      fail("The link's script cannot be read: " + e.message + '. The machine was not started.');
      startable = false;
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
    if (e.kind === 1 || e.kind === 3) probe.inputs++;
    events.push(e);
    if (wakeTimer) resume();  // input ends a sleep early
  }

  let image = null, paused = false, drawScheduled = false;
  let dirty = null;  // the part of the picture not drawn yet: {x0, y0, x1, y1}, ends excluded
  let shape = { w: 640, h: 480, aspect: 1 };
  // The canvas holds the picture at a whole factor, each pixel a square block of the
  // machine's; the browser's smooth scaling then takes it to the size shown.
  let scale = 1;
  const source = document.createElement('canvas');
  const sourceCtx = source.getContext('2d', { alpha: false });
  function scheduleDraw() {
    if (!drawScheduled) {
      drawScheduled = true;
      requestAnimationFrame(draw);
    }
  }
  function draw() {
    drawScheduled = false;
    if (!image) return;
    const k = scale;
    if (canvas.width !== image.width * k || canvas.height !== image.height * k) {
      canvas.width = image.width * k;
      canvas.height = image.height * k;
      dirty = null;  // a resized canvas is blank
    }
    // Only what changed since the last draw; all of it under the pause's veil.
    const d = paused || !dirty ? { x0: 0, y0: 0, x1: image.width, y1: image.height } : dirty;
    dirty = null;
    const dw = d.x1 - d.x0, dh = d.y1 - d.y0;
    if (k === 1) {
      ctx.putImageData(image, 0, 0, d.x0, d.y0, dw, dh);
    } else {
      if (source.width !== image.width || source.height !== image.height) {
        source.width = image.width;
        source.height = image.height;
      }
      sourceCtx.putImageData(image, 0, 0, d.x0, d.y0, dw, dh);
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(source, d.x0, d.y0, dw, dh, d.x0 * k, d.y0 * k, dw * k, dh * k);
    }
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

  // Sharp pixels (square, at the largest whole factor, with bars) or the monitor's 4:3
  // picture: ?sharp=1 or ?sharp=0 in the URL, else as last chosen.
  const yes = (v) => ['on', '1', 'yes', 'true'].includes(v.toLowerCase());
  let sharp = false;
  try {
    sharp = localStorage.getItem('map-explorer-sharp') === '1';
  } catch (e) {
    // No storage: the URL alone says.
  }
  function setSharp(on) {
    sharp = probe.sharp = on;
    $('sharp').setAttribute('aria-pressed', on ? 'true' : 'false');
    try {
      localStorage.setItem('map-explorer-sharp', on ? '1' : '0');
    } catch (e) {
      // No storage: the choice holds for this visit.
    }
    layout();
  }
  $('sharp').onclick = (e) => {
    setSharp(!sharp);
    // The URL says what is shown, so a reload or its link shows the same.
    const q = new URLSearchParams(location.search);
    if (sharp) q.set('sharp', '1');
    else q.delete('sharp');
    const search = q.toString();
    history.replaceState(history.state, '', location.pathname + (search ? '?' + search : '') + location.hash);
    backToScreen(e);
  };

  // As the window scales: the largest whole factor of the mode's pixels that fits the
  // space in the monitor's 4:3 shape, then one smooth step to the largest such shape,
  // so every column and row shows and none is doubled where its neighbours are not.
  // Sharp, the largest whole factor of the pixels as they are (scaled down to fit, still
  // square, when not even one fits).
  function layout() {
    const box = $('screen').getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const availW = Math.max(1, Math.floor(box.width * dpr)), availH = Math.max(1, Math.floor(box.height * dpr));
    let w, h;
    if (sharp) {
      const fit = Math.min(availW / shape.w, availH / shape.h), f = fit >= 1 ? Math.floor(fit) : fit;
      w = Math.max(1, Math.floor(shape.w * f));
      h = Math.max(1, Math.floor(shape.h * f));
    } else {
      const ratio = shape.w * shape.aspect / shape.h;  // the screen's width over its height
      h = Math.max(1, Math.floor(Math.min(availH, availW / ratio)));
      w = Math.max(1, Math.min(availW, Math.round(h * ratio)));
    }
    const k = Math.max(1, Math.floor(Math.min(w / shape.w, h / shape.h)));
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = h / dpr + 'px';
    canvas.classList.toggle('sharp', w === k * shape.w && h === k * shape.h);
    if (k !== scale) {
      scale = probe.scale = k;
      scheduleDraw();
    }
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (window.ResizeObserver) new ResizeObserver(layout).observe($('screen'));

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
      if (m) {
        // The reason quotes the line, which may be any length and hold anything.
        let reason = m[2].replace(/[\x00-\x1f\x7f]/g, '?');
        if (reason.length > 100) reason = reason.slice(0, 100) + '…';
        fail('The script' + (scriptName ? ' ' + scriptName : '') + ' has a fault at line ' + m[1] + ': ' +
             reason + '. The machine was not started.');
      }
      else fail((probe.state === 'loading' ? 'The machine could not start: ' : 'The machine stopped: ') + text);
    },
    started() {
      probe.state = 'running';
      probe.startedAt = performance.now();
      message.hidden = true;
      statusLine.textContent = script === null ? 'Running.' : 'Replaying the script…';
      canvas.focus();
      showHint();
    },
    // The screen in words for a screen reader: the lines (a text screen's, or what a
    // graphics screen plots) in a live region, a line to an element so that only the
    // lines that change are read out; the count of points beside it, not read out.
    screenWords(lines, points) {
      const box = $('screen-lines'), want = lines.split('\n').filter((l) => l !== '');
      while (box.children.length > want.length) box.lastElementChild.remove();
      want.forEach((line, i) => {
        const el = box.children[i] || box.appendChild(document.createElement('p'));
        if (el.textContent !== line) el.textContent = line;
      });
      if ($('screen-points').textContent !== points) $('screen-points').textContent = points;
      probe.words = { lines: want, points };
    },
    // The program reads a line: the on-screen keys offer a number field meanwhile.
    lineInput(on) {
      probe.lineInput = !!on;
      $('line').hidden = !on;
    },
    exited(status, text) {
      probe.state = 'exited';
      probe.status = status;
      probe.lastText = text;
      say('<p>The program exited with status ' + status + '.</p>' +
          (text ? '<pre>' + escape(text) + '</pre>' : ''));
      restartButton();
      statusLine.textContent = 'The program exited with status ' + status + '.';
      page.lineInput(0);
      showHint();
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
      const name = shotName();
      probe.shots.push({ png, vram, name });
      download(new Blob([png], { type: 'image/png' }), name);
    },
    recordReady() {
      const text = sessionText();
      if (pendingRecord) pendingRecord(text);
      pendingRecord = null;
    },
  };

  // Named by the date and time, as screenshots are: unique across reloads too.
  const shotNames = new Set();
  function shotName() {
    const t = new Date(), two = (n) => String(n).padStart(2, '0');
    const stem = 'map-explorer-' + t.getFullYear() + '-' + two(t.getMonth() + 1) + '-' + two(t.getDate()) +
                 '-' + two(t.getHours()) + two(t.getMinutes()) + two(t.getSeconds());
    let name = stem + '.png';
    for (let i = 2; shotNames.has(name); i++) name = stem + '-' + i + '.png';
    shotNames.add(name);
    return name;
  }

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
  probe.queued = () => events.length;  // input the module has not taken yet
  probe.file = (name) => Module.FS.readFile(name);
  probe.heapBytes = () => (Module ? Module.HEAPU8.length : 0);  // the module's memory, which only grows

  // --- Input ---------------------------------------------------------------------
  // Page key names to the keyboard table's names; characters come as themselves.
  const named = {
    Escape: 'esc', Enter: 'enter', Backspace: 'backspace', Tab: 'tab', ArrowUp: 'up',
    ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', Home: 'home', End: 'end',
    PageUp: 'pgup', PageDown: 'pgdn', Insert: 'ins', Delete: 'del', ' ': 'space',
  };
  for (let i = 1; i <= 10; i++) named['F' + i] = 'f' + i;  // F11, F12 stay the browser's
  const typing = (t) => t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA');
  // Pause is the host's key wherever focus is, but in a field.
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Pause' || probe.state !== 'running' || typing(e.target)) return;
    queue({ kind: 4 });
    e.preventDefault();
  });
  // The other keys are the program's while the screen has focus; elsewhere the page's.
  canvas.addEventListener('keydown', (e) => {
    if (probe.state !== 'running' || e.isComposing || e.metaKey || e.key === 'Pause') return;
    if (e.key === 'Tab' && e.shiftKey) return;  // the way out: the browser moves focus back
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
      x: Math.floor((e.clientX - r.left) * shape.w / Math.max(r.width, 1)),
      y: Math.floor((e.clientY - r.top) * shape.h / Math.max(r.height, 1)),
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

  // Whether keys reach the program is shown: the screen's outline when it has focus,
  // a word over it when it has not.
  function showHint() {
    $('hint').hidden = probe.state !== 'running' || document.activeElement === canvas;
  }
  canvas.addEventListener('focus', showHint);
  canvas.addEventListener('blur', showHint);

  // --- On-screen keys: what the program asks for, for a screen without a keyboard ----
  const keys = $('keys'), keysButton = $('keys-button');
  function showKeys(on) {
    keys.hidden = !on;
    keysButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  showKeys(window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0);
  keysButton.onclick = () => showKeys(keys.hidden);
  const pressKey = (name) => probe.state === 'running' &&
    queue({ kind: 1, a: 0, b: 0, text: name === 'space' ? ' ' : name });
  for (const b of keys.querySelectorAll('button[data-key]')) {
    // A click keeps the focus where it is (the screen, for a keyboard beside the mouse).
    b.addEventListener('mousedown', (e) => e.preventDefault());
    b.addEventListener('click', () => pressKey(b.dataset.key));
  }
  // The number is typed into the program as keys, then Enter: its own line editing and
  // its own reading of the number, as from a keyboard.
  $('line').addEventListener('submit', (e) => {
    e.preventDefault();
    for (const ch of $('number').value) if (ch >= ' ' && ch <= '~') pressKey(ch === ' ' ? 'space' : ch);
    pressKey('enter');
    $('number').value = '';
  });

  // --- Host controls -------------------------------------------------------------
  // Clicked with the pointer, the machine's own controls leave the keys with the screen;
  // pressed from the keyboard, the focus stays on them.
  const backToScreen = (e) => e.detail > 0 && probe.state === 'running' && canvas.focus();
  $('pause').onclick = (e) => {
    if (probe.state === 'running') queue({ kind: 4 });
    backToScreen(e);
  };
  $('shot').onclick = (e) => {
    if (probe.state === 'running') queue({ kind: 5 });
    backToScreen(e);
  };
  $('fullscreen').onclick = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    // The screen with the on-screen keys and the number field: a phone in full screen
    // keeps its keys.
    else $('stage').requestFullscreen().catch((e) => (statusLine.textContent = 'No full screen: ' + e.message));
  };
  $('restart').onclick = restart;
  $('record').onclick = () => withRecord((text) =>
    download(new Blob([text], { type: 'text/plain' }), 'map-explorer-session.txt'));
  function copyText(text, field) {
    const copied = () => (statusLine.textContent = 'The link is on the clipboard (' + text.length + ' characters).');
    const select = () => {
      field.select();
      statusLine.textContent = 'Select the link and copy it (' + text.length + ' characters).';
    };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).then(copied, select);
    else select();
  }
  const sessionLink = (use) => withRecord((text) => {
    const link = linkFor(text);
    $('linktext').value = link;
    $('linklength').textContent = link.length + ' characters';
    $('linkbox').hidden = false;
    use(link);
  });
  $('link').onclick = () => sessionLink((link) => copyText(link, $('linktext')));
  if (navigator.share) {
    $('share').hidden = false;
    $('share').onclick = () => sessionLink((link) =>
      navigator.share({ title: 'map-explorer session', url: link }).catch(() => {}));
  }
  $('replay-button').onclick = () => $('replay').click();
  $('menu').onclick = () => {
    const open = document.querySelector('header').classList.toggle('open');
    $('menu').setAttribute('aria-expanded', open ? 'true' : 'false');
  };
  // A script is lines of text: a file that is none, or holds no command, is said to be
  // so and the machine goes on; any other replays, named by its file.
  $('replay').onchange = (e) => {
    const file = e.target.files[0];
    e.target.value = '';  // the same file chosen again is a new choice
    if (!file) return;
    file.arrayBuffer().then((buf) => {
      const bytes = new Uint8Array(buf);
      let text = null;
      try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch (err) {
        // Not UTF-8: no script.
      }
      let said = '';
      if (bytes.length === 0) said = file.name + ' is empty: there is nothing to replay.';
      else if (text === null || /[\x00-\x08\x0e-\x1f\x7f]/.test(text)) said = file.name + ' is not a script: it holds binary data, not lines of commands.';
      else if (!text.split('\n').some((l) => l.trim() !== '' && !l.trim().startsWith('#'))) said = file.name + ' holds no command: there is nothing to replay.';
      if (said) {
        statusLine.textContent = said;
        return;
      }
      const code = encodeScript(text);
      try {
        sessionStorage.setItem('map-explorer-replay', JSON.stringify({ name: file.name, code }));
      } catch (err) {
        // No storage: the replay goes unnamed.
      }
      location.hash = 'script=' + code;
      location.reload();
    }, (err) => (statusLine.textContent = file.name + ' cannot be read: ' + err.message));
  };
  // A new fragment is a new replay.
  window.addEventListener('hashchange', () => location.reload());

  // A fault in the module's JavaScript side shows too, never a page that waits forever.
  const fault = (what) => (probe.state === 'loading' || probe.state === 'running') && fail('The program stopped on a fault: ' + what);
  window.addEventListener('error', (e) => fault(e.message));
  window.addEventListener('unhandledrejection', (e) => fault(e.reason && e.reason.message ? e.reason.message : String(e.reason)));

  // --- What a first visit finds beside the screen ---------------------------------
  // The keys are told once: folded away on later visits.
  try {
    if (localStorage.getItem('map-explorer-keys-read')) $('keyhelp').open = false;
    localStorage.setItem('map-explorer-keys-read', '1');
  } catch (e) {
    // No storage (a private window): the keys stay unfolded.
  }
  // Example sessions: each a link to its script, with the picture it ends on.
  function gallery(items) {
    const list = $('gallery');
    for (const item of items) {
      const li = document.createElement('li'), a = document.createElement('a');
      const img = document.createElement('img'), span = document.createElement('span');
      a.href = '#script=' + encodeScript(item.script);
      a.dataset.name = item.name;
      img.src = 'gallery/' + item.name + '.png';
      img.alt = '';
      img.width = 160;
      img.height = 120;
      img.loading = 'lazy';
      span.textContent = item.title;
      a.append(img, span);
      li.appendChild(a);
      list.appendChild(li);
    }
  }
  probe.gallery = null;
  if (location.protocol !== 'file:') {
    fetch('gallery.json').then((r) => (r.ok ? r.json() : Promise.reject(new Error(r.statusText))))
      .then((items) => {
        gallery(items);
        probe.gallery = items;
      }, () => ($('gallery').textContent = 'The examples could not be loaded.'));
    // Installed, and offline once loaded: the build's files come from its own cache.
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('No offline copy: ' + e.message));
    }
  }

  // --- Start ---------------------------------------------------------------------
  setSharp(query.has('sharp') ? yes(query.get('sharp')) : sharp);
  if (!startable) return;
  if (location.protocol === 'file:') {
    // The browser gives a page opened from disk no way to fetch its WebAssembly. What
    // works from here is the command that serves it: no control, no restart, no example
    // link, all of which would open this message again.
    probe.state = 'failed';
    probe.error = 'This page needs a web server.';
    say('<p class="fault">This page needs a web server: opened from a file, the browser does not let it ' +
        'load its program.</p><p>Start one in the project\'s folder with</p><pre><code>scripts/web.sh</code></pre>' +
        '<p>which builds the page and serves it on http://127.0.0.1:8000/, or serve this folder with any ' +
        'static server:</p><pre><code>python3 -m http.server</code></pre>', true);
    statusLine.textContent = probe.error;
    for (const id of ['controls', 'menu', 'keys', 'examples', 'gallery']) $(id).hidden = true;
    canvas.tabIndex = -1;  // no machine to type to
    return;
  }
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
