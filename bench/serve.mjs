// Load on zindrako serve (quorvel-serve) from simulated pupils on
// 127.0.0.1: each signs in, answers every 2 s (a journal line, kept and
// sent again until the server says it is stored, as the page does) and
// saves a score every 40 s (its recording replayed by the server); three
// teacher pages hold their long poll and fetch the report after events,
// at most every 2 s. Prints requests per second, p50 and p99 latency, how
// long after a line was sent each teacher page was told of it (the report's
// fetch included: these teachers ask again only after it, where the page
// asks for the report beside its poll), the server's processor time and
// peak memory, and at the end the journal's
// lines kept and doubled against those answered. The processor time holds
// the replays' (children's).
//   node bench/serve.mjs PUPILS [SECONDS] [--restart N] [--cores 0,1] [--together]
//   (QUORVEL_BIN_DIR: the native build's bin/, else build/bin)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const opt = (name, dflt) => (args.includes(name) ? args[args.indexOf(name) + 1] : dflt);
const pupils = Number(args[0] || 30), seconds = Number(args[1] && !args[1].startsWith('--') ? args[1] : 60);
const restart = Number(opt('--restart', 0)), cores = opt('--cores', '0,1'), together = args.includes('--together');
const bin = process.env.QUORVEL_BIN_DIR || path.resolve('build/bin');
const site = fs.mkdtempSync(path.join(os.tmpdir(), 'zindrako-bench-site-'));
fs.writeFileSync(path.join(site, 'index.html'), '<!DOCTYPE html>');
const data = fs.mkdtempSync(path.join(os.tmpdir(), 'zindrako-bench-'));

let server = null, port = 0, cpu = 0, peak = 0;
function ticksof(pid) {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    // utime + stime, and the replays' (cutime + cstime), in clock ticks of 1/100 s
    return (Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14])) / 100;
  } catch (e) {
    return 0;
  }
}
function hwm(pid) {
  try {
    return Number(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
  } catch (e) {
    return 0;
  }
}
async function start() {
  const cmd = [path.join(bin, 'quorvel-serve'), '--data', data, '--site', site, '--fonts', bin, '--bind', '127.0.0.1',
               '--port', String(port)];
  const p = spawn('taskset', ['-c', cores, ...cmd], { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, HOME: data } });
  const out = await new Promise((resolve) => {
    let text = '';
    p.stdout.on('data', (d) => {
      text += d;
      if (text.includes('teacher')) resolve(text);
    });
  });
  port = Number(/:(\d+)\//.exec(out)[1]);
  server = { p, token: /token=(\w+)/.exec(out)[1] };
}
function watch() {
  if (!server) return;
  peak = Math.max(peak, hwm(server.p.pid));
  server.cpunow = ticksof(server.p.pid);
}
async function kill9() {
  watch();
  cpu += server.cpunow || 0;
  const p = server.p;
  server = null;
  p.kill('SIGKILL');
  await new Promise((r) => p.on('exit', r));
}

const agent = new http.Agent({ keepAlive: true, maxSockets: Math.min(pupils + 3, 1024) });
const latencies = [], bykind = { journal: [], score: [], report: [], signin: [] };
let requests = 0, failed = 0, refusedrate = 0;
// When each pupil's lines were first sent, by problem, and how long after
// it each teacher page was told of them.
const sentat = [], told = [];
function request(method, p, body, headers = {}) {
  return new Promise((resolve) => {
    const t = process.hrtime.bigint();
    const req = http.request({ host: '127.0.0.1', port, path: p, method, agent, headers }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => {
        const ms = Number(process.hrtime.bigint() - t) / 1e6;
        // A teacher's long poll is held on purpose: not a latency.
        if (!p.startsWith('/api/teacher/events')) {
          latencies.push(ms);
          bykind[p === '/api/journal' ? 'journal' : p === '/api/score' ? 'score' : p === '/api/signin' ? 'signin' : 'report'].push(ms);
        }
        requests++;
        if (res.statusCode === 429) refusedrate++;
        let json = null;
        try {
          json = JSON.parse(text);
        } catch (e) {
        }
        resolve({ status: res.statusCode, json });
      });
    });
    req.on('error', () => {
      failed++;
      resolve({ status: 0 });
    });
    req.setTimeout(60000, () => req.destroy());
    if (body) req.end(body);
    else req.end();
  });
}

const script = spawnSync(path.join(bin, 'webplan'), ['5', '2026-03-05', '1'], { encoding: 'utf8' }).stdout.trim();
const recording = (player) => `# zindrako replay --seed 5 --date 2026-03-05 --player ${player} /session.txt\n` +
                              script.replace(/ Esc Esc$/, '') + '\n';
const row = (player, n) =>
  `2026-03-05T14:${String(Math.floor(n / 60) % 60).padStart(2, '0')}:${String(n % 60).padStart(2, '0')}+01:00,` +
  `2026-03-05T14:00:00+01:00,1,${n},0,1,${n} + 2 =,${n + 2},${n + 2},30,10,1,${10 * n},${player}\r\n`;

let running = true, made = 0;
// One pupil: lines and scores wait until the server has them.
async function pupil(i) {
  const name = 'p' + i;
  const rec = recording(name);
  let key = null, n = 0, backoff = 1000;
  const waiting = [];
  const sent = (sentat[i] = []);
  let score = null;
  const t0 = Date.now() + Math.random() * 2000;
  let nextline = t0, nextscore = t0 + Math.random() * 40000;
  // A pupil signs in as they come, over the first 2 s as their answers
  // begin; with --together all at the same moment.
  if (!together) await new Promise((r) => setTimeout(r, t0 - Date.now()));
  while (running || waiting.length || score) {
    const now = Date.now();
    if (running && now >= nextline) {
      waiting.push(row(name, ++n));
      made++;
      nextline += 2000;
    }
    if (running && now >= nextscore) {
      score = { recording: rec, mode: 0, score: 16480 };
      nextscore += 40000;
    }
    if (!key) {
      const r = await request('POST', '/api/signin', JSON.stringify({ player: name }));
      if (r.status === 200) key = r.json.key;
    }
    let trouble = !key;
    if (key && waiting.length) {
      const batch = waiting.slice(0, 100);
      const now = Date.now();
      for (let k = n - waiting.length + 1; k <= n - waiting.length + batch.length; k++) sent[k] ??= now;
      const r = await request('POST', '/api/journal', JSON.stringify({ lines: batch }), { 'X-Session': key });
      if (r.status === 200) waiting.splice(0, batch.length);
      else if (r.status === 401) key = null;
      else trouble = true;
    }
    if (key && score) {
      const r = await request('POST', '/api/score', JSON.stringify(score), { 'X-Session': key });
      if (r.status === 200) score = null;
      else if (r.status === 401) key = null;
      else trouble = true;
    }
    if (trouble) {
      await new Promise((r) => setTimeout(r, backoff));
      backoff = Math.min(backoff * 2, 15000);
      continue;
    }
    backoff = 1000;
    const wait = Math.max(10, Math.min(nextline, nextscore) - Date.now());
    await new Promise((r) => setTimeout(r, running ? wait : 10));
  }
}
async function teacher() {
  let last = -1, fetched = 0;
  const heard = new Int32Array(pupils);  // each pupil's last problem told, told in order
  while (running) {
    if (!server) {
      await new Promise((r) => setTimeout(r, 500));
      continue;
    }
    const token = server.token;
    const r = await request('GET', `/api/teacher/events?after=${last}&token=${token}`);
    if (r.status !== 200) {
      last = -1;
      await new Promise((res) => setTimeout(res, 500));
      continue;
    }
    last = r.json.last;
    const now = Date.now();
    for (const e of r.json.events) {
      const p = e.type === 'line' ? Number(e.player.slice(1)) : -1;
      if (p >= 0 && e.problem > heard[p] && sentat[p]?.[e.problem] !== undefined) {
        heard[p] = e.problem;
        told.push(now - sentat[p][e.problem]);
      }
    }
    if (r.json.events.length && Date.now() - fetched > 2000) {
      fetched = Date.now();
      await request('GET', `/api/teacher/report?token=${token}`);
    }
  }
}

await start();
const began = Date.now();
const monitor = setInterval(watch, 200);
const restarts = restart ? setInterval(async () => {
  if (!running || !server) return;
  await kill9();
  await start();
}, restart * 1000) : null;
const all = [...Array.from({ length: pupils }, (_, i) => pupil(i)), teacher(), teacher(), teacher()];
await new Promise((r) => setTimeout(r, seconds * 1000));
const loaded = latencies.splice(0).sort((a, b) => a - b);
const kinds = {};
for (const [k, v] of Object.entries(bykind)) {
  const l = v.splice(0).sort((a, b) => a - b);
  kinds[k] = l.length ? { n: l.length, p50ms: l[Math.floor(0.5 * l.length)].toFixed(1),
                          p99ms: l[Math.min(l.length - 1, Math.floor(0.99 * l.length))].toFixed(1) } : null;
}
const loadrequests = requests;
const toldms = told.splice(0).sort((a, b) => a - b);
const toldq = (p) => (toldms.length ? toldms[Math.min(toldms.length - 1, Math.floor(p * toldms.length))] : null);
running = false;
if (restarts) clearInterval(restarts);
await Promise.all(all);
clearInterval(monitor);
watch();
cpu += server.cpunow || 0;
const lines = fs.readFileSync(path.join(data, 'QUORVEL.CSV'), 'utf8').split('\r\n').filter((l) => l && !l.startsWith('time,'));
const keys = new Set(lines.map((l) => l.split(',').slice(1, 4).join(',') + l.split(',').slice(-1)[0]));
server.p.kill('SIGTERM');
const q = (p) => loaded[Math.min(loaded.length - 1, Math.floor(p * loaded.length))].toFixed(1);
console.log(JSON.stringify({ pupils, seconds, restartevery: restart || null, cores, together,
                             requestspersecond: Math.round(loadrequests / seconds), p50ms: q(0.5), p99ms: q(0.99),
                             kinds, toldms: { n: toldms.length, p50: toldq(0.5), p99: toldq(0.99), max: toldq(1) }, cpuseconds: Number(cpu.toFixed(1)), peakmb: Number(peak.toFixed(1)), answered: made,
                             kept: keys.size, doubled: lines.length - keys.size, toomany429: refusedrate,
                             failedconnections: failed, wallseconds: Math.round((Date.now() - began) / 1000) }));
process.exit(0);
