// The browser build's figures, a command-line benchmark: the page's file sizes (plain and gzip), its time to the
// first frame on loopback and under Chromium's throttling (CPU 4x slower, 40 ms, 9 Mbit/s), and the frame work of
// the easy run played by the game's bot in headless Chromium against the desktop's headless frame of the same run.
//
//     RUNFIRE_BINARY=build/src/runfire RUNFIRE_FIRST_START_INPUT=tests/scenes/first_start_input.json \
//         NODE_PATH=tests/browser/node_modules node bench/browser_figures.js [--frames 1800] [--loads 3]
//
// Needs build-web/page (scripts/web.sh --build) and the desktop build's runfire.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const os = require('node:os');
const h = require('../tests/browser/harness');

const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const FRAMES = option('--frames', 1800);
const LOADS = option('--loads', 3);

const median = (values) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
const quantile = (values, q) => { const s = [...values].sort((a, b) => a - b); return s[Math.floor(q * (s.length - 1))]; };
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;

function sizes() {
  console.log('| file | plain | gzip -9 |\n| --- | ---: | ---: |');
  for (const name of ['runfire.wasm', 'runfire.js', 'runfire.data', 'index.html']) {
    const bytes = fs.readFileSync(path.join(h.PAGE_DIR, name));
    console.log(`| ${name} | ${kb(bytes.length)} | ${kb(zlib.gzipSync(bytes, { level: 9 }).length)} |`);
  }
}

// Milliseconds from the navigation's start to the game's first frame, in a fresh profile each time.
async function firstFrame(browser, url, throttled) {
  const phone = await h.openPhone(browser);
  if (throttled) {
    await phone.cdp.send('Network.enable');
    await phone.cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
    await phone.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  await h.loadGame(phone, url, 120000);
  const ms = await phone.page.evaluate(() => Module.runfireFirstFrameAt);
  await phone.context.close();
  return ms;
}

// The bot's easy run in the page: milliseconds of work per frame (RunFrame and drawing, not the browser's own).
async function browserFrames(browser, url, folder) {
  const phone = await h.openPhone(browser);
  await h.seedStore(phone.context, url, folder);
  await h.loadGame(phone, `${url}?scene=4&seed=1&autoplay=1`);
  await phone.page.waitForFunction((n) => Module.runfireFrames >= n, FRAMES + 60, { timeout: 600000, polling: 1000 });
  const work = await phone.page.evaluate((n) => Module.runfireFrameWork.slice(-n), FRAMES);
  const s = await h.state(phone.page);
  await phone.context.close();
  return { work, x: h.xOf(s, 'Player') };
}

// The desktop's headless frame of the same run: the process's CPU time over FRAMES frames less that of one frame.
function desktopFrame(folder) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'runfire-bench-'));
  try {
    const cpu = (frames) => {
      const data = path.join(dir, `data-${frames}`);
      fs.mkdirSync(data);
      for (const [name, encoded] of Object.entries(folder)) {
        fs.mkdirSync(path.dirname(path.join(data, name)), { recursive: true });
        fs.writeFileSync(path.join(data, name), Buffer.from(encoded, 'base64'));
      }
      const dump = path.join(dir, `dump-${frames}.json`);
      execFileSync(process.env.RUNFIRE_BINARY, ['--headless', '--scene', '4', '--seed', '1', '--autoplay', '--frames',
        String(frames), '--data-dir', data, '--dump', dump, '--log', path.join(dir, 'log')]);
      return JSON.parse(fs.readFileSync(dump, 'utf8')).process.cpuSeconds;
    };
    return ((cpu(FRAMES) - cpu(1)) / (FRAMES - 1)) * 1000;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

(async () => {
  sizes();
  const served = await h.servePage();
  const { browser, reason } = await h.startBrowser();
  if (!browser) throw new Error(reason);
  try {
    for (const throttled of [false, true]) {
      const times = [];
      for (let i = 0; i < LOADS; ++i) times.push(await firstFrame(browser, served.url, throttled));
      console.log(`time to first frame, ${throttled ? 'throttled (CPU 4x, 40 ms, 9 Mbit/s)' : 'loopback'}: ` +
        `median ${median(times).toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`);
    }
    const folder = h.tutorialsDoneFolder(0);
    const { work, x } = await browserFrames(browser, served.url, folder);
    console.log(`easy run with the bot in headless Chromium, ${work.length} frames (player at x ${x.toFixed(0)}): ` +
      `mean ${mean(work).toFixed(2)} ms, median ${median(work).toFixed(2)} ms, 95th ${quantile(work, 0.95).toFixed(2)} ms`);
    console.log(`the same run on the desktop, headless (no drawing): ${desktopFrame(folder).toFixed(3)} ms of CPU a frame`);
  } finally {
    await browser.close();
    await served.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
