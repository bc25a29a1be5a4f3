// PNG files of the machine's frames, byte for byte as the host writes them with
// libpng's defaults: RGB 8 bits, each row's filter the one of the five whose bytes
// have the least sum of magnitudes (ties to the first), zlib level 6 with the filtered
// strategy, IDAT chunks of 8192 bytes, and the pixel aspect in a pHYs chunk.
'use strict';

const PngWriter = (() => {
  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }
  const magnitude = (v) => (v < 128 ? v : 256 - v);

  // Filters one row (`cur`, `prev` the row above, zeros above the first) into `raw` at
  // `at`: the filter type byte, then the filtered bytes.
  function filterRow(cur, prev, raw, at, tries) {
    const n = cur.length, bpp = 3;
    let best = 0, bestSum = 0;
    for (let i = 0; i < n; i++) bestSum += magnitude(cur[i]);
    for (let f = 1; f <= 4; f++) {
      const t = tries[f];
      let sum = 0;
      for (let i = 0; i < n; i++) {
        const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        let p;
        if (f === 1) p = a;
        else if (f === 2) p = b;
        else if (f === 3) p = (a + b) >> 1;
        else {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - c - c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        const v = (cur[i] - p) & 0xff;
        t[i] = v;
        sum += magnitude(v);
      }
      if (sum < bestSum) {
        bestSum = sum;
        best = f;
      }
    }
    raw[at] = best;
    raw.set(best === 0 ? cur : tries[best], at + 1);
  }

  // `pixels`: the frame's 0xAARRGGBB words as little-endian bytes (B, G, R, A).
  function encode(pixels, w, h, densityX, densityY) {
    const rowBytes = w * 3;
    const raw = new Uint8Array((rowBytes + 1) * h);
    let prev = new Uint8Array(rowBytes), cur = new Uint8Array(rowBytes);
    const tries = [null, 1, 2, 3, 4].map(() => new Uint8Array(rowBytes));
    for (let y = 0; y < h; y++) {
      for (let x = 0, s = y * w * 4; x < w; x++, s += 4) {
        cur[3 * x] = pixels[s + 2];
        cur[3 * x + 1] = pixels[s + 1];
        cur[3 * x + 2] = pixels[s];
      }
      filterRow(cur, prev, raw, y * (rowBytes + 1), tries);
      [prev, cur] = [cur, prev];
    }
    const z = pako.deflate(raw, { level: 6, windowBits: 15, memLevel: 8, strategy: 1 });

    const ihdr = new Uint8Array(13);
    const hv = new DataView(ihdr.buffer);
    hv.setUint32(0, w);
    hv.setUint32(4, h);
    ihdr.set([8, 2, 0, 0, 0], 8);
    const phys = new Uint8Array(9);
    const pv = new DataView(phys.buffer);
    pv.setUint32(0, densityX);
    pv.setUint32(4, densityY);
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                   chunk('pHYs', phys)];
    for (let i = 0; i < z.length; i += 8192) parts.push(chunk('IDAT', z.subarray(i, i + 8192)));
    parts.push(chunk('IEND', new Uint8Array(0)));
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }
  return { encode };
})();

if (typeof module === 'object') module.exports = PngWriter;
