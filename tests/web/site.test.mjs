// The site in headless Chromium: the same screens as the native game, and
// scores and journal kept through reloads, tabs, closes and refusals.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.mjs';

const date = '2024-03-05';
let server;
before(async () => { server = await h.serve(); });
after(() => server.stop());

// The screen a native replay of `script` shows at its end (shot:end).
function nativescreen(script, args, files) {
  const r = h.nativereplay(script + ' shot:end Esc Esc', args, files);
  return h.pngindexes(path.join(r.dir, 'end.png'));
}

describe('screens', () => {
  test('the menu, instructions, tables and a first problem are the golden images, index for index', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, '?seed=31&date=' + date);
      assert.ok((await h.shown(page)).equals(h.goldenindexes('menu')), 'menu');
      for (const [keys, name] of [['"0"', 'instruct'], ['"A"', 'gangtable'], ['"1"', 'game_addition']]) {
        await h.keys(page, keys);
        assert.ok((await h.shown(page)).equals(h.goldenindexes(name)), name);
        if (name !== 'game_addition') await h.keys(page, 'Esc');
      }
      // F12: the screen as the PNG the window's F12 writes.
      const files = fs.readdirSync(b.downloads);
      await page.keyboard.press('F12');
      let shot = null;
      for (let i = 0; i < 200 && !shot; i++) {
        shot = fs.readdirSync(b.downloads).find((f) => !files.includes(f) && /^zindrako-[-0-9]+\.png$/.test(f));
        if (!shot) await new Promise((r) => setTimeout(r, 25));
      }
      assert.ok(shot, 'F12 downloads a PNG');
      await new Promise((r) => setTimeout(r, 100));
      assert.ok(h.pngindexes(path.join(b.downloads, shot)).equals(h.goldenindexes('game_addition')), 'F12');
      for (const scaling of ['smooth', 'sharp', 'nearest']) {
        const p = await h.open(b, server.url, '?scaling=' + scaling);
        const size = await p.evaluate(() => [document.getElementById('screen').width,
                                             document.getElementById('screen').height]);
        if (scaling === 'sharp') assert.deepEqual(size.map((n) => n % 320 === 0 || n % 200 === 0), [true, true]);
        else assert.ok(Math.abs(size[0] * 3 - size[1] * 4) <= 4, `${scaling}: 4:3, not ${size}`);
        await p.close();
      }
      assert.deepEqual(page.errors, []);
    }));

  test('F11 and Alt+Enter toggle fullscreen; the game gets neither key', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, '?seed=31');
      await h.keys(page, '"1"');
      const problem = await h.shown(page);
      const full = () => page.evaluate(() => new Promise((r) => setTimeout(() => r(!!document.fullscreenElement), 200)));
      await page.keyboard.press('F11');
      assert.equal(await full(), true);
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
      assert.equal(await full(), false);
      assert.ok((await h.shown(page)).equals(problem), 'the answer was not entered');
    }));

  test('"9. Exit game" ends the game with a plain line and a way to play again', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url);
      await h.keys(page, '"9"');
      assert.equal(await page.evaluate(() => zindrako.ended()), true);
      assert.match(await page.$eval('#endtext', (e) => e.textContent), /^The game has ended\./);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await h.idle(page);
      assert.ok((await h.shown(page)).equals(h.goldenindexes('menu')));
    }));

  test('an address whose seed or date is none ends the game at once, as the command line does', () =>
    h.inbrowser(async (b) => {
      for (const query of ['?date=2024-03-00', '?date=2025-02-29', '?date=2024-13-05', '?seed=4294967296']) {
        const page = await h.open(b, server.url, query);
        assert.equal(await page.evaluate(() => zindrako.ended()), true, query);
        assert.match(await page.$eval('#endtext', (e) => e.textContent), /\(status 2\)/, query);
        await page.close();
      }
    }));
});

describe('scores and journal', () => {
  test('a name typed, the page reloaded: the viewer shows it as the native game does with that file', () =>
    h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, g.toprompt + '"Webby" Enter');
      await page.reload();
      await h.idle(page);
      await h.keys(page, '"8"');
      const hsc = await h.stored(page, 'QUORVEL.HSC');
      assert.equal(h.entries(hsc, 0)[0].name, 'Webby');
      assert.ok((await h.shown(page)).equals(nativescreen('"8"', [], { 'QUORVEL.HSC': hsc })));
      const csv = (await h.stored(page, 'QUORVEL.CSV')).toString();
      assert.equal(csv.trim().split('\n').length, 1 + 16, 'a header and a line for each problem');
    }));

  test('"Download scores" gives what the native replay of the recorded session writes', () =>
    h.inbrowser(async (b) => {
      // The recording names the machine's date, so the game is given that.
      const d = new Date(), today = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-` +
                                    String(d.getDate()).padStart(2, '0');
      const g = h.plan(11, today, 2);
      const page = await h.open(b, server.url, `?record&seed=11&date=${today}`);
      await h.keys(page, g.toprompt + '"Rec" Enter Esc');
      const hsc = await h.downloaded(b, page, 'dlscores', 'QUORVEL.HSC');
      const session = (await h.downloaded(b, page, 'dlsession', 'session.txt')).toString();
      // The head names the replay's options, then the recording itself.
      const head = /^# zindrako replay (.*) \S+$/m.exec(session);
      assert.ok(head, session.slice(0, 200));
      const r = h.nativereplay(session, head[1].split(' '));
      assert.equal(r.status, 3, 'the session ends where the page was left');
      assert.equal(hsc.length, 60200);
      assert.ok(hsc.equals(fs.readFileSync(path.join(r.dir, 'QUORVEL.HSC'))));
      assert.equal(h.entries(hsc, 1)[0].name, 'Rec');
      const journal = await h.downloaded(b, page, 'dljournal', 'QUORVEL.CSV');
      assert.ok(journal.equals(await h.stored(page, 'QUORVEL.CSV')));
    }));

  test('two pages saving at once keep both entries and every journal line', () =>
    h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const one = await h.open(b, server.url, `?seed=7&date=${date}`);
      const two = await h.open(b, server.url, `?seed=7&date=${date}`);
      await Promise.all([h.keys(one, g.toprompt + '"Ann"'), h.keys(two, g.toprompt + '"Bob"')]);
      await Promise.all([one.keyboard.press('Enter'), two.keyboard.press('Enter')]);
      await Promise.all([h.idle(one), h.idle(two)]);
      const hsc = await h.stored(one, 'QUORVEL.HSC');
      assert.deepEqual(h.entries(hsc, 0).map((e) => e.name).sort(), ['Ann', 'Bob']);
      const lines = (await h.stored(one, 'QUORVEL.CSV')).toString().trim().split('\n');
      assert.equal(lines.length, 1 + 32, 'a header and the 16 lines of each page');
    }));

  test('a page closed at the name prompt keeps the entry with the name typed so far', () =>
    h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, g.toprompt + '"Clo"');
      await page.close({ runBeforeUnload: false });
      const next = await h.open(b, server.url);
      const hsc = await h.stored(next, 'QUORVEL.HSC');
      assert.ok(hsc, 'a score file is stored');
      assert.deepEqual(h.entries(hsc, 0).map((e) => e.name), ['Clo']);
      assert.equal(await next.evaluate(() => Object.keys(localStorage).length), 0, 'the stash is merged and gone');
    }));

  test('a page closed at any moment around Enter at the name prompt keeps its entry, once', () =>
    h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const moments = [0, 1, 2, 4, 8, 30, 100, 'idle'];
      for (const [k, ms] of moments.entries()) {
        const page = await h.open(b, server.url, `?seed=7&date=${date}`);
        await h.keys(page, g.toprompt + `"M${k}"`);
        await page.keyboard.press('Enter');
        if (ms === 'idle') await h.idle(page);
        else await new Promise((r) => setTimeout(r, ms));
        await page.close({ runBeforeUnload: false });
      }
      const next = await h.open(b, server.url);
      const names = h.entries(await h.stored(next, 'QUORVEL.HSC'), 0).map((e) => e.name).sort();
      assert.deepEqual(names, moments.map((m, k) => 'M' + k).sort());
      assert.equal(await next.evaluate(() => Object.keys(localStorage).length), 0, 'the stashes are merged and gone');
    }));

  test('a page closed while its save waits for another tab\'s lock keeps the entry in its stash alone', () =>
    h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, g.toprompt + '"Wait"');
      // Another tab holds the lock: the save cannot read or write the
      // storage, only the stash keeps the entry.
      const holder = await h.open(b, server.url);
      await holder.evaluate(() => new Promise((held) => {
        navigator.locks.request('zindrako-files', () => {
          held();
          return new Promise(() => {});
        });
      }));
      await page.keyboard.press('Enter');
      await new Promise((r) => setTimeout(r, 100));
      assert.equal(await page.evaluate(() => zindrako.waiting()), false, 'the save waits');
      await page.close({ runBeforeUnload: false });
      assert.equal(await holder.evaluate(() => Object.keys(localStorage).length), 1, 'one stash');
      assert.equal(await h.stored(holder, 'QUORVEL.HSC'), null, 'nothing stored');
      await holder.close();
      const next = await h.open(b, server.url);
      assert.deepEqual(h.entries(await h.stored(next, 'QUORVEL.HSC'), 0).map((e) => e.name), ['Wait']);
      assert.equal(await next.evaluate(() => Object.keys(localStorage).length), 0, 'the stash is merged and gone');
    }));

  test('"Load scores" merges a native score file entry by entry', () =>
    h.inbrowser(async (b) => {
      const nat = h.plan(5, date, 1);
      const native = fs.readFileSync(path.join(h.nativereplay(nat.script, ['--seed', '5', '--date', date]).dir,
                                               'QUORVEL.HSC'));
      const g = h.plan(7, date, 1);
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, g.toprompt + '"Web" Enter Esc');
      const other = await h.open(b, server.url, `?seed=7&date=${date}`);
      const input = await page.$('#scorefile');
      const file = path.join(h.scratch(), 'QUORVEL.HSC');
      fs.writeFileSync(file, native);
      for (let round = 0; round < 2; round++) {
        await page.evaluate(() => { document.getElementById('note').textContent = ''; });
        await input.uploadFile(file);
        await page.waitForFunction(() => /merged/.test(document.getElementById('note').textContent), { polling: 20 });
      }
      const hsc = await h.stored(page, 'QUORVEL.HSC');
      const names = h.entries(hsc, 0).map((e) => e.name).sort();
      assert.deepEqual(names, ['T', 'Web'], 'loaded twice, placed once');
      const scores = h.entries(hsc, 0).map((e) => e.score);
      assert.deepEqual(scores, [...scores].sort((x, y) => y - x));
      assert.match(await page.$eval('#note', (e) => e.textContent), /0 entries merged/);
      // A page open meanwhile shows the merged tables in its viewer, as a
      // desktop's shows what another copy saved.
      await h.keys(other, '"8"');
      assert.ok((await h.shown(other)).equals(nativescreen('"8"', [], { 'QUORVEL.HSC': hsc })));
    }));

  test('"Load scores" of a full table keeps all its 200 entries, and once', () =>
    h.inbrowser(async (b) => {
      const full = Buffer.alloc(60200);
      for (let k = 0; k < 200; k++) {
        full.write('L' + k, k * 43, 'latin1');
        full.writeInt32BE(1000 - k, k * 43 + 32);
      }
      const file = path.join(h.scratch(), 'QUORVEL.HSC');
      fs.writeFileSync(file, full);
      const page = await h.open(b, server.url);
      const input = await page.$('#scorefile');
      for (const placed of [200, 0]) {
        await page.evaluate(() => { document.getElementById('note').textContent = ''; });
        await input.uploadFile(file);
        await page.waitForFunction(() => /merged/.test(document.getElementById('note').textContent), { polling: 20 });
        assert.match(await page.$eval('#note', (e) => e.textContent), new RegExp(`: ${placed} entries merged`));
        const hsc = await h.stored(page, 'QUORVEL.HSC');
        assert.ok(hsc.subarray(0, 8600).equals(full.subarray(0, 8600)), 'table 0 as loaded, its last entry too');
      }
    }));
});

describe('offline and refused', () => {
  test('the site starts after the server has stopped', () =>
    h.inbrowser(async (b) => {
      const own = await h.serve();
      const page = await h.open(b, own.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { polling: 50 });
      own.stop();
      await new Promise((r) => setTimeout(r, 200));
      await assert.rejects(fetch(own.url), 'the server is gone');
      await page.reload();
      await h.idle(page);
      assert.ok((await h.shown(page)).equals(h.goldenindexes('menu')));
    }));

  test('a refused storage still plays and says so once', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, `?seed=31&date=${date}`, () => {
        indexedDB.open = () => {
          throw new DOMException('refused', 'SecurityError');
        };
      });
      assert.match(await page.$eval('#note', (e) => e.textContent), /will not be kept/);
      await h.keys(page, '"1"');
      assert.ok((await h.shown(page)).equals(h.goldenindexes('game_addition')));
    }));
});

describe('a full storage', () => {
  test('a save the storage refuses stays in the page, is said once and is in "Download scores"', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, h.plan(7, date, 1).toprompt + '"Ok" Enter Esc');
      await page.evaluate(() => {
        IDBObjectStore.prototype.put = () => {
          throw new DOMException('full', 'QuotaExceededError');
        };
      });
      // The second game's save fails; the viewer, which reads the stored
      // file afresh, and a third look keep what the page holds.
      await h.keys(page, h.plan(9, date, 2).toprompt + '"Full" Enter Esc "8" Esc "8" Esc');
      assert.match(await page.$eval('#note', (e) => e.textContent), /will not be kept/);
      const hsc = await h.downloaded(b, page, 'dlscores', 'QUORVEL.HSC');
      assert.deepEqual([h.entries(hsc, 0)[0].name, h.entries(hsc, 1)[0].name], ['Ok', 'Full']);
      const kept = await h.stored(page, 'QUORVEL.HSC');
      assert.deepEqual([h.entries(kept, 0).length, h.entries(kept, 1).length], [1, 0], 'the storage has the first');
    }));
});

describe('progress, drill and lessons', () => {
  test('the Progress page shows what quorvel-stats shows of the browser\'s journal, the chart too', () =>
    h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, `?seed=7&date=${date}`);
      await h.keys(page, h.plan(7, date, 1).script.replace(/ Esc$/, ''));
      await h.keys(page, h.plan(9, date, 2).script);
      const files = { 'QUORVEL.CSV': await h.stored(page, 'QUORVEL.CSV'),
                      'QUORVEL.HSC': await h.stored(page, 'QUORVEL.HSC') };
      await page.goto(server.url + 'progress.html');
      await page.waitForFunction(() => !document.getElementById('chart').hidden, { polling: 50 });
      const shown = await page.evaluate(async () => ({
        summary: document.getElementById('summary').textContent,
        last: document.getElementById('last').textContent,
        chart: Array.from(new Uint8Array(await (await fetch(document.getElementById('chart').src)).arrayBuffer())),
      }));
      shown.chart = Buffer.from(shown.chart);
      const native = (args) => h.nativestats(args, files);
      assert.equal(shown.summary, native(['--all']).out.trimEnd());
      assert.equal(shown.last, native(['--all', '--last']).out.trimEnd());
      const plotted = native(['--all', '--plot', 'chart.png']);
      assert.ok(shown.chart.equals(fs.readFileSync(path.join(plotted.dir, 'chart.png'))), 'the chart');
      assert.match(shown.summary, /\S/);

      // The drill on those games' journal, and a shipped lesson.
      const lesson = path.join(h.source, 'packaging/lessons/tables-6-9.txt');
      for (const [query, args] of [['?drill', ['--drill']], ['?lesson=tables-6-9.txt', ['--lesson', lesson]]]) {
        const drill = await h.open(b, server.url, `${query}&seed=3&date=${date}`);
        const want = nativescreen('', [...args, '--seed', '3', '--date', date], files);
        assert.ok((await h.shown(drill)).equals(want), query);
        await drill.close();
      }
    }));
});
