// The README's gallery from a built site: copies the gallery's pictures into
// docs/pictures/gallery/ and prints the links to paste into the README (the page's
// tests check that both match the build).
// Usage: node web/gallery/readme.js build-web/site
'use strict';
const fs = require('fs');
const path = require('path');
const pako = require('../node_modules/pako');

const site = path.resolve(process.argv[2] || 'build-web/site');
const root = path.resolve(__dirname, '../..');
const items = JSON.parse(fs.readFileSync(path.join(site, 'gallery.json'), 'utf8'));
// As the page encodes a script for its link: raw deflate, level 9, base64url.
const code = (text) => Buffer.from(pako.deflateRaw(new TextEncoder().encode(text), { level: 9 })).toString('base64url');
const attr = (s) => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
for (const item of items) {
  fs.copyFileSync(path.join(site, 'gallery', item.name + '.png'), path.join(root, 'docs/pictures/gallery', item.name + '.png'));
  console.log(`<a href="http://127.0.0.1:8000/#script=${code(item.script)}"><img src="docs/pictures/gallery/${item.name}.png" ` +
              `width="200" alt="${attr(item.title)}" title="${attr(item.title)}"></a>`);
}
