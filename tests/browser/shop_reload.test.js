// Progress kept in the browser: a purchase in the shop survives a reload and a closed tab, and a reload at any
// moment of a purchase leaves the store whole, with either the old state or the new one, never half of it.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const COINS = 100;
const KNIFE_PRICE = 45;

// What the store holds about the purchase, read from the game: the balance and whether the knife is owned.
function purchaseState(s) {
  const owned = Object.keys(s.prefs).filter((k) => /^c[2-4]$/.test(k) && s.prefs[k] > 0);
  return { coin: s.prefs.coin, owned: owned.length > 0 ? owned.join(',') : 'none', errors: s.log.errors };
}

// Opens a fresh phone (its own empty browser storage) with the seeded folder, at the shop.
async function atTheShop(browser, url, folder) {
  const phone = await h.openPhone(browser);
  await h.seedStore(phone.context, url, folder);
  await h.loadGame(phone, url);
  await h.untilState(phone.page, (s) => s.scene.name === 'MainMenus');
  await h.frames(phone.page, 5);
  await h.tapUntil(phone, 'Canvas/Menu/Shop', h.shownAt, 'Canvas/Shop/KnifeBuy');
  return phone;
}

// Reloads the page and reads what the game finds in the store.
async function afterReload(phone, url) {
  await h.loadGame(phone, url);
  const s = await h.untilState(phone.page, (d) => d.scene.name === 'MainMenus');
  const files = await phone.page.evaluate(() => Module.FS.readdir('/data'));
  return { ...purchaseState(s), files };
}

const OLD = { coin: COINS, owned: 'none' };

test('a purchase survives a reload and a closed tab', async (t) => {
  const env = await h.setUp(t);
  if (!env) return;
  const folder = h.tutorialsDoneFolder(COINS);
  const phone = await atTheShop(env.browser, env.url, folder);
  await h.screenshot(phone.page, 'shop');
  const before = purchaseState(await h.state(phone.page));
  assert.deepStrictEqual({ coin: before.coin, owned: before.owned }, OLD);
  const bought = purchaseState(await h.tapUntil(phone, 'Canvas/Shop/KnifeBuy', (s) => s.prefs.coin !== 100));
  assert.strictEqual(bought.coin, COINS - KNIFE_PRICE);
  assert.notStrictEqual(bought.owned, 'none');
  await phone.page.waitForFunction(() => Module.runfireStore.commits > 0 && !Module.runfireStore.writing);

  const reloaded = await afterReload(phone, env.url);
  assert.deepStrictEqual({ coin: reloaded.coin, owned: reloaded.owned, errors: reloaded.errors },
    { coin: bought.coin, owned: bought.owned, errors: 0 });

  // The tab closed, the game opened again in a new one of the same browser profile.
  await phone.page.close();
  const page = await phone.context.newPage();
  await page.goto(env.url);
  await page.waitForFunction(() => window.Module && Module.runfireFrames > 0, null, { timeout: 60000 });
  const again = purchaseState(await h.untilState(page, (s) => s.scene.name === 'MainMenus'));
  assert.deepStrictEqual({ coin: again.coin, owned: again.owned }, { coin: bought.coin, owned: bought.owned });
});

// The moments of a purchase at which the page reloads, and what the store may hold afterwards.
const MOMENTS = [
  {
    name: 'the tap released and the page reloaded at once (the purchase frame may not have run)',
    expect: 'either',
    async act(page) { await page.evaluate(() => location.reload()); },
  },
  {
    name: 'the purchase made in a frame, the store not yet written',
    expect: 'old',
    hold: true,
    async act(page) {
      await page.waitForFunction(() => Module.runfireStore.held);
      await page.evaluate(() => location.reload());
    },
  },
  {
    name: "the store's transaction started, the page reloaded in the same task",
    expect: 'either',
    hold: true,
    async act(page) {
      await page.evaluate(() => {
        Module.runfireStore.held = false;
        if (!Module.runfireStore.sync()) throw new Error('the store had nothing to write');
        location.reload();
      });
    },
  },
  {
    name: "the store's transaction committed",
    expect: 'new',
    async act(page) {
      await page.waitForFunction(() => Module.runfireStore.commits > 0 && !Module.runfireStore.writing);
      await page.evaluate(() => location.reload());
    },
  },
];

test('a reload during a purchase leaves the store whole: the old state or the new one', async (t) => {
  const env = await h.setUp(t);
  if (!env) return;
  const folder = h.tutorialsDoneFolder(COINS);
  const NEW = { coin: COINS - KNIFE_PRICE };
  for (const moment of MOMENTS) {
    await t.test(moment.name, async () => {
      const phone = await atTheShop(env.browser, env.url, folder);
      // The store idle (what opening the shop wrote is stored) before the purchase.
      await phone.page.waitForFunction(() => !Module.runfireStore.writing);
      const commits = await phone.page.evaluate(() => Module.runfireStore.commits);
      if (moment.hold) await phone.page.evaluate(() => { Module.runfireStore.held = true; });
      if (moment.expect === 'either' && !moment.hold) {
        // One tap, and the reload at once: whether its frame ran is the point.
        const at = await h.controlAt(phone.page, await h.state(phone.page), 'Canvas/Shop/KnifeBuy');
        const fingers = new h.Fingers(phone.cdp);
        await fingers.press(9, at.x, at.y);
        await h.frames(phone.page, 3);
        await fingers.lift(9);
      } else {
        await h.tapUntil(phone, 'Canvas/Shop/KnifeBuy', (s) => s.prefs.coin !== 100);
        // Held back: the purchase is in the page's memory only.
        if (moment.hold) assert.strictEqual(await phone.page.evaluate(() => Module.runfireStore.commits), commits);
      }
      const navigation = phone.page.waitForEvent('load');
      await moment.act(phone.page);
      await navigation;
      const found = await afterReload(phone, env.url);
      const isOld = found.coin === OLD.coin && found.owned === 'none';
      const isNew = found.coin === NEW.coin && found.owned !== 'none';
      assert.ok(isOld || isNew, `a half purchase in the store: ${JSON.stringify(found)}`);
      if (moment.expect === 'old') assert.ok(isOld, `expected the old state, found ${JSON.stringify(found)}`);
      if (moment.expect === 'new') assert.ok(isNew, `expected the new state, found ${JSON.stringify(found)}`);
      assert.strictEqual(found.errors, 0, 'the store opened without an error');
      assert.ok(!found.files.some((f) => f.includes('broken')), `a store set aside as broken: ${found.files}`);
      console.log(`reload moment "${moment.name}": ${isNew ? 'new' : 'old'} state ${JSON.stringify(found)}`);
      await phone.context.close();
    });
  }
});
