// What the page's tests share: the site served on 127.0.0.1, Debian's
// Chromium driven through puppeteer-core, key scripts typed into a page,
// the native replay, and screens compared by palette index.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const source = process.env.QUORVEL_SOURCE_DIR || path.resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
// ctest passes the build's QUORVEL_WEB_SITE; run by hand, the checkout's.
export const site = process.env.QUORVEL_WEB_SITE || path.join(source, 'build-web/site');
export const bin = process.env.QUORVEL_BIN_DIR || path.join(source, 'build/bin');
const golden = path.join(source, 'tests/golden');
const chromium = process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium';

// Why the tests cannot run here, or null.
export function missing() {
  if (!fs.existsSync(path.join(site, 'index.html'))) return 'no site: scripts/web-build.sh makes ' + site;
  if (!fs.existsSync(chromium)) return 'no Chromium at ' + chromium;
  if (!fs.existsSync(path.join(bin, 'webplan'))) return 'no native build with the tests in ' + bin;
  try {
    puppeteer();
  } catch (e) {
    return 'no puppeteer-core: scripts/web-deps.sh --test installs it';
  }
  return null;
}
function puppeteer() { return createRequire(path.join(source, 'web/package.json'))('puppeteer-core'); }

// A new empty folder under the system's temporary one, removed with all it
// holds when the process ends (the browser's profile too), unless
// QUORVEL_KEEP_SCRATCH is set.
const scratches = [];
process.on('exit', () => {
  if (process.env.QUORVEL_KEEP_SCRATCH) return;
  for (const d of scratches) fs.rmSync(d, { recursive: true, force: true });
});
export function scratchin(prefix) {
  const d = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratches.push(d);
  return d;
}
export function scratch() { return scratchin('zindrako-web-'); }

// python3's static server on a free port of 127.0.0.1: { url, stop() }.
export async function serve() {
  const p = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                  { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    p.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(m[1]);
    });
    p.on('exit', () => reject(new Error('the server did not start')));
  });
  return { url: `http://127.0.0.1:${port}/`, stop: () => p.kill() };
}

// A browser of its own profile, with downloads going to `downloads`.
export async function browser() {
  const args = ['--disable-background-networking', '--no-first-run', '--disable-component-update',
                '--disable-default-apps', '--disable-sync', '--metrics-recording-only'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = scratch();
  const b = await puppeteer().launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  b.downloads = scratch();
  b.profile = profile;
  return b;
}

// A page of the site at `query`, once the game waits for its first key.
// Runs body(browser) in a browser of a new profile, closed after.
export async function inbrowser(body) {
  const b = await browser();
  try {
    await body(b);
  } finally {
    await b.close();
  }
}

export async function open(b, url, query = '', before = null) {
  const page = await b.newPage();
  await page.setViewport({ width: 960, height: 760 });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  if (before) await page.evaluateOnNewDocument(before);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: b.downloads });
  await page.goto(url + query);
  await idle(page);
  return page;
}

// Waits until the game waits for a key again (a save may take a moment).
export async function idle(page) {
  await page.waitForFunction(() => zindrako.waiting() || zindrako.ended(), { polling: 20 });
}

// Types a key script of the replay's language: "text", key names, wait:N
// (left out: the page's ticks are the browser's clock's).
const keycodes = { Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Up: 'ArrowUp', Down: 'ArrowDown',
                   Left: 'ArrowLeft', Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown', Home: 'Home',
                   End: 'End', Tab: 'Tab' };
export async function keys(page, script) {
  for (const token of script.match(/"[^"]*"|\S+/g) || []) {
    if (token.startsWith('wait:')) continue;
    if (token.startsWith('"')) {
      for (const c of token.slice(1, -1)) {
        await page.keyboard.type(c);
        await idle(page);
      }
      continue;
    }
    if (!keycodes[token]) throw new Error('no key ' + token);
    await page.keyboard.press(keycodes[token]);
    await idle(page);
  }
}

// The keys of a game of menu key `mode` answered rightly, up to its name
// prompt; the rest of the script, from the name "T", after it.
export function plan(seed, date, mode) {
  const r = spawnSync(path.join(bin, 'webplan'), [String(seed), date, String(mode)], { encoding: 'utf8' });
  const script = r.stdout.trim();
  const at = script.indexOf('"T" Enter');
  return { toprompt: script.slice(0, at), script };
}

export async function shown(page) { return Buffer.from(await page.evaluate(() => zindrako.shown())); }

// The palette indexes of an 8-bit palette PNG of 320x200.
export function pngindexes(file) {
  const b = fs.readFileSync(file);
  let at = 8;
  const idat = [];
  while (at < b.length) {
    const n = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(b.subarray(at + 8, at + 8 + n));
    at += 12 + n;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const w = b.readUInt32BE(16), h = b.readUInt32BE(20);
  const out = Buffer.alloc(w * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (w + 1)], row = raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1));
    for (let x = 0; x < w; x++) {
      const a = x > 0 ? out[y * w + x - 1] : 0, up = y > 0 ? out[(y - 1) * w + x] : 0;
      const c = x > 0 && y > 0 ? out[(y - 1) * w + x - 1] : 0;
      let v = row[x];
      if (f === 1) v += a;
      else if (f === 2) v += up;
      else if (f === 3) v += (a + up) >> 1;
      else if (f === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      out[y * w + x] = v & 255;
    }
  }
  return out;
}
export function goldenindexes(name) { return pngindexes(path.join(golden, name + '.png')); }

// Runs the native replay in a new directory holding the font pair and
// `files`; returns the directory and the status.
export function nativereplay(script, args, files = {}) {
  const dir = scratch();
  for (const f of ['QUORFONT.BMP', 'QUORFONT.BMX']) fs.copyFileSync(path.join(bin, f), path.join(dir, f));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(bin, 'quorvel-replay'), [...args, '--shots', dir], { cwd: dir, input: script });
  return { dir, status: r.status };
}

// A file the page downloads (by clicking the button `id`), once it is whole.
export async function downloaded(b, page, id, name) {
  const file = path.join(b.downloads, name);
  fs.rmSync(file, { force: true });
  await page.click('#' + id);
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 25));
  return fs.readFileSync(file);
}

// The stored file as the page's storage holds it.
export async function stored(page, name) {
  const bytes = await page.evaluate((n) => new Promise((resolve) => {
    const req = indexedDB.open('zindrako', 1);
    req.onsuccess = () => {
      const get = req.result.transaction('files').objectStore('files').get(n);
      get.onsuccess = () => resolve(get.result ? Array.from(new Uint8Array(get.result)) : null);
    };
  }), name);
  return bytes ? Buffer.from(bytes) : null;
}

// The names and scores of table `mode` (0-6) of a score file.
export function entries(hsc, mode) {
  const list = [];
  for (let k = 0; k < 200; k++) {
    const o = mode * 8600 + k * 43, s = hsc.readInt32BE(o + 32);
    if (s === 0) break;
    list.push({ name: hsc.toString('latin1', o, o + 32).replace(/\0+$/, ''), score: s });
  }
  return list;
}

// Runs the native quorvel-stats in a new directory holding the font pair
// and `files`: its output and the directory.
export function nativestats(args, files) {
  const dir = scratch();
  for (const f of ['QUORFONT.BMP', 'QUORFONT.BMX']) fs.copyFileSync(path.join(bin, f), path.join(dir, f));
  for (const [name, bytes] of Object.entries(files)) if (bytes) fs.writeFileSync(path.join(dir, name), bytes);
  const r = spawnSync(path.join(bin, 'quorvel-stats'), args, { cwd: dir, encoding: 'latin1', env: { PATH: '/usr/bin:/bin' } });
  return { dir, out: r.stdout, status: r.status };
}
