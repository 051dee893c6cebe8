// The page on any device: the on-screen keypad of a touch screen, the keys
// kept with the game, the picture at large zoom, and the screen as text.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';
import * as s from '../server/serving.mjs';

const date = '2024-03-05';
const shots = path.join(h.site, '..', 'shots');  // screenshots to look at
let server;
before(async () => {
  server = await h.serve();
  fs.mkdirSync(shots, { recursive: true });
});
after(() => server.stop());

// A page of the site on a touch screen of w x h.
async function touchpage(b, query, w, ht) {
  const page = await b.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width: w, height: ht, isMobile: true, hasTouch: true });
  await page.goto(server.url + query);
  await h.idle(page);
  return page;
}

// The keypad's button of that accessible name.
async function button(page, name) {
  const found = await page.$$(`::-p-aria([name="${name}"][role="button"])`);
  const inpad = [];
  for (const b of found) if (await b.evaluate((e) => !!e.closest('#keypad'))) inpad.push(b);
  assert.equal(inpad.length, 1, `one button named "${name}"`);
  return inpad[0];
}

// Plays a key script of the replay's language by taps on the keypad.
async function taps(page, script) {
  for (const token of script.match(/"[^"]*"|\S+/g) || []) {
    if (token.startsWith('wait:')) continue;
    for (const name of token.startsWith('"') ? [...token.slice(1, -1)] : [token]) {
      await (await button(page, name)).tap();
      await h.idle(page);
    }
  }
}

const rect = (page, sel) => page.$eval(sel, (e) => {
  const r = e.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
});
const viewport = (page) => page.evaluate(() => ({ w: innerWidth, h: innerHeight,
                                                   scrollh: document.scrollingElement.scrollHeight,
                                                   scrollw: document.scrollingElement.scrollWidth }));

// A page on a phone: no wider than it, its tables (`sel`) inside it, each
// scrolling inside itself, one at least wider than the phone.
async function fitsphone(page, sel) {
  const vp = await viewport(page);
  assert.ok(vp.scrollw <= vp.w && vp.w === 390, `the page is ${vp.scrollw} wide in ${vp.w}`);
  const tables = await page.$$eval(sel, (ts) => ts.map((t) => ({
    inside: t.getBoundingClientRect().right <= innerWidth, scrolls: getComputedStyle(t).overflowX === 'auto',
    wider: t.scrollWidth > t.clientWidth })));
  assert.ok(tables.length && tables.every((t) => t.inside && t.scrolls), JSON.stringify(tables));
  assert.ok(tables.some((t) => t.wider), 'a table wider than the phone, to scroll');
}

// The screenshot a native replay of `script` takes at its end (its PNG's
// file), the game started as ?seed=7&date=... starts it.
function nativeshot(script, files = {}, args = []) {
  const r = h.nativereplay(script + ' shot:end Esc Esc', ['--seed', '7', '--date', date, ...args], files);
  return path.join(r.dir, 'end.png');
}
const nativescreen = (script, files = {}, args = []) => h.pngindexes(nativeshot(script, files, args));

describe('touch', () => {
  test('on a phone the keypad is under the full-width picture, and an easy game is played by its buttons', () =>
    h.inbrowser(async (b) => {
      const page = await touchpage(b, `?seed=7&date=${date}`, 390, 844);
      await page.screenshot({ path: path.join(shots, 'phone-menu.png') });
      const vp = await viewport(page), pic = await rect(page, '#screen'), pad = await rect(page, '#keypad');
      assert.ok(pic.width >= 0.95 * vp.w, `the picture is ${pic.width} of ${vp.w} wide`);
      assert.ok(pad.top >= pic.bottom && pad.bottom <= vp.h && pad.left >= 0 && pad.right <= vp.w,
                `the keypad ${JSON.stringify(pad)} under the picture and on the screen`);
      assert.ok(vp.scrollh <= vp.h && vp.scrollw <= vp.w, 'nothing to scroll');

      // The game is chosen by a tap on its menu line, then played by the
      // keypad's buttons.
      const line = await page.evaluate(() => zindrakoscreen.menu().find((m) => m.key === '1').y);
      await page.touchscreen.tap(pic.left + pic.width / 3, pic.top + ((line + 5) / 200) * pic.height);
      await h.idle(page);
      assert.ok((await h.shown(page)).equals(nativescreen('"1"')), 'the tap chose the easy game');
      await taps(page, h.plan(7, date, 1).toprompt.replace(/^"1"/, ''));

      // The name in a text field of the page, the device's keyboard's.
      assert.equal(await page.$eval('#name', (e) => e.checkVisibility() && document.activeElement === e), true);
      await page.screenshot({ path: path.join(shots, 'phone-prompt.png') });
      // Œ is the game's OE: a Backspace takes both away.
      await page.type('#name', 'ŒTapŒy');
      await page.keyboard.press('Backspace');
      await (await button(page, 'Backspace')).tap();
      await page.keyboard.press('Home');
      await page.keyboard.press('Delete');
      assert.deepEqual(await page.$eval('#name', (e) => [e.value, document.activeElement === e]), ['Tap', true],
                       'the keypad leaves the device\'s keyboard open');
      await (await button(page, 'Enter')).tap();
      await h.idle(page);
      assert.equal(await page.$eval('#name', (e) => e.checkVisibility()), false, 'the field goes with the prompt');

      // The points are the browser's clock's: the entry is compared in the
      // viewer, as the native viewer shows the score file the page keeps.
      const hsc = await h.stored(page, 'QUORVEL.HSC');
      assert.deepEqual(h.entries(hsc, 0).map((e) => e.name), ['Tap']);
      assert.ok((await h.shown(page)).equals(nativescreen('"8"', { 'QUORVEL.HSC': hsc })), 'the entry in the viewer');
      await taps(page, 'Right Down');
      await page.screenshot({ path: path.join(shots, 'phone-viewer.png') });
      assert.ok((await h.shown(page)).equals(nativescreen('"8" Right Down', { 'QUORVEL.HSC': hsc })), 'the viewer\'s keys');
      assert.deepEqual(page.errors, []);
    }));

  test('smaller phones: the picture full width, the keypad of five rows under it, nothing to scroll', () =>
    h.inbrowser(async (b) => {
      for (const [w, ht] of [[320, 568], [360, 640]]) {
        const page = await touchpage(b, `?seed=7&date=${date}`, w, ht);
        await taps(page, '"6"');
        const vp = await viewport(page), pic = await rect(page, '#screen');
        const keys = await page.$$eval('#keys button', (bs) => bs.map((e) => e.getBoundingClientRect().bottom));
        assert.ok(pic.width >= 0.95 * vp.w, `${w}x${ht}: the picture is ${pic.width} wide`);
        assert.ok(keys.length >= 19 && Math.max(...keys) <= (await rect(page, 'nav')).top, `${w}x${ht}: the keys ${keys}`);
        assert.ok(vp.scrollh <= vp.h && vp.scrollw <= vp.w, `${w}x${ht}: nothing to scroll`);
        await page.close();
      }
    }));

  test('served to a class, the keypad waits until the pupil has signed in', async () => {
    const data = s.scratch();
    const served = await s.start(data, h.site);
    try {
      await h.inbrowser(async (b) => {
        const page = await b.newPage();
        await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
        await page.goto(served.url);
        await page.waitForSelector('#signin input');
        await page.screenshot({ path: path.join(shots, 'phone-signin.png') });
        assert.equal(await page.$eval('#keypad', (e) => e.hidden), true, 'no keypad over the sign-in');
        await page.type('#signin input', 'Ann');
        await page.keyboard.press('Enter');
        await h.idle(page);
        assert.equal(await page.$eval('#keypad', (e) => e.hidden), false, 'the keypad with the game');
      });
    } finally {
      await served.stop();
    }
  });

  test('on a tablet in landscape the keypad stands beside the picture', () =>
    h.inbrowser(async (b) => {
      for (const [w, ht] of [[1366, 768], [1024, 768]]) {
        const page = await touchpage(b, `?seed=7&date=${date}`, w, ht);
        await taps(page, '"1" "5"');
        await page.screenshot({ path: path.join(shots, `tablet-${w}x${ht}.png`) });
        assert.ok(!(await page.$('#keypad button[data-key="F"]')), 'no hexadecimal digits for a decimal answer');
        const vp = await viewport(page), pic = await rect(page, '#screen'), pad = await rect(page, '#keypad');
        assert.ok(pad.left >= pic.right && pad.right <= vp.w && pad.bottom <= vp.h, `${w}x${ht}: beside, on screen`);
        assert.ok(pic.width >= 0.95 * pad.left || pic.height >= 0.9 * vp.h,
                  `${w}x${ht}: the picture ${pic.width}x${pic.height} takes the room beside the keypad`);
        assert.ok((await h.shown(page)).equals(nativescreen('"1" "5"')), `${w}x${ht}: the keys reach the game`);
        // A keyboard attached: its keys go on to the game, the keypad goes.
        await h.keys(page, '"2"');
        assert.equal(await page.$eval('#keypad', (e) => e.hidden), true);
        assert.ok((await h.shown(page)).equals(nativescreen('"1" "52"')), `${w}x${ht}: a key after the taps`);
        await page.close();
      }
    }));

  test('the hexadecimal game has A to F on its keypad', () =>
    h.inbrowser(async (b) => {
      const page = await touchpage(b, `?seed=7&date=${date}`, 1024, 768);
      await taps(page, '"6" "ABCDEF" Backspace "0"');
      assert.ok((await h.shown(page)).equals(nativescreen('"6" "ABCDE0"')));
      assert.ok(!(await page.$('#keypad button[data-key="."]')), 'no point in a hexadecimal answer');
    }));

  test('a keyboard and a mouse see no keypad; ?keypad shows it there too', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, '?seed=7');
      assert.equal(await page.$eval('#keypad', (e) => e.hidden), true);
      const wide = await rect(page, '#frame');
      const forced = await h.open(b, server.url, `?keypad&seed=7&date=${date}`);
      assert.equal(await forced.$eval('#keypad', (e) => e.hidden), false);
      assert.ok((await rect(forced, '#frame')).width < wide.width, 'the picture makes room for it');
      await (await button(forced, '1')).click();
      await h.idle(forced);
      await forced.keyboard.type('4');  // a keyboard does not take away what ?keypad asked for
      await h.idle(forced);
      assert.equal(await forced.$eval('#keypad', (e) => e.hidden), false);
      assert.ok((await h.shown(forced)).equals(nativescreen('"1" "4"')));
    }));
});

describe('the keys stay with the game', () => {
  test('digits typed after a click on "Download scores" mid-problem go to the answer', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, '"1" "1"');
      await page.click('#dlscores');
      await h.keys(page, '"3"');
      assert.ok((await h.shown(page)).equals(nativescreen('"1" "13"')), 'a digit');
      await page.click('#dljournal');
      await h.keys(page, 'Backspace');
      assert.ok((await h.shown(page)).equals(nativescreen('"1" "1"')), 'Backspace');
    }));
});

describe('large print', () => {
  test('at 200% and 400% zoom the picture is no smaller than at 100%', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, '?seed=7');
      const sizes = [];
      for (const zoom of [1, 2, 4]) {
        // A zoomed page: the window's device pixels, fewer and larger CSS pixels.
        await page.setViewport({ width: Math.floor(1366 / zoom), height: Math.floor(768 / zoom), deviceScaleFactor: zoom });
        await new Promise((r) => setTimeout(r, 200));
        sizes.push((await rect(page, '#screen')).height * zoom);
        if (zoom === 2) await page.screenshot({ path: path.join(shots, 'zoom200-1366x768.png') });
      }
      assert.ok(sizes[1] >= sizes[0] && sizes[2] >= sizes[0], `picture heights ${sizes}`);
      assert.ok(await page.$eval('#dlscores', (e) => e.getBoundingClientRect().width > 0), 'the buttons are still there');
    }));

  test('the Progress page fits a phone: its tables scroll inside themselves', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, h.plan(7, date, 1).script.replace(/ Esc$/, ''));
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      await page.goto(server.url + 'progress.html');
      await page.waitForFunction(() => !document.getElementById('chart').hidden, { polling: 50 });
      await page.screenshot({ path: path.join(shots, 'phone-progress.png') });
      await fitsphone(page, '#report pre');
    }));

  test('the class report fits a phone: its tables scroll inside themselves', () =>
    h.inbrowser(async (b) => {
      const r = h.nativereplay(h.plan(7, date, 1).script, ['--seed', '7', '--date', date, '--player',
                                                            'a-pupil-with-a-rather-long-name']);
      const report = path.join(r.dir, 'report.html');
      const made = spawnSync(path.join(h.bin, 'zindrako'), ['--data', r.dir, 'class', '--html', report]);
      assert.equal(made.status, 0, String(made.stderr));
      const page = await b.newPage();
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      await page.goto('file://' + report);
      await page.screenshot({ path: path.join(shots, 'phone-class.png') });
      await fitsphone(page, 'table');
    }));
});

describe('the screen as text', () => {
  // The texts of the accessibility tree, in its order.
  async function tree(page) {
    const out = [];
    const walk = (n) => {
      if (n.name && ['StaticText', 'image'].includes(n.role)) out.push(n.name);
      for (const c of n.children || []) walk(c);
    };
    walk(await page.accessibility.snapshot());
    return out.join('\n');
  }

  test('the tree holds each problem as it shows, what is typed, and right or wrong with the answer after it', () =>
    h.inbrowser(async (b) => {
      // A game answered rightly but for its second and fifth problems.
      const tokens = h.plan(7, date, 1).toprompt.match(/"[^"]*"|\S+/g).filter((t) => !t.startsWith('wait:'));
      const answers = tokens.filter((t, i) => tokens[i + 1] === 'Enter');
      const script = ['"1"', ...answers.flatMap((a, i) => [i === 1 || i === 4 ? '"999"' : a, 'Enter'])];
      // What the native game gives the same keys to say: each problem's
      // heading and line, each answer's verdict.
      const dir = h.scratch(), said = path.join(dir, 'said.txt');
      h.nativereplay(script.join(' '), ['--seed', '7', '--date', date, '--said', said]);
      const lines = fs.readFileSync(said, 'utf8').split('\n');
      const problems = [], verdicts = lines.filter((l) => /^(right|wrong, the answer is \d+)$/.test(l));
      lines.forEach((l, i) => {
        if (/^Problem \d+, easy level:$/.test(l)) problems.push([l, lines[i + 1]]);
      });
      assert.equal(problems.length, 16);
      assert.deepEqual(verdicts.filter((v) => v !== 'right').length, 2);

      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      assert.deepEqual(await page.$eval('#screentext', (e) => [e.getAttribute('role'), e.getAttribute('aria-live')]),
                       ['status', 'polite']);
      let t = await tree(page);
      assert.match(t, /^The game's screen$/m, 'the canvas is named');
      assert.match(t, /^1\. Start easy game, 16 problems$/m, 'the menu');
      await h.keys(page, '"1"');
      for (let i = 0; i < 16; i++) {
        t = await tree(page);
        assert.ok(t.includes(problems[i][0]) && t.includes(problems[i][1] + ' ='), `problem ${i + 1}:\n${t}`);
        const answer = script[1 + 2 * i];
        await h.keys(page, answer);
        assert.ok((await tree(page)).includes(`${problems[i][1]} = ${answer.slice(1, -1)}`), `typed ${answer}`);
        await h.keys(page, 'Enter');
        assert.match(await tree(page), new RegExp(`^${verdicts[i]}$`, 'm'), `verdict ${i + 1}`);
      }
      assert.match(await tree(page), /^Congratulations, you have entered the hall of fame\.$/m);
      assert.doesNotMatch(await tree(page), /Problem 16/, 'the problem screen has gone');
    }));
});

describe('the address', () => {
  test('?untimed, ?time=xN and ?palette=contrast are the program\'s options', () =>
    h.inbrowser(async (b) => {
      for (const [query, args] of [['untimed', ['--untimed']], ['time=x3', ['--time', 'x3']]]) {
        const page = await h.open(b, server.url, `?${query}&seed=7&date=${date}`);
        await h.keys(page, '"1" "1"');
        assert.ok((await h.shown(page)).equals(nativescreen('"1" "1"', {}, args)), query);
        assert.ok(!(await h.shown(page)).equals(nativescreen('"1" "1"')), query + ': not the game\'s own clock');
        await page.close();
      }
      // The contrast palette: the same indexes, other colours, as F12 shows.
      const page = await h.open(b, server.url, `?palette=contrast&seed=7&date=${date}`);
      await h.keys(page, '"1"');
      const before = fs.readdirSync(b.downloads);
      await page.keyboard.press('F12');
      let shot = null;
      for (let i = 0; i < 200 && !shot; i++) {
        shot = fs.readdirSync(b.downloads).find((f) => !before.includes(f) && /^zindrako-[-0-9]+\.png$/.test(f));
        if (!shot) await new Promise((r) => setTimeout(r, 25));
      }
      assert.ok(shot, 'F12 downloads a PNG');
      await new Promise((r) => setTimeout(r, 100));
      const bytes = fs.readFileSync(path.join(b.downloads, shot));
      assert.ok(bytes.equals(fs.readFileSync(nativeshot('"1"', {}, ['--palette', 'contrast']))), 'the contrast palette');
      assert.ok(!bytes.equals(fs.readFileSync(nativeshot('"1"'))), 'not the standard one');
    }));
});
