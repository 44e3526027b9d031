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

// Serves the page's folder on 127.0.0.1 (a free port), over https with `tls` ({key, cert}: PEM texts); resolves to
// {url, close}.
function servePage(dir = PAGE_DIR, tls = null) {
  const handler = (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (name === 'seeding-the-store') {  // a page of the origin that is not the game (seedStore)
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><title>seeding</title>');
      return;
    }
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
  };
  const server = tls ? require('node:https').createServer(tls, handler) : http.createServer(handler);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Starts Chromium headless, with further command-line `args`; null with the reason when it cannot start (the test
// then skips and says why).
async function startBrowser(args = []) {
  if (!fs.existsSync(CHROMIUM)) return { browser: null, reason: `${CHROMIUM} does not exist (install chromium)` };
  try {
    const browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      // WebGL2 on the CPU (no GPU here),
      // and audio starts only after a gesture, as on a phone.
      args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
        '--autoplay-policy=user-gesture-required', ...args],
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

// The fingers on the screen: each event names every finger still down, as a touch screen reports them.
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  points() { return [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y })); }
  async press(id, x, y) { this.down.set(id, { x, y }); await touch(this.cdp, 'touchStart', this.points()); }
  async move(id, x, y) { this.down.set(id, { x, y }); await touch(this.cdp, 'touchMove', this.points()); }
  // CDP compares each event's fingers with the last one's: a finger left out of a move is lifted; the last
  // finger up ends the sequence.
  async lift(id) {
    this.down.delete(id);
    await touch(this.cdp, this.down.size > 0 ? 'touchMove' : 'touchEnd', this.points());
  }
}

// Waits in the page until the game clock has reached `seconds` (checked on each animation frame).
async function untilGameTime(page, seconds, timeout = 60000) {
  await page.waitForFunction((t) => Module.runfireTime >= t, seconds, { polling: 'raf', timeout });
}

// Waits for `frames` more frames of the game.
async function frames(page, count) {
  const target = (await page.evaluate(() => Module.runfireFrames)) + count;
  await page.waitForFunction((n) => Module.runfireFrames >= n, target, { polling: 'raf', timeout: 30000 });
}

// The canvas rectangle (1280x720 units, y down from the top-left corner) of a UI object in a state dump.
const CANVAS = { w: 1280, h: 720 };
function canvasRect(dump, path) {
  const byPath = new Map(dump.objects.map((o) => [o.path, o]));
  const rectOf = (p) => {
    const object = byPath.get(p);
    if (!object) throw new Error(`no object ${p} in scene ${dump.scene.name}`);
    const parent = p.includes('/') ? p.slice(0, p.lastIndexOf('/')) : null;
    const outer = parent ? rectOf(parent) : { x: 0, y: 0, w: CANVAS.w, h: CANVAS.h };
    const rt = object.components.find((c) => c.type === 'RectTransform');
    if (!rt) return outer;
    const f = rt.fields;
    const x0 = outer.x + f.anchorMin[0] * outer.w;
    const y0 = outer.y + f.anchorMin[1] * outer.h;
    const w = (f.anchorMax[0] - f.anchorMin[0]) * outer.w + f.size[0];
    const h = (f.anchorMax[1] - f.anchorMin[1]) * outer.h + f.size[1];
    const cx = x0 + ((f.anchorMax[0] - f.anchorMin[0]) * outer.w) / 2 + f.position[0];
    const cy = y0 + ((f.anchorMax[1] - f.anchorMin[1]) * outer.h) / 2 + f.position[1];
    return { x: cx - w / 2, y: cy - h / 2, w, h };
  };
  return rectOf(path);
}

// Where a point of the canvas is on the page, in CSS pixels: the picture is letterboxed, centred in the canvas.
async function toPage(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  const scale = Math.min(box.w / CANVAS.w, box.h / CANVAS.h);
  return { x: box.x + (box.w - CANVAS.w * scale) / 2 + x * scale, y: box.y + (box.h - CANVAS.h * scale) / 2 + y * scale };
}

// The page position of a UI object's centre, plus an offset in canvas units.
async function controlAt(page, dump, path, dx = 0, dy = 0) {
  const r = canvasRect(dump, path);
  return toPage(page, r.x + r.w / 2 + dx, r.y + r.h / 2 + dy);
}

// A tap of one finger on a UI object, held for a few frames so the game sees it down and up.
async function tapControl(phone, path, id = 9) {
  const dump = await state(phone.page);
  const at = await controlAt(phone.page, dump, path);
  const fingers = new Fingers(phone.cdp);
  await fingers.press(id, at.x, at.y);
  await frames(phone.page, 3);
  await fingers.lift(id);
  await frames(phone.page, 3);
}

// The object of a dump by path, or undefined.
function objectAt(dump, path) {
  return dump.objects.find((o) => o.path === path);
}

module.exports = { servePage, startBrowser, openPhone, loadGame, state, waitForState, touch, Fingers, untilGameTime,
  frames, canvasRect, toPage, controlAt, tapControl, objectAt, PAGE_DIR };

// The data folder of a player who has done both tutorials and has `coins` coins, made by the desktop game: its
// first start played headless with the first-start input script, then the balance and `prefs` ({key: integer or
// text}) set in its preference store. Resolves to {name: base64} of the folder's files, as the page's store keeps
// them.
function tutorialsDoneFolder(coins = 0, prefs = {}) {
  const { execFileSync } = require('node:child_process');
  const os = require('node:os');
  const binary = process.env.RUNFIRE_BINARY;
  const script = process.env.RUNFIRE_FIRST_START_INPUT;
  if (!binary || !script) throw new Error('RUNFIRE_BINARY and RUNFIRE_FIRST_START_INPUT must name the desktop game');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'runfire-seed-'));
  try {
    execFileSync(binary, ['--headless', '--data-dir', path.join(dir, 'data'), '--frames', '1800', '--input', script,
      '--log', path.join(dir, 'run.log')], { stdio: 'pipe' });
    execFileSync('python3', ['-c', `import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO prefs VALUES ('coin', 'int', ?)", (int(sys.argv[2]),))
for key, value in json.loads(sys.argv[3]).items():
    db.execute("INSERT OR REPLACE INTO prefs VALUES (?, ?, ?)", (key, 'int' if isinstance(value, int) else 'string', value))
db.commit()
db.close()`, path.join(dir, 'data', 'prefs.sqlite3'), String(coins), JSON.stringify(prefs)]);
    const files = {};
    const walk = (d, prefix) => {
      for (const name of fs.readdirSync(d)) {
        const p = path.join(d, name);
        if (fs.statSync(p).isDirectory()) walk(p, prefix + name + '/');
        else files[prefix + name] = fs.readFileSync(p).toString('base64');
      }
    };
    walk(path.join(dir, 'data'), '');
    return files;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Puts a data folder into the page's store (IndexedDB "runfire", table "folders", key "data": src/platform/web/
// store.js) before the game's page opens, from a page of the same origin that is not the game.
async function seedStore(context, url, files) {
  const page = await context.newPage();
  await page.goto(url + 'seeding-the-store');
  await page.evaluate((encoded) => new Promise((resolve, reject) => {
    const files = {};
    for (const name of Object.keys(encoded)) files[name] = Uint8Array.from(atob(encoded[name]), (c) => c.charCodeAt(0));
    const request = indexedDB.open('runfire', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('folders');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const t = request.result.transaction('folders', 'readwrite');
      t.objectStore('folders').put({ files, savedAt: Date.now() }, 'data');
      t.oncomplete = () => { request.result.close(); resolve(); };
      t.onerror = () => reject(t.error);
    };
  }), files);
  await page.close();
}

// Sets up one test: the page served, Chromium started, a phone opened; skips the test, saying why, where Chromium
// cannot start. Everything is closed after the test.
async function setUp(t, options = {}) {
  const served = await servePage();
  const { browser, reason } = await startBrowser();
  if (!browser) {
    await served.close();
    console.log(`skipped: ${reason}`);
    t.skip(reason);
    return null;
  }
  const phone = await openPhone(browser, options);
  t.after(async () => { await browser.close(); await served.close(); });
  if (options.coins !== undefined) {
    await seedStore(phone.context, served.url, tutorialsDoneFolder(options.coins, options.prefs));
  }
  return { url: served.url, browser, phone, page: phone.page };
}

// Saves a screenshot of the page in build-web/screenshots/ and returns its path.
async function screenshot(page, name) {
  const dir = path.join(PAGE_DIR, '..', 'screenshots');
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, name + '.png');
  await page.screenshot({ path: file });
  return file;
}

Object.assign(module.exports, { tutorialsDoneFolder, seedStore, setUp, screenshot });

// Waits in the page, checking on each frame, until `predicate(state, arg)` holds for the game's state dump; the
// predicate runs in the page (it must not use anything from the test's scope but `arg`). Resolves to that state.
async function untilState(page, predicate, arg = null, timeout = 60000) {
  const handle = await page.waitForFunction(([source, a]) => {
    const s = JSON.parse(Module.UTF8ToString(Module._rt_page_state()));
    return (0, eval)('(' + source + ')')(s, a) ? s : false;
  }, [predicate.toString(), arg], { polling: 'raf', timeout });
  return handle.jsonValue();
}

// The world x of an object in a dump (NaN when it is not there).
function xOf(dump, path) {
  const o = dump.objects.find((object) => object.path === path);
  return o ? o.position[0] : NaN;
}

Object.assign(module.exports, { untilState, xOf });

// Closes the local provider's interstitial advertisement when one is up (a menu button shows one once it has
// loaded, which on a slow machine it has): waits for its countdown, then taps Close. True when there was one.
async function dismissAd(phone) {
  const ad = (s) => s.objects.some((o) => o.path === 'Advertisement' && o.activeInHierarchy);
  if (!ad(await state(phone.page))) return false;
  await untilState(phone.page, (s) => s.labels['Advertisement/Close'] === 'Close', null, 60000);
  await tapControl(phone, 'Advertisement/Close');
  await untilState(phone.page, (s) => !s.objects.some((o) => o.path === 'Advertisement' && o.activeInHierarchy),
    null, 10000);
  return true;
}

// Taps a UI object until `predicate(state, arg)` holds in the page (a menu that opens, a scene that loads): a tap
// that lands while a panel is still opening, or on an interstitial advertisement (closed first), is tried again.
async function tapUntil(phone, path, predicate, arg = null, { tries = 4, wait = 5000, timeout = 60000 } = {}) {
  for (let i = 1; i < tries; ++i) {
    await tapControl(phone, path);
    try {
      return await untilState(phone.page, predicate, arg, wait);
    } catch (e) {
      if (!/Timeout/.test(String(e))) throw e;
    }
    await dismissAd(phone);
  }
  await tapControl(phone, path);
  return untilState(phone.page, predicate, arg, timeout);
}

// The predicate of tapUntil for "the object at path `arg` is shown".
function shownAt(s, path) {
  return s.objects.some((o) => o.path === path && o.activeInHierarchy);
}

Object.assign(module.exports, { tapUntil, shownAt, dismissAd });
