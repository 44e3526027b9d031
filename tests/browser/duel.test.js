// A duel between a phone's browser and a desktop game: Debian's Chromium (a phone emulated, played by touch) and a
// headless desktop `runfire --realtime` (played by its input script) meet in one lobby of a real runfire-rooms that
// serves ENet and, for the page, WebSocket over TLS (a certificate made here, Chromium told to trust its key). The
// page's socket runs through a relay of the test's own; the match: the desktop kills the browser's body, the relay
// cuts the browser's connection ("Reconnecting…"), the browser kills the desktop's body after it, and both
// scoreboards show one kill each.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const crypto = require('node:crypto');
const dgram = require('node:dgram');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const ROOMS_BINARY = process.env.RUNFIRE_ROOMS_BINARY;
const FPS = 60;
// The desktop's script, in its frames: it creates "duel" 3.5 s in and starts the match at kStart (the browser has
// joined by then); its body walks to the left wall and turns right, and fires along the floor for five seconds.
const CREATE = 210;
const START = 900;
const WALK = START + 90;
const FIRE_FROM = START + 600;
const FIRE_TO = START + 900;
// The time is up 100 s after the start; the scoreboard stands from about 105 s on.
const SCOREBOARD = START + 6420;
const LAST = SCOREBOARD + 120;

const JOYSTICK = 'Canvas/Play/Fixed Joystick';
const FIRE = 'Canvas/Play/Shoot Joystick ';
const [STICK, SHOOTER] = [1, 3];

// A free port of `kind` ('tcp' or 'udp') on 127.0.0.1.
function freePort(kind) {
  return new Promise((resolve, reject) => {
    if (kind === 'udp') {
      const socket = dgram.createSocket('udp4');
      socket.on('error', reject);
      socket.bind(0, '127.0.0.1', () => { const { port } = socket.address(); socket.close(() => resolve(port)); });
      return;
    }
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => { const { port } = server.address(); server.close(() => resolve(port)); });
  });
}

// A certificate for 127.0.0.1 made with the openssl CLI, and the base64 SHA-256 of its public key (SPKI), which
// Chromium's --ignore-certificate-errors-spki-list takes.
function makeCertificate(dir) {
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', key, '-out', cert, '-days', '2', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
  { stdio: 'pipe' });
  const spki = crypto.createPublicKey(fs.readFileSync(cert)).export({ type: 'spki', format: 'der' });
  return { key, cert, spki: crypto.createHash('sha256').update(spki).digest('base64') };
}

// A TCP relay from a port of its own to `target`: cut() resets every connection through it and refuses new ones
// for `ms`, as a lost network would; firstBytes() are the first byte each connection sent (0x16: a TLS handshake);
// closes with close().
async function startRelay(target) {
  const pairs = new Set();
  const firstBytes = [];
  let refuseUntil = 0;
  const server = net.createServer((inbound) => {
    if (Date.now() < refuseUntil) { inbound.resetAndDestroy(); return; }
    const outbound = net.connect(target, '127.0.0.1');
    const pair = { inbound, outbound };
    pairs.add(pair);
    const end = () => { pairs.delete(pair); inbound.destroy(); outbound.destroy(); };
    inbound.once('data', (chunk) => firstBytes.push(chunk[0]));
    inbound.on('error', end).on('close', end);
    outbound.on('error', end).on('close', end);
    inbound.pipe(outbound);
    outbound.pipe(inbound);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    connections: () => pairs.size,
    firstBytes: () => [...firstBytes],
    cut(ms) {
      refuseUntil = Date.now() + ms;
      for (const { inbound, outbound } of [...pairs]) { inbound.resetAndDestroy(); outbound.resetAndDestroy(); }
    },
    close: () => new Promise((resolve) => {
      for (const { inbound, outbound } of pairs) { inbound.destroy(); outbound.destroy(); }
      server.close(resolve);
    }),
  };
}

// Starts a process whose output goes to `log`; resolves once `ready(logText)` holds (or rejects when it ends first).
function startProcess(command, args, { env = process.env, log, ready = () => true, timeout = 20000 }) {
  const out = fs.openSync(log, 'w');
  const child = spawn(command, args, { env, stdio: ['ignore', out, out] });
  fs.closeSync(out);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    const until = Date.now() + timeout;
    let ended = null;
    exited.then((e) => { ended = e; });
    const check = () => {
      const text = fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '';
      if (ended) return reject(new Error(`${command} ended (${JSON.stringify(ended)}): ${text.slice(-2000)}`));
      if (ready(text)) return resolve({ child, exited });
      if (Date.now() > until) return reject(new Error(`${command} not ready in time: ${text.slice(-2000)}`));
      setTimeout(check, 50);
    };
    check();
  });
}

// Resolves once `file` exists (a dump the desktop writes at a frame), or rejects after `timeout` ms.
async function untilFile(file, timeout) {
  const until = Date.now() + timeout;
  while (!fs.existsSync(file)) {
    if (Date.now() > until) throw new Error(`${file} not written in time`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // Written whole: the dump is renamed into place or closed before the next frame.
  await new Promise((resolve) => setTimeout(resolve, 200));
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// The scoreboard's rows of a state dump: rank -> [name, score], as its labels show them.
function scoreboardRows(dump) {
  const rows = {};
  for (const [p, text] of Object.entries(dump.labels)) {
    if (!p.endsWith('/Rank')) continue;
    const row = p.slice(0, -'/Rank'.length);
    rows[text] = [dump.labels[row + '/Name'], dump.labels[row + '/Score']];
  }
  return rows;
}

const shown = (dump, p) => dump.objects.some((o) => o.path === p && o.activeInHierarchy);

test('a duel by touch in the browser over wss against a desktop game: a kill each way, a cut socket reconnects',
  async (t) => {
    if (!ROOMS_BINARY) throw new Error('RUNFIRE_ROOMS_BINARY must name runfire-rooms');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'runfire-browser-duel-'));
    const certificate = makeCertificate(dir);
    // The page over https, as players get it: it may open secure sockets only.
    const served = await h.servePage(h.PAGE_DIR, { key: fs.readFileSync(certificate.key),
      cert: fs.readFileSync(certificate.cert) });
    const pageOrigin = new URL(served.url).origin;
    t.after(() => served.close());

    // The room server with both transports, the page's origin allowed; the page reaches it through the relay.
    const [udp, tcp] = [await freePort('udp'), await freePort('tcp')];
    const rooms = await startProcess(ROOMS_BINARY, ['--bind', '127.0.0.1', '--port', String(udp),
      '--key-file', path.join(dir, 'server.key'), '--websocket', `127.0.0.1:${tcp}`,
      '--websocket-cert', certificate.cert, '--websocket-key', certificate.key, '--websocket-origin', pageOrigin],
    { log: path.join(dir, 'rooms.log'), ready: (text) => /listening on UDP port/.test(text) });
    t.after(() => rooms.child.kill('SIGTERM'));
    const relay = await startRelay(tcp);
    t.after(() => relay.close());

    // Chromium trusts the test's certificate by its key, as a browser trusts a certificate authority's.
    const { browser, reason } = await h.startBrowser([`--ignore-certificate-errors-spki-list=${certificate.spki}`]);
    if (!browser) throw new Error(reason);
    t.after(() => browser.close());
    const phone = await h.openPhone(browser);
    const { page } = phone;
    // Both players finished the tutorials and hold the pistol; Ben's name is stored.
    const folder = h.tutorialsDoneFolder(0, { t12: 2, weapon: 1, c1: 1, userName: 'Ben' });
    await h.seedStore(phone.context, served.url, folder);

    // The browser: Modes -> Multiplayer by touch, the lobby connected over wss through the relay.
    await h.loadGame(phone, `${served.url}?rooms=wss://127.0.0.1:${relay.port}/`);
    await h.untilState(page, (s) => s.scene.name === 'MainMenus');
    await h.tapUntil(phone, 'Canvas/Menu/Modes', h.shownAt, 'Canvas/Modes/Multiplayer');
    await h.tapUntil(phone, 'Canvas/Modes/Multiplayer', (d) => d.scene.name !== 'MainMenus');
    let s = await h.untilState(page, (d) => d.services.rooms.state === 'connected', null, 20000);
    assert.strictEqual(s.services.rooms.server, `wss://127.0.0.1:${relay.port}/`);
    assert.strictEqual(relay.connections(), 1, 'the page connected through the relay');

    // The desktop: its first start's folder, the same choices, Ann's script.
    const ann = path.join(dir, 'ann');
    for (const [name, bytes] of Object.entries(folder)) {
      fs.mkdirSync(path.dirname(path.join(ann, 'data', name)), { recursive: true });
      fs.writeFileSync(path.join(ann, 'data', name), Buffer.from(bytes, 'base64'));
    }
    execFileSync('python3', ['-c', `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("DELETE FROM prefs WHERE key = 'userName'")
db.commit()`, path.join(ann, 'data', 'prefs.sqlite3')]);
    const script = [
      { frame: 200, type: 'Canvas/Title/PlayerName', text: 'Ann' },
      { frame: 205, type: 'Canvas/Title/RoomName', text: 'duel' },
      { frame: CREATE, click: 'Canvas/Title/Create' },
      { frame: START - 60, click: 'Canvas/Room/Map2' },
      { frame: START, click: 'Canvas/Room/Start' },
      { frame: WALK, joystick: 'Fixed Joystick', x: -1.0 },
      { frame: WALK + 240, joystick: 'Fixed Joystick', x: 1.0 },
      { frame: WALK + 246, joystick: 'Fixed Joystick', x: 0.0 },
      { frame: FIRE_FROM, press: 'Shoot Joystick ' },
      { frame: FIRE_TO, release: 'Shoot Joystick ' },
    ];
    fs.writeFileSync(path.join(ann, 'input.json'), JSON.stringify(script));
    const dumpAt = (frame) => path.join(ann, `at-${frame}.json`);
    const desktop = await startProcess(process.env.RUNFIRE_BINARY, ['--headless', '--realtime', '--scene', '7',
      '--seed', '1', '--frames', String(LAST), '--data-dir', path.join(ann, 'data'), '--log', path.join(ann, 'run.log'),
      '--input', path.join(ann, 'input.json'), '--dump', path.join(ann, 'end.json'),
      '--dump-at', `${START - 10}:${dumpAt(START - 10)}`, '--dump-at', `${SCOREBOARD}:${dumpAt(SCOREBOARD)}`],
    { env: { ...process.env, RUNFIRE_ROOMS: `127.0.0.1:${udp}` }, log: path.join(ann, 'err.txt') });
    t.after(() => desktop.child.kill('SIGKILL'));

    // The browser joins Ann's room from its list by touch, before she starts.
    await h.untilState(page, (d) => d.objects.some((o) => o.path === 'Canvas/Title/Rooms/duel' && o.activeInHierarchy),
      null, 20000);
    await h.tapUntil(phone, 'Canvas/Title/Rooms/duel', (d) => d.services.rooms.state === 'in room');
    const beforeStart = await untilFile(dumpAt(START - 10), 40000);
    assert.strictEqual(beforeStart.labels['Canvas/Room/Members/Ben/Label'], 'Ben', 'Ann sees Ben in her room');

    // The match: Ben's body walks to the right wall while Ann's walks to the left one.
    s = await h.untilState(page, (d, p) => d.scene.name === 'Multiplayer' && d.objects.some((o) => o.path === p &&
      o.activeInHierarchy), JOYSTICK, 30000);
    const atStart = { time: Date.now(), rooms: s.services.rooms };
    const fingers = new h.Fingers(phone.cdp);
    const stick = await h.controlAt(page, s, JOYSTICK);
    const right = await h.controlAt(page, s, JOYSTICK, 110, 0);
    const left = await h.controlAt(page, s, JOYSTICK, -110, 0);
    const fire = await h.controlAt(page, s, FIRE);
    await fingers.press(STICK, stick.x, stick.y);
    await fingers.move(STICK, right.x, right.y);
    await page.waitForTimeout(4000);
    await fingers.lift(STICK);
    await h.screenshot(page, 'duel-match');

    // Ann fires along the floor: Ben's body dies on the browser's screen, and comes back.
    s = await h.untilState(page, h.shownAt, 'Canvas/Respawn', (FIRE_TO - WALK) / FPS * 1000 + 20000);
    await h.screenshot(page, 'duel-died');
    await h.untilState(page, (d, p) => !d.objects.some((o) => o.path === p && o.activeInHierarchy), 'Canvas/Respawn',
      15000);

    // The cut: the relay resets the page's connection and refuses it for three seconds; the room client shows
    // "Reconnecting…" and rejoins through the relay once it lets it.
    relay.cut(3000);
    s = await h.untilState(page, h.shownAt, 'Canvas/Reconnecting', 10000);
    assert.strictEqual(s.labels['Canvas/Reconnecting/Text'] ?? 'Reconnecting\u2026', 'Reconnecting\u2026');
    assert.strictEqual(s.services.rooms.reconnecting, true);
    await h.screenshot(page, 'duel-reconnecting');
    s = await h.untilState(page, (d) => !d.objects.some((o) => o.path === 'Canvas/Reconnecting' && o.activeInHierarchy) &&
      !d.services.rooms.reconnecting && d.services.rooms.state === 'in room', null, 20000);
    assert.strictEqual(relay.connections(), 1, 'back through the relay');
    const firstBytes = relay.firstBytes();
    assert.ok(firstBytes.length >= 2 && firstBytes.every((b) => b === 0x16),
      `every connection through the relay began with a TLS handshake: ${firstBytes}`);

    // The match goes on: Ben walks to the right wall again, turns left and fires until Ann's body has died.
    await fingers.press(STICK, stick.x, stick.y);
    await fingers.move(STICK, right.x, right.y);
    await page.waitForTimeout(4000);
    await fingers.move(STICK, left.x, left.y);
    await h.frames(page, 4);
    await fingers.lift(STICK);
    await fingers.press(SHOOTER, fire.x, fire.y);
    s = await h.untilState(page, (d) => d.statics['PlayerHealthMulti.scoreIntPlayer1'] >= 1, null, 20000);
    await fingers.lift(SHOOTER);
    await h.screenshot(page, 'duel-kill');

    // The scoreboard on both: Ann (actor 1) and Ben with one kill each.
    const annEnd = await untilFile(dumpAt(SCOREBOARD), (SCOREBOARD - START) / FPS * 1000 + 60000);
    // What each side's transport carried in the match (WebSocket frames with their headers, without TLS and TCP;
    // ENet datagrams with their headers, without UDP and IP), in bytes per second.
    const atEnd = await h.state(page);
    const seconds = (Date.now() - atStart.time) / 1000;
    const rate = (end, start, key) => Math.round((end[key] - start[key]) / seconds);
    const annRooms = [beforeStart.services.rooms, annEnd.services.rooms];
    const annSeconds = (SCOREBOARD - START + 10) / FPS;
    console.log(`traffic in the match: browser over wss sent ${rate(atEnd.services.rooms, atStart.rooms, 'bytesSent')} ` +
      `B/s, received ${rate(atEnd.services.rooms, atStart.rooms, 'bytesReceived')} B/s; desktop over ENet sent ` +
      `${Math.round((annRooms[1].bytesSent - annRooms[0].bytesSent) / annSeconds)} B/s, received ` +
      `${Math.round((annRooms[1].bytesReceived - annRooms[0].bytesReceived) / annSeconds)} B/s`);
    s = await h.untilState(page, h.shownAt, 'Canvas/ScoreBoard', 30000);
    await h.frames(page, 10);
    s = await h.state(page);
    await h.screenshot(page, 'duel-scoreboard');
    const expected = { 0: ['Ann', '1'], 1: ['Ben', '1'] };
    assert.ok(shown(annEnd, 'Canvas/ScoreBoard'), 'the desktop shows its scoreboard');
    assert.deepStrictEqual(scoreboardRows(annEnd), expected, 'the desktop scoreboard');
    assert.deepStrictEqual(scoreboardRows(s), expected, 'the browser scoreboard');
    // Leaving: the scoreboard's Main menu keeps the connection; the lobby's Back says goodbye (close code 1000), which
    // the server tells from the cut's dropped link.
    await h.tapUntil(phone, 'Canvas/ScoreBoard/Leave', (d) => d.scene.name === 'MainMenus', null, { timeout: 30000 });
    await h.tapUntil(phone, 'Canvas/Menu/Modes', h.shownAt, 'Canvas/Modes/Multiplayer');
    await h.tapUntil(phone, 'Canvas/Modes/Multiplayer',
      (d) => d.scene.name === 'Lobby' && d.services.rooms.state === 'connected');
    await h.tapUntil(phone, 'Canvas/Title/Back', (d) => d.services.rooms.state === 'disconnected');
    const roomsLog = await (async () => {
      for (let i = 0; i < 50; ++i) {
        const text = fs.readFileSync(path.join(dir, 'rooms.log'), 'utf8');
        const bens = [...text.matchAll(/peer (\d+) connected from \S+ over WebSocket as "Ben"/g)].map((m) => m[1]);
        if (bens.length >= 2 && text.includes(`peer ${bens[bens.length - 1]} disconnected`)) return { text, bens };
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      return { text: fs.readFileSync(path.join(dir, 'rooms.log'), 'utf8'), bens: [] };
    })();
    const ending = (peer) => (roomsLog.text.match(new RegExp(`peer ${peer} disconnected[^\n]*`)) || ['(none)'])[0];
    assert.ok(roomsLog.bens.length >= 2, `Ben connected over WebSocket, then again after the cut:\n${roomsLog.text}`);
    assert.strictEqual(ending(roomsLog.bens[0]), `peer ${roomsLog.bens[0]} disconnected (the link dropped)`);
    assert.strictEqual(ending(roomsLog.bens[roomsLog.bens.length - 1]),
      `peer ${roomsLog.bens[roomsLog.bens.length - 1]} disconnected`, 'the goodbye is no dropped link');
    assert.strictEqual(annEnd.log.errors, 0, `the desktop logged no error (see ${path.join(ann, 'run.log')})`);
    assert.strictEqual(s.log.errors, 0, 'the browser logged no error');
    assert.deepStrictEqual(phone.errors, [], 'no error on the page');
    fs.rmSync(dir, { recursive: true, force: true });
  });
