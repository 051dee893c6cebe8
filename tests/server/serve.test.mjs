// quorvel-serve against real requests on 127.0.0.1: signing in by the
// roster, journal lines and scores kept once in the class folder through a
// kill -9, scores checked by their replay, the teacher's events, and the
// table of bad requests.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import * as s from './serving.mjs';

const sitedir = s.site();

async function withserver(body, data = s.scratch()) {
  const server = await s.start(data, sitedir);
  try {
    await body(server, data);
  } finally {
    await server.stop();
  }
}

test('it tells the pupils\' and the teacher\'s addresses and ends on SIGTERM with status 0', async () => {
  const server = await s.start(s.scratch(), sitedir);
  assert.match(server.out, /^Pupils open http:\/\/127\.0\.0\.1:\d+\/\nThe teacher opens http:\/\/127\.0\.0\.1:\d+\/teacher\?token=[0-9a-f]{32}\n$/);
  assert.equal((await fetch(server.url)).status, 200);
  assert.deepEqual(await server.stop(), { code: 0, signal: null });
});

test('pupils sign in by the roster, with the PIN it gives', () => withserver(async (server, data) => {
  assert.ok(await s.signin(server, 'anyone'), 'without a roster any name signs in');
  // A line may end in the pupil's clock, after the PIN; a word that is
  // no clock is the name's.
  fs.writeFileSync(path.join(data, 'roster.txt'), '# class 4b\nAnn Smith 4821 untimed\r\nBob\nCy x3\nDee x11\n');
  const roster = await (await fetch(server.url + 'api/roster')).json();
  assert.deepEqual(roster.names, [{ name: 'Ann Smith', pin: true }, { name: 'Bob', pin: false },
                                  { name: 'Cy', pin: false }, { name: 'Dee x11', pin: false }]);
  assert.equal(roster.roster, true);
  const cases = [
    [{ player: 'ann smith', pin: '1111' }, 403],
    [{ player: 'Ann Smith' }, 403],
    [{ player: 'Eve' }, 403],
    [{ player: 'ann smith', pin: '4821' }, 200, 'Ann Smith', 'untimed'],
    [{ player: 'Bob' }, 200, 'Bob', ''],
    [{ player: 'cy' }, 200, 'Cy', 'x3'],
    [{ player: 'Dee x11' }, 200, 'Dee x11', ''],
  ];
  for (const [body, status, name, time] of cases) {
    const r = await s.post(server, 'api/signin', body);
    assert.equal(r.status, status, JSON.stringify(body));
    if (name) assert.deepEqual([r.json.player, r.json.time], [name, time]);
  }
}));

test('journal lines are stored once by their key, only the pupil\'s own, through a kill -9', async () => {
  const data = s.scratch();
  let server = await s.start(data, sitedir);
  let ann = await s.signin(server, 'ann');
  const bob = await s.signin(server, 'bob');
  const first = [s.row('ann', 1), s.row('ann', 2)];
  assert.deepEqual((await s.post(server, 'api/journal', { lines: first }, ann)).json, { stored: 2, held: 0 });
  assert.deepEqual((await s.post(server, 'api/journal', { lines: [s.row('bob', 1)] }, bob)).json,
                   { stored: 1, held: 0 });
  // Another's line, no session, a session the server never gave.
  assert.equal((await s.post(server, 'api/journal', { lines: [s.row('bob', 2)] }, ann)).status, 403);
  assert.equal((await s.post(server, 'api/journal', { lines: [s.row('ann', 3)] })).status, 401);
  assert.equal((await s.post(server, 'api/journal', { lines: [s.row('ann', 3)] }, 'f'.repeat(32))).status, 401);
  // Killed and started again: the page signs in again and sends again
  // what it had not heard was stored, and more.
  await server.stop('SIGKILL');
  server = await s.start(data, sitedir);
  ann = await s.signin(server, 'ann');
  const again = [...first, s.row('ann', 3), s.row('ann', 3), s.row('ann', 1, '30')];
  assert.deepEqual((await s.post(server, 'api/journal', { lines: again }, ann)).json, { stored: 2, held: 3 });
  await server.stop();
  const lines = s.journal(data);
  assert.equal(lines.length, 5);
  assert.deepEqual(lines.map((l) => l.split(',').slice(-1)[0]), ['ann', 'ann', 'bob', 'ann', 'ann']);
  assert.equal(lines[0] + '\r\n', first[0], 'written as the game writes it');
});

test('a score is placed only when the game\'s replay of its recording gives it', () => withserver(async (server, data) => {
  const recording = s.recording('ann');
  const native = s.scratch();
  fs.writeFileSync(path.join(native, 'session.txt'), recording);
  spawnSync(path.join(s.bin, 'quorvel-replay'),
            ['--data', native, '--fonts', s.bin, '--seed', '5', '--date', '2026-03-05', '--player', 'ann',
             path.join(native, 'session.txt')], { env: { HOME: native, PATH: '/usr/bin:/bin' } });
  const score = s.entries(native, 0)[0].score;
  assert.ok(score > 0);
  const ann = await s.signin(server, 'ann');
  const send = (body) => s.post(server, 'api/score', body, ann);
  const altered = recording.replace(/"T" Enter/, '"T" Enter').replace(/^("\d+") /m, '"1" ').replace(/"13"/, '"12"');
  const cases = [
    [{ recording, mode: 0, score: score + 10 }, 422, 'a higher score than the replay gives'],
    [{ recording: altered, mode: 0, score }, 422, 'the recording altered'],
    [{ recording: s.recording('bob'), mode: 0, score }, 400, 'another pupil\'s recording'],
    [{ recording: recording.replace('--seed 5', '--shots /tmp'), mode: 0, score }, 400, 'an option no session has'],
    [{ recording: recording.replace('"T" Enter', '"T" hold Enter'), mode: 0, score }, 400, 'a replay that would not end'],
    [{ recording, mode: 0, score, base: 'not base64!' }, 400, 'a base that is no score file'],
    [{ recording, mode: 0, score }, 200, 'the score as played'],
    [{ recording, mode: 0, score }, 200, 'sent again'],
  ];
  for (const [body, status, what] of cases) assert.equal((await send(body)).status, status, what);
  assert.deepEqual(s.entries(data, 0), [{ name: 'T', score }], 'placed once');
  const told = await (await fetch(`${server.url}api/teacher/events?after=-1&token=${server.token}`)).json();
  assert.deepEqual(told.events.map((e) => [e.type, e.score]), [['refused', score + 10], ['refused', score],
                                                                 ['score', score]]);
}));

test('a challenge is ranked only when the game\'s replay of its recording gives its answers', async () => {
  const data = s.scratch();
  let server = await s.start(data, sitedir);
  try {
    const today = new Date().toLocaleDateString('sv-SE');
    const teacher = { 'X-Token': server.token };
    await fetch(server.url + 'api/teacher/day', { method: 'POST', headers: teacher,
                                                  body: JSON.stringify({ classword: '4b', lesson: '' }) });
    const ann = s.challenge('ann', '4b', today), bob = s.challenge('bob', '4b', today, 9);
    const cy = s.challenge('cy', '4b', today, 4), dee = s.challenge('dee', '4b', today, 12);
    // Bob's lines say he answered all; his recording says otherwise. Cy
    // has no recording of his own; Dee's first is of yesterday's challenge.
    const bobsays = ann.lines.map((l) => l.replace(/,ann\r\n$/, ',bob\r\n'));
    const key = {};
    for (const p of ['ann', 'bob', 'cy', 'dee']) key[p] = await s.signin(server, p);
    const yesterday = s.challenge('dee', '4b', new Date(Date.now() - 86400000).toLocaleDateString('sv-SE'), 12);
    const send = (who, c, lines) => s.post(server, 'api/challenge', { recording: c.recording, line: lines.at(-1) }, key[who]);
    const lines = (who, l) => s.post(server, 'api/journal', { lines: l }, key[who]);
    assert.equal((await send('ann', ann, ann.lines)).status, 409, 'its lines have not come yet');
    for (const [who, l] of [['ann', ann.lines], ['bob', bobsays], ['cy', cy.lines], ['dee', dee.lines]])
      assert.equal((await lines(who, l)).status, 200);
    const ranked = async () => {
      const r = await (await fetch(server.url + 'api/teacher/report', { headers: teacher })).json();
      return r.ranking.map((x) => [x.player, x.score, x.right]);
    };
    assert.deepEqual(await ranked(), [], 'nothing ranks before its replay');
    const cases = [
      ['ann', ann, ann.lines, 200, 'as played'],
      ['ann', ann, ann.lines, 200, 'sent again'],
      ['bob', bob, bobsays, 422, 'lines that the replay does not give'],
      ['dee', yesterday, dee.lines, 400, 'another day\'s recording'],
      ['dee', { recording: s.recording('dee') }, dee.lines, 400, 'the recording of no challenge'],
      ['cy', ann, ann.lines, 403, 'another pupil\'s line'],
      ['cy', ann, cy.lines, 400, 'another pupil\'s recording'],
    ];
    for (const [who, c, l, status, what] of cases) assert.equal((await send(who, c, l)).status, status, what);
    const annscore = Number(ann.lines.at(-1).split(',')[12]);
    assert.deepEqual(await ranked(), [['ann', annscore, 16]]);
    // A verified game whose lines someone with the folder changes after its
    // replay ranks no more.
    assert.equal((await send('dee', dee, dee.lines)).status, 200);
    assert.deepEqual((await ranked()).map((r) => r[0]), ['ann', 'dee']);
    const csv = path.join(data, 'QUORVEL.CSV');
    fs.writeFileSync(csv, fs.readFileSync(csv, 'utf8').replace(/,(\d+),dee\r\n$/, ',99999,dee\r\n'));
    assert.deepEqual((await ranked()).map((r) => r[0]), ['ann']);
    const told = await (await fetch(`${server.url}api/teacher/events?after=-1&token=${server.token}`)).json();
    assert.deepEqual(told.events.filter((e) => e.challenge).map((e) => [e.type, e.player, e.score]),
                     [['challenge', 'ann', annscore], ['refused', 'bob', annscore], ['challenge', 'dee',
                      Number(dee.lines.at(-1).split(',')[12])]]);
    // What was verified is kept in the class folder through a kill -9.
    await server.stop('SIGKILL');
    server = await s.start(data, sitedir);
    teacher['X-Token'] = server.token;
    assert.deepEqual(await ranked(), [['ann', annscore, 16]]);
  } finally {
    await server.stop();
  }
});

test('the teacher\'s page hears of an answer at once, and only with its token', () => withserver(async (server) => {
  assert.equal((await fetch(server.url + 'api/teacher/events?after=-1')).status, 403);
  assert.equal((await fetch(server.url + 'api/teacher/events?after=-1&token=' + 'a'.repeat(32))).status, 403);
  const ann = await s.signin(server, 'ann');
  // Nothing has happened yet: the teacher's page is held until something does.
  let answered = false;
  const poll = fetch(`${server.url}api/teacher/events?after=-1&token=${server.token}`).then((r) => r.json())
                   .then((j) => ({ ...j, answered }));
  await new Promise((r) => setTimeout(r, 200));
  answered = true;
  await s.post(server, 'api/journal', { lines: [s.row('ann', 7)] }, ann);
  const told = await poll;
  assert.ok(told.answered, 'held until the answer came');
  assert.deepEqual(told.events.map((e) => [e.type, e.player, e.problem, e.seconds]), [['line', 'ann', 7, 1.6]]);
}));

test('bad requests are refused, and nothing is written outside the class folder', () => withserver(async (server, data) => {
  const ann = await s.signin(server, 'ann');
  const big = JSON.stringify({ lines: [s.row('ann', 1).repeat(1)], pad: 'x'.repeat(100000) });
  const raw = (p) => new Promise((resolve) => {
    // Paths as sent, without the client's own tidying of dots.
    import('node:http').then((http) => http.get({ host: '127.0.0.1', port: new URL(server.url).port, path: p },
                                                (r) => resolve(r.statusCode)));
  });
  const cases = [
    ['a body over the bound', () => s.post(server, 'api/journal', big, ann), 413],
    ['JSON that does not read', () => s.post(server, 'api/journal', '{"lines": [', ann), 400],
    ['no journal line', () => s.post(server, 'api/journal', { lines: ['1,2,3'] }, ann), 400],
    ['a field out of bounds', () => s.post(server, 'api/journal', { lines: [s.row('ann', 1).replace(',30,', ',301,')] }, ann), 400],
    ['a sign-in without a name', () => s.post(server, 'api/signin', { player: ' \u0007 ' }), 400],
    ['a path out of the site', () => raw('/../secret.txt'), 400],
    ['a path out of the site, escaped', () => raw('/%2e%2e/secret.txt'), 400],
    ['a link out of the site', () => raw('/link.txt'), 400],
    ['a dot file', () => raw('/.git/config'), 400],
    ['no such file', () => raw('/missing.js'), 404],
    ['a file of the site', () => raw('/game.wasm'), 200],
  ];
  for (const [what, ask, status] of cases) assert.equal((await ask()).status ?? (await ask()), status, what);
  assert.equal((await fetch(server.url + 'game.wasm')).headers.get('content-type'), 'application/wasm');
  // A page asking a hundred times a second is slowed; another is not.
  const bob = await s.signin(server, 'bob');
  const statuses = await Promise.all(Array.from({ length: 100 }, () => s.post(server, 'api/journal', { lines: [] }, ann)));
  assert.ok(statuses.filter((r) => r.status === 429).length >= 50);
  assert.equal((await s.post(server, 'api/journal', { lines: [] }, bob)).status, 200);
  assert.deepEqual(fs.readdirSync(data).sort(), ['.local', 'QUORVEL.CSV'].filter((f) => fs.existsSync(path.join(data, f))));
  assert.deepEqual(fs.readdirSync(path.dirname(sitedir)).sort(), ['secret.txt', 'site']);
}));

test('the teacher\'s report gathers each pupil\'s facts, times in seconds to a tenth', () => withserver(async (server) => {
  const ann = await s.signin(server, 'ann');
  const fact = (n, q, answer, right, ticks) =>
    `2026-03-05T14:07:0${n}+01:00,2026-03-05T14:07:00+01:00,3,${n},${q.includes('*') ? 2 : 3},1,${q},${answer},` +
    `${right ? answer : 0},${ticks},10,${right},${10 * n},ann\r\n`;
  const lines = [fact(1, '7 * 8', 56, 1, 30), fact(2, '7 * 8', 56, 0, 50), fact(3, '56 / 8', 7, 1, 91),
                 fact(4, '13 * 2', 26, 1, 10)];
  assert.equal((await s.post(server, 'api/journal', { lines }, ann)).status, 200);
  const get = (p) => fetch(server.url + p, { headers: { 'X-Token': server.token } });
  const report = await (await get('api/teacher/report')).json();
  assert.deepEqual(report.pupils.map((p) => p.name), ['ann']);
  assert.deepEqual(report.pupils[0].facts.map((f) => [f.op, f.a, f.b, f.answers, f.right, f.seconds]),
                   [['*', 7, 8, 2, 1, 2.2], ['/', 8, 7, 1, 1, 5.0]]);
  const page = await get('api/teacher/page');
  assert.match(page.headers.get('content-disposition'), /attachment; filename="class.html"/);
  assert.match(await page.text(), /<table/);
  const csv = await (await get('api/teacher/journal')).text();
  assert.equal(csv.split('\r\n').filter((l) => l.endsWith(',ann')).length, 4);
  const day = (body) => fetch(server.url + 'api/teacher/day', { method: 'POST', body: JSON.stringify(body),
                                                                 headers: { 'X-Token': server.token } });
  assert.equal((await day({ classword: '4b', lesson: '../../secret.txt' })).status, 400);
  assert.equal((await day({ classword: '4b', lesson: '' })).status, 200);
  assert.equal((await (await fetch(server.url + 'api/roster')).json()).classword, '4b');
}));

test('the teacher\'s report is the class program\'s for a journal built in steps', () => withserver(async (server, data) => {
  const today = new Date().toLocaleDateString('sv-SE'), two = (n) => String(n).padStart(2, '0');
  const get = (p) => fetch(server.url + p, { headers: { 'X-Token': server.token } });
  assert.equal((await fetch(server.url + 'api/teacher/day', { method: 'POST', headers: { 'X-Token': server.token },
                                                             body: JSON.stringify({ classword: '4b', lesson: '' }) })).status, 200);
  // Facts of the seven times table, in the game's own modes.
  const line = (player, n, { right = 1, mode = '3', start = '09', points = 10 } = {}) =>
    `${today}T${start}:00:${two(n)}+00:00,${today}T${start}:00:00+00:00,${mode},${n},2,1,7 * ${n % 12 + 1},` +
    `${7 * (n % 12 + 1)},${right ? 7 * (n % 12 + 1) : 0},${10 + 3 * n},${points * right},${right},${points * n},${player}\r\n`;
  const game = (player, count, options = {}) => Array.from({ length: count }, (_, k) => line(player, k + 1, options));
  const home = s.scratch(), journal = path.join(data, 'QUORVEL.CSV');
  const args = ['class', '--data', data, '--date', today, '--class', '4b'];
  const classrun = (more) => spawnSync(path.join(s.bin, 'quorvel-stats'), [...args, ...more],
                                       { encoding: 'utf8', env: { HOME: home, PATH: '/usr/bin:/bin' } });
  async function same(step) {
    const page = path.join(home, 'class.html');
    const r = classrun(['--html', page]);
    assert.equal(r.status, 0, step + ': ' + r.stderr);
    assert.equal(await (await get('api/teacher/page')).text(), fs.readFileSync(page, 'utf8'), step);
    // The figures of the page's JSON: the class program's tables of the
    // pupils and of the challenge.
    const tables = classrun(['--csv']).stdout.split('\r\n\r\n').map((t) => t.split('\r\n').filter((l) => l));
    const rows = (title) => tables.find((t) => t[0].replace(/^"/, '').startsWith(title)).slice(2).map((l) => l.split(','));
    const report = await (await get('api/teacher/report')).json();
    assert.deepEqual(report.pupils.map((p) => [p.name, p.games, p.finished, p.answers, p.seconds.toFixed(1)].map(String)),
                     rows('Class').map((r) => [r[0], r[1], r[2], r[3], r[5]]), step);
    assert.deepEqual(report.ranking.map((r) => [r.player, r.score, r.seconds.toFixed(1)].map(String)),
                     rows('Challenge').map((r) => [r[1], r[2], r[4]]), step);
  }
  // Today's challenge of class 4b played by two pupils, verified by its
  // replay as their pages send it, and another pupil's game.
  const key = {};
  for (const p of ['ann', 'bob', 'cy']) key[p] = await s.signin(server, p);
  for (const [who, right] of [['ann', 12], ['cy', 15]]) {
    const played = s.challenge(who, '4b', today, right);
    assert.equal((await s.post(server, 'api/journal', { lines: played.lines }, key[who])).status, 200);
    const sent = { recording: played.recording, line: played.lines.at(-1) };
    assert.equal((await s.post(server, 'api/challenge', sent, key[who])).status, 200);
  }
  const boblines = game('bob', 6);
  boblines[4] = line('bob', 5, { right: 0 });
  assert.equal((await s.post(server, 'api/journal', { lines: boblines }, key.bob)).status, 200);
  await same('lines sent by the pupils\' pages');
  assert.deepEqual((await (await get('api/teacher/report')).json()).ranking.map((r) => r.player), ['cy', 'ann']);
  // A desktop pupil's lines in the same folder, the last still being written.
  const carl = game('carl', 16, { start: '10', points: 20, mode: '1' }).join('');
  fs.appendFileSync(journal, carl.slice(0, -30));
  await same('a desktop pupil\'s lines, the last one cut short');
  fs.appendFileSync(journal, carl.slice(-30) + game('dee', 2, { mode: '1' }).join(''));
  await same('the last line ended, and more after it');
  // Put away for a new one, then written over in place, longer than before.
  fs.renameSync(journal, path.join(data, 'QUORVEL-old.csv'));
  fs.writeFileSync(journal, s.header + game('eve', 4, { mode: '2' }).join(''));
  await same('a new journal in the old one\'s place');
  fs.writeFileSync(journal, s.header + game('fay', 40, { mode: '4' }).join(''));
  await same('the journal written again in place');
  fs.unlinkSync(journal);
  assert.deepEqual((await (await get('api/teacher/report')).json()).pupils, [], 'no journal, no pupils');
}));

test('a lesson the teacher uploads is read by the game\'s reader and kept under a name of the server\'s', () =>
  withserver(async (server, data) => {
    const upload = (name, body) => fetch(`${server.url}api/teacher/lesson?name=${encodeURIComponent(name)}`,
                                         { method: 'POST', body, headers: { 'X-Token': server.token } })
      .then(async (r) => ({ status: r.status, json: await r.json() }));
    const lesson = '# sevens\nx 7 1-10\ncount 10\n';
    const cases = [
      ['Sevens (week 3).txt', lesson, 200, 'lesson-sevens-week-3.txt'],
      ['../../../tmp/evil.txt', lesson, 200, 'lesson-evil.txt'],
      ['..', lesson, 200, 'lesson-uploaded.txt'],
      ['bad.txt', 'x 7 1-10\n% 3 4\n', 400, /^not a lesson the game can read: line 2: /],
      ['huge.txt', lesson + '#'.repeat(70000), 413, /at most 64 KB/],
    ];
    for (const [name, body, status, said] of cases) {
      const r = await upload(name, body);
      assert.equal(r.status, status, name);
      if (status === 200) assert.equal(r.json.lesson, said);
      else assert.match(r.json.error, said);
    }
    assert.equal((await fetch(`${server.url}api/teacher/lesson?name=x.txt`, { method: 'POST', body: lesson })).status,
                 403, 'only with the teacher\'s token');
    assert.deepEqual(fs.readdirSync(data).filter((f) => f.startsWith('lesson')).sort(),
                     ['lesson-evil.txt', 'lesson-sevens-week-3.txt', 'lesson-uploaded.txt']);
    assert.equal(fs.readFileSync(path.join(data, 'lesson-evil.txt'), 'utf8'), lesson);
    // Set for the day, told to the pupils' pages and served where the site's lessons are.
    const day = await fetch(server.url + 'api/teacher/day', { method: 'POST', headers: { 'X-Token': server.token },
                                                              body: JSON.stringify({ classword: '', lesson: 'lesson-evil.txt' }) });
    assert.equal(day.status, 200);
    assert.equal((await (await fetch(server.url + 'api/roster')).json()).lesson, 'lesson-evil.txt');
    assert.equal(await (await fetch(server.url + 'lessons/lesson-evil.txt')).text(), lesson);
    assert.equal((await fetch(server.url + 'lessons/lesson-missing.txt')).status, 404);
  }));

test('with --cert and --key it serves HTTPS, and says so in its addresses', async (t) => {
  const dir = s.scratch();
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
                                     '-keyout', path.join(dir, 'key.pem'), '-out', path.join(dir, 'cert.pem')]);
  if (made.status !== 0) return t.skip('no openssl');
  const server = await s.start(s.scratch(), sitedir, ['--cert', path.join(dir, 'cert.pem'), '--key', path.join(dir, 'key.pem')]);
  try {
    assert.match(server.url, /^https:\/\/127\.0\.0\.1:\d+\/$/);
    const https = await import('node:https');
    const status = await new Promise((resolve, reject) =>
      https.get(server.url, { rejectUnauthorized: false }, (r) => resolve(r.statusCode)).on('error', reject));
    assert.equal(status, 200);
  } finally {
    await server.stop();
  }
});
