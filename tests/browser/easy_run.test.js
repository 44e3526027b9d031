// The easy run in the browser by touch: from the main menu (PLAY, Easy) the player holds the joystick right while
// two other fingers tap FIRE and JUMP, and kills an enemy and crosses a gap, as the game's state shows.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const JOYSTICK = 'Canvas/Joysticks/Fixed Joystick';
const JUMP = 'Canvas/Fighting/Jump Joystick';
const FIRE = 'Canvas/Fighting/Shoot Joystick ';
const [STICK, JUMPER, SHOOTER] = [1, 2, 3];

// In the page: the next gap is near enough to jump now (the run to a jump's top is about 5 units) and not jumped
// yet (`arg.jumpedFor`: the platform beyond it), or the time for the next FIRE tap has come. Platforms ("Start" and the generated "Platform"s) are 12 units wide; `arg.fireAt`
// is a game time.
function jumpOrFire(s, arg) {
  const player = s.objects.find((o) => o.path === 'Player');
  if (!player) return true;
  if (s.time >= arg.fireAt) return true;
  const x = player.position[0];
  const platforms = s.objects.filter((o) => o.path === 'Platform' || o.path === 'Start').map((o) => o.position[0])
    .sort((a, b) => a - b);
  const under = platforms.find((c) => c - 6 <= x && x <= c + 6);
  const next = platforms.find((c) => c - 6 > x);
  if (under === undefined || next === undefined) return false;
  const gap = next - 6 - (under + 6) > 0.05;
  return gap && next !== arg.jumpedFor && next - 6 - (x + 0.5) <= 4.6;
}

// The platform ahead whose gap the player is to jump now, in the page's terms (as jumpOrFire sees it).
function gapAhead(s) {
  const x = s.objects.find((o) => o.path === 'Player').position[0];
  const platforms = s.objects.filter((o) => o.path === 'Platform' || o.path === 'Start').map((o) => o.position[0]);
  return Math.min(...platforms.filter((c) => c - 6 > x));
}

const score = (s) => s.objects.find((o) => o.path === 'Counters').components
  .find((c) => c.type === 'ScoreCounter').fields.score;

test('the easy run by touch: the joystick held, FIRE and JUMP tapped by two other fingers, kills and crosses a gap',
  async (t) => {
    const env = await h.setUp(t, { coins: 0 });
    if (!env) return;
    const { phone, page } = env;
    // A fixed seed: the same platforms every time, the first one higher than the start (a jump is needed).
    await h.loadGame(phone, env.url + '?seed=1');
    await h.untilState(page, (s) => s.scene.name === 'MainMenus');
    await h.frames(page, 10);
    await h.screenshot(page, 'menu');
    await h.tapUntil(phone, 'Canvas/Menu/Play', h.shownAt, 'Canvas/Difficulty/Easy');
    // The tap leaves the menu for the loading scene; the run opens after it.
    await h.tapUntil(phone, 'Canvas/Difficulty/Easy', (d) => d.scene.name !== 'MainMenus');
    let s = await h.untilState(page, (d) => d.scene.name === 'MainGame');
    const startX = h.xOf(s, 'Player');
    const firstPlatformEnd = h.xOf(s, 'Start') + 6;

    const fingers = new h.Fingers(phone.cdp);
    const centre = await h.controlAt(page, s, JOYSTICK);
    const rim = await h.controlAt(page, s, JOYSTICK, 110, 0);
    const jump = await h.controlAt(page, s, JUMP);
    const fire = await h.controlAt(page, s, FIRE);
    await fingers.press(STICK, centre.x, centre.y);
    await h.frames(page, 2);
    await fingers.move(STICK, rim.x, rim.y);

    let jumps = 0;
    let jumpedFor = null;
    let fires = 0;
    let screenshotTaken = false;
    const until = s.time + 60;
    for (;;) {
      s = await h.untilState(page, jumpOrFire, { fireAt: s.time + 0.35, jumpedFor });
      const player = s.objects.find((o) => o.path === 'Player');
      if (process.env.RUNFIRE_BROWSER_VERBOSE) console.log(s.time.toFixed(2), player && player.position, JSON.stringify(s.objects.filter((o) => o.path === 'Platform').map((o) => o.position.slice(0, 2))));
      const over = s.objects.find((o) => o.path === 'Canvas/GameOver');
      assert.ok(player && !(over && over.activeInHierarchy), `the player died at game time ${s.time.toFixed(1)}`);
      if (score(s) >= 1 && jumps >= 1 && player.position[0] > firstPlatformEnd + 3) break;
      assert.ok(s.time < until, 'no kill and crossing within a minute of the run');
      if (!screenshotTaken && score(s) >= 1) {
        await h.screenshot(page, 'run');
        screenshotTaken = true;
      }
      if (jumpOrFire(s, { fireAt: Infinity, jumpedFor })) {
        ++jumps;
        jumpedFor = gapAhead(s);
        await fingers.press(JUMPER, jump.x, jump.y);
        await h.frames(page, 10);
        await fingers.lift(JUMPER);
        await h.frames(page, 30);
      } else {
        ++fires;
        await fingers.press(SHOOTER, fire.x, fire.y);
        await h.frames(page, 3);
        await fingers.lift(SHOOTER);
      }
    }
    if (!screenshotTaken) await h.screenshot(page, 'run');
    console.log(`easy run: score ${score(s)}, x ${startX.toFixed(1)} -> ${h.xOf(s, 'Player').toFixed(1)} ` +
      `(first gap at ${firstPlatformEnd}), ${jumps} jumps, ${fires} shots, game time ${s.time.toFixed(1)} s`);
    await fingers.lift(STICK);
    assert.strictEqual(s.log.errors, 0);
  });
