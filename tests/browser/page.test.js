// The page as a phone's player meets it: the loading bar with its bytes, the rotate hint in portrait, the
// browser's gestures kept off the game, fullscreen and sound from the first tap, a hidden page pausing the run,
// and the duel's lobby taking its server from the page's address or the stored setting.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const visible = (page, selector) => page.evaluate((s) => getComputedStyle(document.querySelector(s)).display !== 'none',
  selector);

test('the loading bar counts the bytes of the program and its content until the first frame', async (t) => {
  const env = await h.setUp(t);
  if (!env) return;
  const { phone, page } = env;
  // A slow line, so that the bar is seen moving: 9 Mbit/s, 40 ms.
  await phone.cdp.send('Network.enable');
  await phone.cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  await page.goto(env.url, { waitUntil: 'commit' });
  const seen = new Set();
  while (!(await page.evaluate(() => window.Module && Module.runfireFrames > 0))) {
    const text = await page.evaluate(() => document.querySelector('#loading .bytes').textContent).catch(() => '');
    if (/^loading [0-9.]+ MB of [0-9.]+ MB$/.test(text)) seen.add(text);
    await page.waitForTimeout(50);
  }
  assert.ok(seen.size >= 3, `the bar showed its bytes as they came: ${[...seen].join(' | ')}`);
  assert.strictEqual(await visible(page, '#loading'), false, 'the first frame hides the loading cover');
});

test('in portrait the page asks to rotate the phone; in landscape the canvas fills the screen', async (t) => {
  const env = await h.setUp(t, { portrait: true });
  if (!env) return;
  const { phone, page } = env;
  await h.loadGame(phone, env.url);
  assert.strictEqual(await visible(page, '#rotate'), true);
  assert.strictEqual(await page.evaluate(() => document.querySelector('#rotate').textContent.trim()),
    '\u{1F4F1}rotate your phone');
  await page.setViewportSize({ width: 844, height: 390 });
  await h.frames(page, 5);
  assert.strictEqual(await visible(page, '#rotate'), false);
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, pixelsW: c.width, pixelsH: c.height };
  });
  assert.deepStrictEqual({ w: box.w, h: box.h }, { w: 844, h: 390 });
  assert.deepStrictEqual({ w: box.pixelsW, h: box.pixelsH }, { w: 844, h: 390 }, 'the game draws at the screen size');
});

// Reads a value in the page without a user gesture (playwright's own evaluations count as one, which would let
// the sound start).
async function quietly(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate',
    { expression, returnByValue: true, userGesture: false, awaitPromise: true });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

async function quietlyUntil(cdp, expression, timeout = 60000) {
  const until = Date.now() + timeout;
  while (!(await quietly(cdp, expression))) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test("the browser's gestures stay off the game; the first tap goes fullscreen and starts the sound", async (t) => {
  const env = await h.setUp(t, { coins: 0 });
  if (!env) return;
  const { phone } = env;
  const { cdp } = phone;
  await cdp.send('Page.navigate', { url: env.url });
  await quietlyUntil(cdp, 'window.Module !== undefined && Module.runfireFrames > 30');
  const audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
  // A phone's browser holds the sound until a gesture; this headless Chromium does not (whatever its autoplay
  // policy), so the page's audio is suspended here as a phone would start it.
  await quietly(cdp, 'Module.SDL2.audioContext.suspend()');
  assert.strictEqual(await quietly(cdp, audio), 'suspended');
  assert.strictEqual(await quietly(cdp, '!!document.fullscreenElement'), false);

  // A pinch, a swipe and a long press do nothing to the page: no zoom, no scroll, no menu.
  await cdp.send('Input.synthesizePinchGesture', { x: 420, y: 200, scaleFactor: 2.5, gestureSourceType: 'touch' });
  await cdp.send('Input.synthesizeScrollGesture', { x: 420, y: 200, yDistance: -300, gestureSourceType: 'touch' });
  const view = await quietly(cdp, `({ scale: visualViewport.scale, x: scrollX, y: scrollY,
    touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
    menuRefused: !document.getElementById('canvas').dispatchEvent(
      new MouseEvent('contextmenu', { bubbles: true, cancelable: true })) })`);
  assert.deepStrictEqual(view, { scale: 1, x: 0, y: 0, touchAction: 'none', menuRefused: true });

  // The first tap (on the coin label, which does nothing in the game).
  const s = JSON.parse(await quietly(cdp, 'Module.UTF8ToString(Module._rt_page_state())'));
  const at = await h.controlAt(phone.page, s, 'Canvas/Coins/Value');
  await h.touch(cdp, 'touchStart', [{ x: at.x, y: at.y, id: 1 }]);
  await h.touch(cdp, 'touchEnd', []);
  await quietlyUntil(cdp, '!!document.fullscreenElement', 5000);
  await quietlyUntil(cdp, `(${audio}) === 'running'`, 5000);
});

test('a hidden page pauses the run as a lost focus does', async (t) => {
  const env = await h.setUp(t, { coins: 0 });
  if (!env) return;
  const { phone, page } = env;
  await h.loadGame(phone, env.url + '?scene=4');
  let s = await h.untilState(page, (d) => d.scene.name === 'MainGame' && d.time > 1);
  assert.strictEqual(s.statics['PauseMenu.GameIsPaused'], false);
  // Headless Chromium keeps its pages visible: the page is told it is hidden as a phone's browser tells it.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  s = await h.state(page);
  assert.strictEqual(s.statics['PauseMenu.GameIsPaused'], true, 'paused in the frame that heard of it');
  const paused = s.objects.find((o) => o.path === 'Canvas/Paused');
  assert.ok(paused && paused.activeInHierarchy, 'the pause panel is up');
  const time = s.time;
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await h.frames(page, 30);
  s = await h.state(page);
  assert.strictEqual(s.statics['PauseMenu.GameIsPaused'], true, 'shown again, the run waits for RESUME');
  assert.ok(Math.abs(s.time - time) < 0.05, 'the game clock stood still');
});

// A TCP port of 127.0.0.1 where nothing listens (taken from the system, then let go).
function closedPort() {
  const server = require('node:net').createServer();
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  }));
}

test("the duel's lobby takes its server from the page's ?rooms=, else from the stored setting, and says where it " +
  'tried', async (t) => {
  const [fromPage, stored] = [await closedPort(), await closedPort()];
  const storedAddress = `ws://127.0.0.1:${stored}/`;
  const env = await h.setUp(t, { coins: 0, prefs: { roomServer: storedAddress } });
  if (!env) return;
  const { phone, page } = env;
  const cases = [
    { query: `?rooms=wss://127.0.0.1:${fromPage}/`, address: `wss://127.0.0.1:${fromPage}/`,
      hint: "The page's ?rooms= names the server: it is used" },
    { query: `?rooms=127.0.0.1:${fromPage}`, address: `127.0.0.1:${fromPage}`,
      hint: "The page's ?rooms= names the server: it is used" },
    // Not an address: the page passes nothing on, and the stored setting is used.
    { query: '?rooms=javascript:alert(1)', address: storedAddress, hint: '' },
  ];
  for (const c of cases) {
    await h.loadGame(phone, env.url + c.query);
    await h.untilState(page, (s) => s.scene.name === 'MainMenus');
    await h.tapUntil(phone, 'Canvas/Menu/Modes', h.shownAt, 'Canvas/Modes/Multiplayer');
    await h.tapUntil(phone, 'Canvas/Modes/Multiplayer', (d) => d.scene.name !== 'MainMenus');
    const s = await h.untilState(page, (d, a) => d.scene.name === 'Lobby' &&
      Object.values(d.labels).some((text) => text.includes(a)), `no room server answers at ${c.address}`, 15000);
    const said = Object.values(s.labels).filter((text) => /Could not connect/.test(text));
    console.log(`lobby ${c.query || '(no parameter)'}: ${JSON.stringify(said)}`);
    assert.deepStrictEqual(said, [`Could not connect: no room server answers at ${c.address}`], c.query);
    const field = s.objects.find((o) => o.path === 'Canvas/Title/Server').components
      .find((x) => x.type === 'InputField').fields.text;
    assert.strictEqual(field, c.address, c.query);
    assert.strictEqual(s.labels['Canvas/Title/ServerHint'] ?? '', c.hint, c.query);
    if (c === cases[0]) await h.screenshot(page, 'lobby');
  }
});

test('the mouse and the keyboard play as on the desktop: the arrow keys run, a click pauses and resumes', async (t) => {
  const env = await h.setUp(t, { coins: 0 });
  if (!env) return;
  const { phone, page } = env;
  await h.loadGame(phone, env.url + '?scene=4');
  let s = await h.untilState(page, (d) => d.scene.name === 'MainGame' && d.time > 0.5);
  const x0 = h.xOf(s, 'Player');
  await page.keyboard.down('ArrowRight');
  await h.frames(page, 30);
  await page.keyboard.up('ArrowRight');
  s = await h.state(page);
  assert.ok(h.xOf(s, 'Player') > x0 + 1, `the right arrow runs: x ${x0} -> ${h.xOf(s, 'Player')}`);

  const click = async (path) => {
    const at = await h.controlAt(page, await h.state(page), path);
    await page.mouse.click(at.x, at.y);
    await h.frames(page, 3);
  };
  await click('Canvas/HUD/Pause');
  s = await h.state(page);
  assert.strictEqual(s.statics['PauseMenu.GameIsPaused'], true);
  await click('Canvas/Paused/Resume');
  s = await h.state(page);
  assert.strictEqual(s.statics['PauseMenu.GameIsPaused'], false);
});

test("game over by touch, and another life through the local provider's rewarded ad", async (t) => {
  const env = await h.setUp(t, { coins: 0 });
  if (!env) return;
  const { phone, page } = env;
  await h.loadGame(phone, env.url + '?scene=4');
  let s = await h.untilState(page, (d) => d.scene.name === 'MainGame' && d.time > 0.5);
  // Standing still before the first enemy until its shots end the run (a fall would offer no other life).
  const shown = (d, path) => d.objects.some((o) => o.path === path && o.activeInHierarchy);
  s = await h.untilState(page, shown, 'Canvas/GameOver', 120000);
  // The offer of another life shows once the provider has a rewarded ad ready.
  await h.untilState(page, shown, 'Canvas/GameOver/AnotherLife', 30000);
  await h.screenshot(page, 'game-over');
  await h.tapUntil(phone, 'Canvas/GameOver/AnotherLife', h.shownAt, 'Advertisement');
  s = await h.untilState(page, (d) => d.labels['Advertisement/Close'] === 'Close', null, 60000);
  await h.screenshot(page, 'rewarded-ad');
  await h.tapControl(phone, 'Advertisement/Close');
  s = await h.untilState(page, (d) => !d.objects.some((o) => (o.path === 'Canvas/GameOver' || o.path === 'Advertisement') &&
    o.activeInHierarchy), null, 15000);
  assert.ok(s.objects.some((o) => o.path === 'Player' && o.activeInHierarchy), 'the run goes on after the reward');
  assert.strictEqual(s.log.errors, 0);
});
