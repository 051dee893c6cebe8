// What the server's tests share: quorvel-serve started on 127.0.0.1 at a
// free port in a class folder of its own, its addresses read from what it
// prints, and requests made of it.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { entries as scoreentries, scratchin } from '../web/harness.mjs';

export const bin = process.env.QUORVEL_BIN_DIR;

export function scratch() { return scratchin('zindrako-serve-'); }

// A site of two files, and a file beside it that is not the site's.
export function site() {
  const dir = scratch();
  fs.mkdirSync(path.join(dir, 'site'));
  fs.writeFileSync(path.join(dir, 'site/index.html'), '<!DOCTYPE html><title>test</title>');
  fs.writeFileSync(path.join(dir, 'site/game.wasm'), 'wasm');
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'not the site');
  fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(dir, 'site/link.txt'));
  return path.join(dir, 'site');
}

// The server in `data`: { url, teacher (its address), token, proc, kill(signal), exited }.
export async function start(data, sitedir, extra = []) {
  const proc = spawn(path.join(bin, 'quorvel-serve'),
                     ['--data', data, '--site', sitedir, '--fonts', bin, '--port', '0', '--bind', '127.0.0.1', ...extra],
                     { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, HOME: data, XDG_DATA_HOME: '' } });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  let err = '';
  proc.stderr.on('data', (d) => (err += d));
  const out = await new Promise((resolve, reject) => {
    let text = '';
    proc.stdout.on('data', (d) => {
      text += d;
      if (text.split('\n').length > 2) resolve(text);
    });
    exited.then(() => reject(new Error('the server did not start: ' + err)));
  });
  const url = /Pupils open (\S+)/.exec(out)[1];
  const teacher = /The teacher opens (\S+)/.exec(out)[1];
  return { url, teacher, token: new URL(teacher).searchParams.get('token'), proc, exited, out,
           stop: async (signal = 'SIGTERM') => {
             proc.kill(signal);
             return exited;
           } };
}

export async function post(s, path, body, key = '') {
  const r = await fetch(s.url + path, { method: 'POST', body: typeof body === 'string' ? body : JSON.stringify(body),
                                        headers: key ? { 'X-Session': key } : {} });
  return { status: r.status, json: await r.json().catch(() => null) };
}

export async function signin(s, player, pin = '') {
  const r = await post(s, 'api/signin', { player, pin });
  return r.json.key;
}

// A journal line of `player` as the game writes it: problem `n` of the
// game begun at second `game`.
export function row(player, n, game = '00', right = 1) {
  return `2026-03-05T14:07:${String(n % 60).padStart(2, '0')}+01:00,2026-03-05T14:07:${game}+01:00,1,${n},0,1,` +
         `${n} + 2 =,${n + 2},${right ? n + 2 : 0},30,10,${right},${10 * n},${player}\r\n`;
}

// The journal's header line, as the game writes it.
export const header = 'time,game,mode,problem,kind,difficulty,question,answer,typed,ticks,points,right,score,player\r\n';

// The journal's lines but its header.
export function journal(data) {
  const f = path.join(data, 'QUORVEL.CSV');
  return fs.existsSync(f) ? fs.readFileSync(f, 'utf8').split('\r\n').filter((l) => l && !l.startsWith('time,')) : [];
}

// The recording of a game of addition on seed 5, answered rightly, its name
// "T" typed: as the page records it, and the score the game gives it.
export function recording(player) {
  const script = spawnSync(path.join(bin, 'webplan'), ['5', '2026-03-05', '1'], { encoding: 'utf8' }).stdout.trim();
  return `# zindrako replay --seed 5 --date 2026-03-05 --player ${player} /session.txt\n` +
         script.replace(/ Esc Esc$/, '') + '\n';
}

// The names and scores of table `mode` of the class's score file.
export function entries(data, mode) {
  const f = path.join(data, 'QUORVEL.HSC');
  return fs.existsSync(f) ? scoreentries(fs.readFileSync(f), mode) : [];
}

// The day's challenge of `date` and class word `word` played by `player`
// with the game's own code (the native replay): its recording as the page
// records it, answering `right` of its problems rightly, and the journal
// lines the game wrote of it.
export function challenge(player, word, date, right = 16) {
  const head = `# zindrako replay --seed 3 --date ${date} --challenge --class ${word} --player ${player} /session.txt\n`;
  const play = (answers) => {
    const dir = scratch();
    fs.writeFileSync(path.join(dir, 'session.txt'), head + answers.map((a) => `wait:25 "${a}" Enter\n`).join(''));
    spawnSync(path.join(bin, 'quorvel-replay'),
              ['--data', dir, '--fonts', bin, '--seed', '3', '--date', date, '--challenge', '--class', word,
               '--player', player, path.join(dir, 'session.txt')], { env: { HOME: dir, PATH: '/usr/bin:/bin' } });
    return { recording: fs.readFileSync(path.join(dir, 'session.txt'), 'utf8'),
             lines: journal(dir).map((l) => l + '\r\n') };
  };
  // The answers are the problems' own, which the first play's lines tell.
  const asked = play(Array(16).fill('0')).lines.map((l) => l.split(',')[7]);
  return play(asked.map((a, k) => (k < right ? a : a + '1')));
}
