// The web build's figures for BENCHMARKS.md (node bench/web.mjs, after
// scripts/web-build.sh and scripts/web-deps.sh --test):
// - the browser's processor time over 30 s idle at the menu, idle in a
//   problem, and showing a blank page, in three browsers side by side;
// - navigation to the menu waiting for its first key, on 127.0.0.1, the first
//   visit and later ones;
// - what the site downloads, as it is and gzip -9;
// - key to picture: a key's event to the picture drawn on the canvas, and
//   to the next frame, at 960x720.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import * as h from '../tests/web/harness.mjs';

const idle = Number(process.env.IDLE_SECONDS || 30), rounds = Number(process.env.ROUNDS || 20);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const p90 = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length * 0.9)];
const fmt = (x) => x.toFixed(2);

// Processor time (user + system, s) of a process and all its children.
function cputime(pid) {
  const tick = 100;  // USER_HZ
  let total = 0;
  const kids = new Map();
  for (const p of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const rest = f.slice(f.lastIndexOf(')') + 2).split(' ');
      kids.set(Number(p), { ppid: Number(rest[1]), time: (Number(rest[11]) + Number(rest[12])) / tick });
    } catch (e) {
    }
  }
  const walk = (q) => {
    total += kids.get(q)?.time || 0;
    for (const [c, k] of kids) if (k.ppid === q) walk(c);
  };
  walk(pid);
  return total;
}

const server = await h.serve();
const out = [];

// Idle, side by side.
{
  const setups = [['blank page', 'about:blank', null], ['menu', '', null], ['in a problem', '?seed=31', '"1"']];
  const browsers = [];
  for (const [what, query, keys] of setups) {
    const b = await h.browser();
    if (query === 'about:blank') {
      const p = await b.newPage();
      await p.goto('about:blank');
    } else {
      const p = await h.open(b, server.url, query);
      if (keys) await h.keys(p, keys);
    }
    browsers.push({ what, b });
  }
  await new Promise((r) => setTimeout(r, 2000));
  const before = browsers.map(({ b }) => cputime(b.process().pid));
  await new Promise((r) => setTimeout(r, idle * 1000));
  const after = browsers.map(({ b }) => cputime(b.process().pid));
  out.push(`Idle for ${idle} s, the browser's processor time (all its processes):`);
  browsers.forEach(({ what }, i) => out.push(`  ${what}: ${fmt(after[i] - before[i])} s`));
  for (const { b } of browsers) await b.close();
}

// Navigation to the menu.
{
  const b = await h.browser();
  const first = [], later = [];
  const p = await h.open(b, server.url);
  first.push((await p.evaluate(() => zindrako.timing())).firstwait);
  for (let i = 0; i < 9; i++) {
    await p.goto(server.url + '?again=' + i);
    await h.idle(p);
    later.push((await p.evaluate(() => zindrako.timing())).firstwait);
  }
  out.push(`Navigation to the menu waiting for a key: first visit ${fmt(first[0])} ms; ` +
           `the next 9 (cached): median ${fmt(median(later))} ms, p90 ${fmt(p90(later))} ms`);
  await b.close();
}

// What the menu's page loads: itself, the scripts and style it names, the
// program and the font.
{
  const html = fs.readFileSync(path.join(h.site, 'index.html'), 'utf8');
  const named = [...html.matchAll(/(?:src|href)="([\w.-]+\.(?:js|css))"/g)].map((m) => m[1]);
  const files = ['index.html', ...named, 'quorvel.wasm', 'QUORFONT.BMP', 'QUORFONT.BMX'];
  let raw = 0, gz = 0;
  out.push('Downloads of the game\'s page (bytes, as is / gzip -9):');
  for (const f of files) {
    const b = fs.readFileSync(path.join(h.site, f)), z = zlib.gzipSync(b, { level: 9 }).length;
    raw += b.length;
    gz += z;
    out.push(`  ${f}: ${b.length} / ${z}`);
  }
  out.push(`  the page in all: ${raw} / ${gz}`);
}

// Key to picture at 960x720 (the frame of the page at 960x720 gives a
// 960x720 picture).
{
  const b = await h.browser();
  const p = await h.open(b, server.url);
  await p.setViewport({ width: 960, height: 720 + 60 });
  await p.evaluate(() => dispatchEvent(new Event('resize')));
  const size = await p.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
  const drawn = [], framed = [];
  for (let i = 0; i < rounds; i++) {
    for (const key of ['0', 'Escape']) {
      const t = await p.evaluate((k) => new Promise((resolve) => {
        const e = new KeyboardEvent('keydown', { key: k, code: k === '0' ? 'Digit0' : 'Escape', bubbles: true });
        document.body.dispatchEvent(e);
        const d = zindrako.timing();
        requestAnimationFrame(() => resolve({ key: d.key, drawn: d.drawn, frame: performance.now() }));
      }), key);
      drawn.push(t.drawn - t.key);
      framed.push(t.frame - t.key);
    }
  }
  out.push(`Key to picture, ${size[0]}x${size[1]}, ${drawn.length} keys (instructions and back): ` +
           `to drawn median ${fmt(median(drawn))} ms, p90 ${fmt(p90(drawn))} ms; ` +
           `to the next frame median ${fmt(median(framed))} ms`);
  await b.close();
}

server.stop();
console.log(out.join('\n'));
