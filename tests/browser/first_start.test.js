// A player's first start in the browser, by touch alone: from an empty store both tutorials are played with the
// joystick, JUMP and FIRE (several fingers at once) into the main menu, and the next start forwards to the menu.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const JOYSTICK = 'Canvas/Joysticks/Fixed Joystick';
const JUMP = 'Canvas/Joysticks/Jump Joystick';
const FIRE = 'Canvas/Fighting/Shoot Joystick ';
const [STICK, JUMPER, SHOOTER] = [1, 2, 3];  // finger ids

// Holds the joystick fully right (the thumb pushed to its rim), or lets it go.
async function stick(phone, fingers, right) {
  const dump = await h.state(phone.page);
  if (!right) return fingers.lift(STICK);
  const centre = await h.controlAt(phone.page, dump, JOYSTICK);
  const rim = await h.controlAt(phone.page, dump, JOYSTICK, 110, 0);
  await fingers.press(STICK, centre.x, centre.y);
  await h.frames(phone.page, 2);
  await fingers.move(STICK, rim.x, rim.y);
}

// A second finger on a button while the joystick's stays down.
async function hold(phone, fingers, id, path) {
  const at = await h.controlAt(phone.page, await h.state(phone.page), path);
  await fingers.press(id, at.x, at.y);
}

// Runs right until the player reaches `x`.
const reached = (s, x) => { const p = s.objects.find((o) => o.path === 'Player'); return p && p.position[0] >= x; };

test('a first start plays both tutorials to the main menu by touch, and the next start opens the menu', async (t) => {
  const env = await h.setUp(t);
  if (!env) return;
  const { phone, page } = env;
  const fingers = new h.Fingers(phone.cdp);
  await h.loadGame(phone, env.url);
  let s = await h.state(page);
  assert.strictEqual(s.scene.name, 'Tutorial1');
  assert.strictEqual(s.labels['Canvas/HUD/Tutorial/Message'], 'Grab the gun');

  // The first tutorial: run to the gun, jump the gap, shoot the target while the joystick is held.
  await stick(phone, fingers, true);
  await h.untilState(page, reached, 7.0);
  await hold(phone, fingers, JUMPER, JUMP);
  await h.frames(page, 15);
  await fingers.lift(JUMPER);
  await h.untilState(page, reached, 10.5);
  await hold(phone, fingers, SHOOTER, FIRE);
  await h.untilState(page, reached, 13.5);
  await stick(phone, fingers, false);
  s = await h.untilState(page, (d) => (d.prefs.t12 || 0) >= 1);
  await fingers.lift(SHOOTER);
  assert.strictEqual(s.scene.name, 'Tutorial1', 'the target dies in the first tutorial');

  // The second: its messages, then the crate over the gap, then the enemy.
  await h.untilState(page, (d) => d.scene.name === 'Tutorial2');
  await h.untilState(page, (d) => d.labels['Canvas/HUD/Tutorial/Message'] === 'Check the wooden crate');
  await stick(phone, fingers, true);
  await h.untilState(page, reached, 11.4);
  await hold(phone, fingers, JUMPER, JUMP);
  await h.frames(page, 15);
  await fingers.lift(JUMPER);
  await h.untilState(page, reached, 18.4);
  await stick(phone, fingers, false);
  await h.untilState(page, (d) => { const e = d.objects.find((o) => o.path === 'Enemy'); return e && e.active; });
  await hold(phone, fingers, SHOOTER, FIRE);
  s = await h.untilState(page, (d) => (d.prefs.t12 || 0) >= 2);
  await fingers.lift(SHOOTER);
  s = await h.untilState(page, (d) => d.scene.name === 'MainMenus');
  assert.strictEqual(s.log.errors, 0, 'no error logged on the way');
  console.log(`first start: menu after ${s.time.toFixed(1)} s of game time`);

  // Progress is kept: a reload forwards to the menu at once.
  await page.waitForFunction(() => !Module.runfireStore.writing && Module.runfireStore.commits > 0);
  await h.loadGame(phone, env.url);
  s = await h.untilState(page, (d) => d.scene.name === 'MainMenus', null, 10000);
  assert.strictEqual(s.prefs.t12, 2);
});
