// Shared by the page's tests and benchmark: a static server for the page's folder and
// Debian's Chromium, headless, driven by puppeteer-core.
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');

const root = path.resolve(__dirname, '../..');
const puppeteer = require(path.join(root, 'web/node_modules/puppeteer-core'));

// python3's static server for the folder, as scripts/web.sh serves the page, on a
// random port; resolves to its base URL. Another server may already hold that port (a
// second run at the same time): the server answering must be this one, so it also
// serves a token of this run's at /.server-token, and a port where another answers is
// left for the next.
const serverCode = `
import functools, http.server, os, sys
token = os.environ["MAPX_SERVER_TOKEN"].encode()
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path != "/.server-token":
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(token)))
        self.end_headers()
        self.wfile.write(token)
http.server.test(HandlerClass=functools.partial(Handler, directory=sys.argv[2]), port=int(sys.argv[1]), bind="127.0.0.1")
`;
function fetchText(url) {
  return new Promise((resolve) => {
    http.get(url, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve(res.statusCode === 200 ? body : null));
    }).on('error', () => resolve(null));
  });
}
async function serve(dir) {
  const token = crypto.randomBytes(16).toString('hex');
  const tried = [];
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const server = spawn('python3', ['-c', serverCode, String(port), path.resolve(dir)],
                         { stdio: 'ignore', env: { ...process.env, MAPX_SERVER_TOKEN: token } });
    let ended = false;
    server.on('exit', () => { ended = true; });
    const url = `http://127.0.0.1:${port}/`;
    for (let i = 0; i < 100 && !ended; i++) {
      const answer = await fetchText(url + '.server-token');
      if (answer === token && (await fetchText(url)) !== null) return { url, stop: () => server.kill() };
      if (answer !== null && answer !== token) break;  // another server holds the port
      await new Promise((r) => setTimeout(r, 100));
    }
    server.kill();
    tried.push(port);
  }
  throw new Error(`the static server did not start as this run's own (ports ${tried.join(', ')})`);
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mapx-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

module.exports = { root, serve, launch, puppeteer };
