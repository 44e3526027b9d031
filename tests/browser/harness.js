// What every browser test uses: the page of build-web/ served on loopback, Debian's Chromium driven by
// playwright-core with a phone emulated (landscape unless asked), real touch through CDP, and the game's state
// read through the page's hook.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const CHROMIUM = process.env.RUNFIRE_CHROMIUM || '/usr/bin/chromium';
const PAGE_DIR = process.env.RUNFIRE_PAGE_DIR || path.join(__dirname, '..', '..', 'build-web', 'page');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

// Serves the page's folder on 127.0.0.1 (a free port); resolves to {url, close}.
function servePage(dir = PAGE_DIR) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length, 'Cache-Control': 'no-store' });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Starts Chromium headless; null with the reason when it cannot start (the test then skips and says why).
async function startBrowser() {
  if (!fs.existsSync(CHROMIUM)) return { browser: null, reason: `${CHROMIUM} does not exist (install chromium)` };
  try {
    const browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      // WebGL2 on the CPU (no GPU here); audio may start without a gesture only where a test says so.
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
      timeout: 30000,
    });
    return { browser, reason: null };
  } catch (e) {
    return { browser: null, reason: `Chromium cannot start: ${String(e.message || e).split('\n')[0]}` };
  }
}

// A phone: 844×390 CSS pixels in landscape (390×844 in portrait), touch, mobile viewport.
async function openPhone(browser, { portrait = false } = {}) {
  const context = await browser.newContext({
    viewport: portrait ? { width: 390, height: 844 } : { width: 844, height: 390 },
    isMobile: true, hasTouch: true, deviceScaleFactor: 1,
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (process.env.RUNFIRE_BROWSER_VERBOSE) console.log('page:', m.text()); });
  return { context, page, cdp, errors };
}

// Loads the page and waits for the game's first frame.
async function loadGame(phone, url, timeout = 60000) {
  await phone.page.goto(url);
  await phone.page.waitForFunction(() => window.Module && Module.runfireFrames > 0, null, { timeout });
}

// The state dump of the running game.
async function state(page) {
  return page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._rt_page_state())));
}

// Waits until `predicate(state)` holds; resolves to that state.
async function waitForState(page, predicate, what, timeout = 30000) {
  const until = Date.now() + timeout;
  let last = null;
  while (Date.now() < until) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what} (scene ${last && last.scene.name}, frame ${last && last.frame})`);
}

// Real touch: CDP touch events, several fingers by id. points: [{x, y, id}] in CSS pixels.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id || 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A tap of one finger, held for a few frames so the game sees it down and up.
async function tap(phone, x, y, id = 0) {
  await touch(phone.cdp, 'touchStart', [{ x, y, id }]);
  await phone.page.waitForTimeout(80);
  await touch(phone.cdp, 'touchEnd', []);
  await phone.page.waitForTimeout(80);
}

module.exports = { servePage, startBrowser, openPhone, loadGame, state, waitForState, touch, tap, PAGE_DIR };
