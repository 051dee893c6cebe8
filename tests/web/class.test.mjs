// The page served by zindrako serve, in headless Chromium: pupils' pages
// play by keys, and their lines and scores land in the class folder once,
// through a server killed with kill -9 and started again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as h from './harness.mjs';
import * as s from '../server/serving.mjs';

const date = '2024-03-05';

// Waits until the page has sent all it keeps.
async function sent(page) {
  await page.waitForFunction(() => zindrakoclass.waiting().then((n) => n === 0), { polling: 50, timeout: 20000 });
}

// A pupil's page that offers the lesson of the day, once it does.
async function offered(b, url, title) {
  const page = await b.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  await page.waitForSelector('#startlesson');
  assert.equal(await page.$eval('#todayslesson h1', (e) => e.textContent), title);
  return page;
}

test('two pupils\' games land in the class folder with their names, and a desktop entry shows in a page', async () => {
  const data = s.scratch();
  const server = await s.start(data, h.site);
  try {
    await h.inbrowser(async (b) => {
      const g = h.plan(7, date, 1);
      const ann = await h.open(b, server.url, `?player=Ann&seed=7&date=${date}`);
      const bob = await h.open(b, server.url, `?player=Bob&seed=7&date=${date}`);
      assert.match(await ann.$eval('#playing', (e) => e.textContent), /^Playing as Ann/);
      await h.keys(ann, g.toprompt + '"Ann" Enter');
      await h.keys(bob, g.toprompt + '"Bob" Enter');
      await Promise.all([sent(ann), sent(bob)]);
      const lines = s.journal(data);
      const problems = lines.filter((l) => l.endsWith(',Ann')).length;
      assert.ok(problems > 5, `Ann's lines: ${problems}`);
      assert.equal(lines.filter((l) => l.endsWith(',Bob')).length, problems);
      assert.deepEqual(s.entries(data, 0).map((e) => e.name).sort(), ['Ann', 'Bob']);
      // "Download journal" names the file after the pupil.
      await ann.bringToFront();
      const download = await h.downloaded(b, ann, 'dljournal', 'QUORVEL-Ann.csv');
      assert.equal(download.toString().split('\r\n').filter((l) => l.endsWith(',Ann')).length, problems);
      assert.deepEqual([...ann.errors, ...bob.errors], []);
    });
    // A desktop game saved in the folder: a page opened now plays on that table.
    h.nativereplay(h.plan(9, date, 1).script, ['--seed', '9', '--date', date, '--data', data, '--fonts', h.bin]);
    await h.inbrowser(async (b) => {
      const page = await h.open(b, server.url, '?player=Cy');
      const names = h.entries(await h.stored(page, 'QUORVEL.HSC'), 0).map((e) => e.name).sort();
      assert.deepEqual(names, ['Ann', 'Bob', 'T']);
    });
  } finally {
    await server.stop();
  }
});

test('a server killed with kill -9 mid-game and started again: every line arrives once', async () => {
  const data = s.scratch();
  let server = await s.start(data, h.site);
  const port = new URL(server.url).port;
  try {
    await h.inbrowser(async (b) => {
      const g = h.plan(5, date, 1);
      const tokens = g.toprompt.match(/"[^"]*"|\S+/g);
      const half = tokens.slice(0, Math.floor(tokens.length / 2)).join(' ');
      const page = await h.open(b, server.url, `?player=Ann&seed=5&date=${date}`);
      await h.keys(page, half);
      await sent(page);
      await server.stop('SIGKILL');
      // Offline: the game plays on and keeps what it cannot send.
      await h.keys(page, g.toprompt.slice(half.length) + '"Ann" Enter');
      assert.ok(await page.evaluate(() => zindrakoclass.waiting()) > 0, 'lines wait while the server is away');
      server = await s.start(data, h.site, ['--port', port]);
      await sent(page);
      const lines = s.journal(data);
      const keys = lines.map((l) => l.split(',').slice(1, 4).join(','));
      assert.equal(new Set(keys).size, keys.length, 'no line twice');
      const lastproblem = Math.max(...lines.map((l) => Number(l.split(',')[3])));
      assert.equal(lines.length, lastproblem, 'no line lost');
      assert.deepEqual(s.entries(data, 0).map((e) => e.name), ['Ann']);
    });
  } finally {
    await server.stop();
  }
});

test('pupils who share a browser: what one left waiting goes when they sign in again, never as another\'s', async () => {
  const data = s.scratch();
  let server = await s.start(data, h.site);
  try {
    await h.inbrowser(async (b) => {
      const tokens = h.plan(7, date, 1).toprompt.match(/"[^"]*"|\S+/g);
      const some = tokens.slice(0, Math.floor(tokens.length / 2)).join(' ');
      const of = (who) => s.journal(data).filter((l) => l.endsWith(',' + who)).length;
      // Ann plays while the server is away and leaves: her lines wait in the browser.
      const ann = await h.open(b, server.url, `?player=Ann&seed=7&date=${date}`);
      await server.stop();
      await h.keys(ann, some);
      const left = await ann.evaluate(() => zindrakoclass.waiting());
      assert.ok(left > 3, `Ann's waiting lines: ${left}`);
      await ann.close();
      server = await s.start(data, h.site, ['--port', new URL(server.url).port]);
      // Bob plays the same keys on the same browser: his lines go, Ann's wait on.
      const bob = await h.open(b, server.url, `?player=Bob&seed=7&date=${date}`);
      await h.keys(bob, some);
      await sent(bob);
      assert.deepEqual([of('Bob'), of('Ann')], [left, 0]);
      assert.deepEqual(bob.errors, []);
      await bob.close();
      // Ann back: every line she left arrives, once.
      const back = await h.open(b, server.url, `?player=Ann&seed=7&date=${date}`);
      await sent(back);
      assert.deepEqual([of('Bob'), of('Ann')], [left, left]);
    });
  } finally {
    await server.stop();
  }
});

test('the teacher\'s page is told of an answer as it is given, and sets the class word every page is told', async () => {
  const data = s.scratch();
  fs.writeFileSync(path.join(data, 'roster.txt'), 'Ann 4821\nBob\n');
  const server = await s.start(data, h.site);
  try {
    await h.inbrowser(async (b) => {
      const teacher = await b.newPage();
      teacher.errors = [];
      teacher.on('pageerror', (e) => teacher.errors.push(e.message));
      await teacher.goto(server.teacher);
      await teacher.waitForFunction(() => document.getElementById('status').textContent.startsWith('Live'));
      // Nothing finished or refused yet: each list says so in a line, not as an item of its own.
      assert.equal(await teacher.$$eval('#ranking li, #refused li', (l) => l.length), 0);
      assert.deepEqual(await teacher.$$eval('#noranking, #norefused, #nolatest', (l) => l.map((e) => e.hidden)),
                       [false, false, false]);
      // A wrong PIN: the page asks again, saying why.
      const wrong = await b.newPage();
      await wrong.goto(server.url + '?player=Ann&pin=1111');
      await wrong.waitForSelector('#signin');
      assert.match(await wrong.$eval('#signinerror', (e) => e.textContent), /PIN/);
      // The answer comes to the teacher's page on the request it held while
      // the pupil answered: told, not asked for again and again.
      const asked = new Map();
      let toldby = null;
      teacher.on('request', (r) => r.url().includes('api/teacher/events') && asked.set(r, Date.now()));
      teacher.on('response', async (r) => {
        if (!r.url().includes('api/teacher/events')) return;
        const got = await r.json().catch(() => ({ events: [] }));
        // 0: asked before these listened.
        if (toldby === null && got.events.some((e) => e.type === 'line')) toldby = asked.get(r.request()) ?? 0;
      });
      const ann = await h.open(b, server.url, `?player=Ann&pin=4821&seed=7&date=${date}`);
      const answering = Date.now();
      await h.keys(ann, '"1" "13" Enter');
      await teacher.waitForFunction(() => zindrakoteacher.lines() > 0, { polling: 20, timeout: 5000 });
      for (let i = 0; toldby === null && i < 250; i++) await new Promise((r) => setTimeout(r, 20));
      assert.ok(toldby !== null && toldby < answering, 'told on a request held from before the answer');
      assert.equal(await teacher.$eval('#nolatest', (e) => e.hidden), true);
      await teacher.waitForFunction(() => zindrakoteacher.report()?.pupils.some((p) => p.name === 'Ann'),
                                    { polling: 20, timeout: 5000 });
      await teacher.bringToFront();
      await teacher.type('#classword', '4b');
      await teacher.select('#lesson', 'tables-6-9.txt');
      await teacher.click('#day button');
      await teacher.waitForFunction(() => document.getElementById('daysaid').textContent.startsWith('Set'));
      // Bob's page offers the lesson of the day before its game starts.
      const bob = await offered(b, server.url + '?player=Bob', 'Lesson of the day: tables 6 9');
      await bob.click('#startlesson');
      await h.idle(bob);
      await h.keys(bob, '"1" Enter');
      await sent(bob);
      assert.deepEqual(s.journal(data).filter((l) => l.endsWith(',Bob')).map((l) => l.split(',')[2]),
                       ['lesson tables-6-9.txt (20)']);
      assert.deepEqual(teacher.errors, []);
    });
  } finally {
    await server.stop();
  }
});

test('a challenge played in a page is ranked once the server\'s replay of its recording gives its answers', async () => {
  const data = s.scratch();
  fs.writeFileSync(path.join(data, 'class.txt'), 'class = 4b\nlesson = \n');
  const server = await s.start(data, h.site);
  const today = new Date().toLocaleDateString('sv-SE');
  // The day's problems of class 4b, answered by the game's own replay: the
  // answers to type, two of them wrong.
  const answers = s.challenge('x', '4b', today, 14).recording.match(/"[^"]*" Enter/g).join(' ');
  const ranked = async () => {
    const r = await fetch(server.url + 'api/teacher/report', { headers: { 'X-Token': server.token } });
    return (await r.json()).ranking.map((x) => [x.player, x.right]);
  };
  try {
    await h.inbrowser(async (b) => {
      const ann = await h.open(b, server.url, '?player=Ann&challenge');
      await h.keys(ann, answers);
      await sent(ann);
      assert.deepEqual(await ranked(), [], 'not ranked while its program plays');
      await h.keys(ann, 'Enter');  // the challenge's end: the program ends
      await sent(ann);
      assert.deepEqual(await ranked(), [['Ann', 14]]);
      // Closed at the challenge's last screen: it goes as the page closes.
      const bob = await h.open(b, server.url, '?player=Bob&challenge');
      await h.keys(bob, answers);
      await sent(bob);
      await bob.close();
      for (let i = 0; i < 100 && (await ranked()).length < 2; i++) await new Promise((r) => setTimeout(r, 50));
      assert.deepEqual((await ranked()).map((r) => r[0]).sort(), ['Ann', 'Bob']);
      assert.deepEqual(ann.errors, []);
    });
  } finally {
    await server.stop();
  }
});

test('a lesson the teacher uploads is the lesson of the day, started from a pupil\'s page', async () => {
  const data = s.scratch();
  const server = await s.start(data, h.site);
  const files = s.scratch();
  const lessons = { 'Sevens.txt': 'x 7 1-10\ncount 3\n', 'wrong.txt': 'x 7 1-10\ncount many\n',
                    'huge.txt': 'x 7 1-10\n' + '#'.repeat(100000) + '\n' };
  for (const [name, text] of Object.entries(lessons)) fs.writeFileSync(path.join(files, name), text);
  try {
    await h.inbrowser(async (b) => {
      const teacher = await b.newPage();
      teacher.errors = [];
      teacher.on('pageerror', (e) => teacher.errors.push(e.message));
      await teacher.goto(server.teacher);
      await teacher.waitForFunction(() => document.getElementById('status').textContent.startsWith('Live'));
      const upload = async (name) => {
        await teacher.$eval('#lessonsaid', (e) => (e.textContent = ''));
        await (await teacher.$('#lessonfile')).uploadFile(path.join(files, name));
        await teacher.waitForFunction(() => document.getElementById('lessonsaid').textContent !== '');
        return teacher.$eval('#lessonsaid', (e) => e.textContent);
      };
      assert.match(await upload('wrong.txt'), /^wrong\.txt was not taken: not a lesson the game can read: line 2: /);
      assert.match(await upload('huge.txt'), /^huge\.txt was not taken: a lesson file is at most 64 KB/);
      assert.equal(await upload('Sevens.txt'), 'Sevens.txt is the lesson of the day (3 problems).');
      assert.equal(await teacher.$eval('#lesson', (e) => e.selectedOptions[0].textContent), 'sevens (uploaded)');
      const ann = await offered(b, server.url + '?player=Ann', 'Lesson of the day: sevens');
      await ann.click('#startlesson');
      await h.idle(ann);
      await h.keys(ann, '"1" Enter');
      await sent(ann);
      // Or the plain game, as the page would start without a lesson.
      const bob = await offered(b, server.url + '?player=Bob', 'Lesson of the day: sevens');
      await bob.click('#plaingame');
      await h.idle(bob);
      await h.keys(bob, '"1" "13" Enter');
      await sent(bob);
      const modes = s.journal(data).map((l) => [l.split(',').at(-1), l.split(',')[2]]);
      assert.deepEqual(modes, [['Ann', 'lesson lesson-sevens.txt (3)'], ['Bob', '1']]);
      assert.deepEqual([...teacher.errors, ...ann.errors, ...bob.errors], []);
    });
  } finally {
    await server.stop();
  }
});

test('a pupil the roster marks untimed or xN plays every game so, whatever the link says', async () => {
  const data = s.scratch();
  fs.writeFileSync(path.join(data, 'roster.txt'), 'Ann untimed\nBob 12 x3\nCy\n');
  const server = await s.start(data, h.site);
  try {
    await h.inbrowser(async (b) => {
      for (const [who, link] of [['Ann', '?player=Ann&time=x2'], ['Bob', '?player=Bob&pin=12'], ['Cy', '?player=Cy']]) {
        const page = await h.open(b, server.url, `${link}&seed=7&date=${date}`);
        await h.keys(page, '"1" "13" Enter');
        await sent(page);
      }
    });
    const modes = {};
    for (const l of s.journal(data)) modes[l.split(',').at(-1)] = l.split(',')[2];
    assert.deepEqual(modes, { Ann: '1 untimed', Bob: '1 x3', Cy: '1' });
  } finally {
    await server.stop();
  }
});
