// The page as a class's server (zindrako serve) serves it: the pupil signs
// in once (a name of the class's roster, and its PIN when the roster gives
// one), is shown as "Playing as Ann", and every journal line and score the
// game makes goes to the server. Each waits in the page's IndexedDB
// (database "zindrako-class", store "waiting") until the server says it is
// stored, so that a dropped network, a restarted server or a closed tab
// loses nothing; the server stores each line once by its key, however
// often it comes. A score goes with the session's recording and the score
// file the session began with, from which the server replays it; a
// challenge, once its program has ended, with its recording and its last
// line, by which the server verifies its answers before it ranks it.
// Served by anything else (no /api/roster), the page is as it was.
'use strict';

const zindrakoclass = (() => {
  const params = new URLSearchParams(location.search);
  const remembered = 'zindrako-class-pupil';
  const hisize = hsclayout.size;  // the score file's layout: hsclayout.js, made by the build
  let pupil = null;  // { player, pin, time } (time: the roster's clock of the pupil, "untimed" or xN, or '')
  let key = null;    // the session key the server gave
  let db = null;
  let base = null;   // the score file the session began with
  let last = null;   // the score file after the last save
  let sending = false, again = false, backoff = 1000, timer = null;
  // A challenge's recording waits under one key for the page's run, kept
  // with each of its lines, and goes once the program has ended (or the
  // page closes): the server replays a challenge once, whole.
  const challenging = params.has('challenge');
  const run = `c ${Date.now()} ${Math.random()}`;
  let running = true, challenge = null;
  let sequence = 0;  // the order the lines came in, which they are sent in

  function recall() {
    try {
      return JSON.parse(localStorage.getItem(remembered) || 'null');
    } catch (e) {
      return null;
    }
  }
  function remember(p) {
    try {
      localStorage.setItem(remembered, JSON.stringify(p));
    } catch (e) {
    }
  }

  // ---- the waiting lines and scores ---------------------------------------

  function opendb() {
    return new Promise((resolve) => {
      let req;
      try {
        req = indexedDB.open('zindrako-class', 1);
      } catch (e) {
        resolve(null);
        return;
      }
      req.onupgradeneeded = () => req.result.createObjectStore('waiting');
      req.onsuccess = () => resolve(req.result);
      req.onerror = req.onblocked = () => resolve(null);
    });
  }
  const memory = new Map();  // what waits when the browser keeps no IndexedDB
  // Keeps the items [id, item], in one transaction: all or none.
  function put(...items) {
    if (!db) {
      for (const [id, item] of items) memory.set(id, item);
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      const t = db.transaction('waiting', 'readwrite', { durability: 'strict' });
      for (const [id, item] of items) t.objectStore('waiting').put(item, id);
      t.oncomplete = resolve;
      t.onerror = t.onabort = () => {
        for (const [id, item] of items) memory.set(id, item);
        resolve();
      };
    });
  }
  function drop(ids) {
    for (const id of ids) memory.delete(id);
    if (!db) return Promise.resolve();
    return new Promise((resolve) => {
      const t = db.transaction('waiting', 'readwrite', { durability: 'strict' });
      for (const id of ids) t.objectStore('waiting').delete(id);
      t.oncomplete = t.onerror = t.onabort = resolve;
    });
  }
  function all() {
    const mem = [...memory.entries()].map(([id, item]) => ({ id, item }));
    if (!db) return Promise.resolve(mem);
    return new Promise((resolve) => {
      const out = [];
      const req = db.transaction('waiting').objectStore('waiting').openCursor();
      req.onsuccess = () => {
        const c = req.result;
        if (!c) {
          resolve(out.concat(mem));
          return;
        }
        out.push({ id: c.key, item: c.value });
        c.continue();
      };
      req.onerror = () => resolve(mem);
    });
  }

  // The challenge this run plays, while it plays.
  const held = (w) => running && w.id === run;
  // What this page sends, and counts as waiting: its pupil's, but the
  // challenge it plays. Pupils who share a device share its store: another's
  // lines and scores wait there until they sign in on it again, never sent
  // (and refused, and lost) under this one's key. Items kept before they
  // named their pupil are taken for this one's.
  const tosend = (w) => !held(w) && (!pupil || (w.item.player || pupil.player) === pupil.player);
  const pending = async () => (await all()).filter(tosend);

  // ---- talking to the server ------------------------------------------------

  async function post(path, body) {
    const headers = { 'Content-Type': 'application/json' };
    if (key) headers['X-Session'] = key;
    const r = await fetch(path, { method: 'POST', headers, body: JSON.stringify(body), cache: 'no-store' });
    let json = null;
    try {
      json = await r.json();
    } catch (e) {
    }
    return { status: r.status, json };
  }

  async function signin(p) {
    const r = await post('api/signin', { player: p.player, pin: p.pin || '' });
    if (r.status === 200) {
      key = r.json.key;
      return { player: r.json.player, time: r.json.time || '' };
    }
    return { error: (r.json && r.json.error) || 'the server did not answer (' + r.status + ')', status: r.status };
  }

  // Sends what waits, lines in batches and scores one by one, until nothing
  // waits or the server cannot be reached (then again later).
  async function send() {
    if (sending) {
      again = true;
      return;
    }
    sending = true;
    try {
      do {
        again = false;
        const waiting = await pending();
        const lines = waiting.filter((w) => w.item.kind === 'line')
                          .sort((a, b) => (a.item.sequence || 0) - (b.item.sequence || 0)).slice(0, 100);
        const scores = waiting.filter((w) => w.item.kind !== 'line');
        if (!lines.length && !scores.length) break;
        if (!key && !(await signin(pupil)).player) throw new Error('not signed in');
        const batches = [];
        if (lines.length) batches.push({ path: 'api/journal', ids: lines.map((w) => w.id),
                                         body: { lines: lines.map((w) => w.item.row) } });
        for (const s of scores)
          batches.push({ path: s.item.kind === 'score' ? 'api/score' : 'api/challenge', ids: [s.id], body: s.item.body });
        let later = false;
        for (const b of batches) {
          const r = await post(b.path, b.body);
          if (r.status === 401) {
            key = null;
            again = true;
            break;
          }
          // A challenge whose lines the server has not all: after them.
          if (r.status === 409) {
            later = true;
            continue;
          }
          // Stored, or never to be (not a journal line, not this pupil's,
          // a score its replay does not give): it waits no more.
          if (r.status === 200 || r.status === 400 || r.status === 403 || r.status === 413 || r.status === 422) {
            if (r.status !== 200) console.warn('zindrako serve refused:', r.json && r.json.error);
            await drop(b.ids);
            if (b.ids.includes(run)) challenge = null;
            again = true;
          } else {
            throw new Error('the server answered ' + r.status);
          }
        }
        if (later && !again) throw new Error('a challenge waits for its lines');
      } while (again);
      backoff = 1000;
    } catch (e) {
      // Offline, or the server away: try again a little later.
      clearTimeout(timer);
      timer = setTimeout(send, backoff);
      backoff = Math.min(backoff * 2, 15000);
    } finally {
      sending = false;
      shownumber();
    }
  }

  // ---- the page's parts -------------------------------------------------------

  let playing = null;
  async function shownumber() {
    if (!playing) return;
    const n = (await pending()).length;
    playing.querySelector('.waiting').textContent = n ? ` (${n} waiting to be sent)` : '';
  }

  function showplaying(player) {
    playing = document.createElement('span');
    playing.id = 'playing';
    playing.append('Playing as ');
    const b = document.createElement('b');
    b.textContent = player;
    playing.append(b, Object.assign(document.createElement('span'), { className: 'waiting' }), ' ');
    const change = document.createElement('button');
    change.textContent = 'Change';
    change.onclick = () => {
      try {
        localStorage.removeItem(remembered);
      } catch (e) {
      }
      const p = new URLSearchParams(location.search);
      p.delete('player');
      p.delete('pin');
      location.search = p.toString();
    };
    playing.append(change);
    document.querySelector('nav').prepend(playing);
  }

  // The sign-in form: the roster's names, or a name typed; a PIN when the
  // name chosen has one. Resolves once the server takes the sign-in.
  function ask(roster, said) {
    return new Promise((resolve) => {
      const form = document.createElement('form');
      form.id = 'signin';
      const h = document.createElement('h1');
      h.textContent = 'Who is playing?';
      const namelabel = document.createElement('label');
      namelabel.textContent = 'Your name ';
      let name;
      if (roster.roster) {
        name = document.createElement('select');
        for (const n of roster.names) name.append(new Option(n.name, n.name));
      } else {
        name = document.createElement('input');
        name.autocomplete = 'username';
      }
      name.id = 'signinname';
      namelabel.append(name);
      const pinlabel = document.createElement('label');
      pinlabel.textContent = ' PIN ';
      const pin = document.createElement('input');
      pin.id = 'signinpin';
      pin.type = 'password';
      pin.inputMode = 'numeric';
      pin.autocomplete = 'current-password';
      pinlabel.append(pin);
      const needspin = () => roster.roster && roster.names.some((n) => n.name === name.value && n.pin);
      const shown = () => (pinlabel.hidden = !needspin());
      name.onchange = shown;
      shown();
      const go = document.createElement('button');
      go.textContent = 'Play';
      const error = document.createElement('p');
      error.id = 'signinerror';
      error.setAttribute('role', 'alert');
      error.textContent = said || '';
      form.append(h, namelabel, pinlabel, ' ', go, error);
      form.onsubmit = async (e) => {
        e.preventDefault();
        const p = { player: name.value.trim(), pin: pin.value };
        if (!p.player) return;
        const r = await signin(p).catch(() => ({ error: 'the server cannot be reached' }));
        if (r.player) {
          form.remove();
          resolve({ player: r.player, pin: p.pin, time: r.time });
        } else {
          error.textContent = r.error;
        }
      };
      document.body.prepend(form);
      name.focus();
    });
  }

  // The lesson of the day, to start or not: resolves with its name, or
  // null for the plain game.
  function offer(name) {
    return new Promise((resolve) => {
      const form = document.createElement('form');
      form.id = 'todayslesson';
      const h = document.createElement('h1');
      h.textContent = 'Lesson of the day: ' + name.replace(/\.txt$/, '').replace(/^lesson-/, '').replace(/-/g, ' ');
      const start = document.createElement('button');
      start.id = 'startlesson';
      start.textContent = 'Start the lesson';
      const plain = document.createElement('button');
      plain.id = 'plaingame';
      plain.type = 'button';
      plain.textContent = 'Play the game instead';
      const chosen = (l) => {
        form.remove();
        resolve(l);
      };
      form.onsubmit = (e) => {
        e.preventDefault();
        chosen(name);
      };
      plain.onclick = () => chosen(null);
      form.append(h, start, ' ', plain);
      document.body.prepend(form);
      start.focus();
    });
  }

  // Whether the page is served by a class's server and, when it is, who
  // plays: { player, classword, scores, lesson } (scores: the class's score
  // file, null when the server is away; lesson: the lesson of the day when
  // the pupil chose to start it), or null.
  async function start() {
    let roster = null;
    let away = false;
    try {
      const r = await fetch('api/roster', { cache: 'no-store' });
      if (r.ok) roster = await r.json();
      else return null;
    } catch (e) {
      away = true;
    }
    const known = recall();
    if (away && !known) return null;  // not served, or never signed in here
    db = await opendb();
    if (!away) {
      const given = params.get('player') ? { player: params.get('player'), pin: params.get('pin') || '' } : known;
      let said = '';
      if (given) {
        const r = await signin(given).catch(() => ({ error: 'the server cannot be reached' }));
        if (r.player) pupil = { player: r.player, pin: given.pin, time: r.time };
        else said = r.error;
      }
      if (!pupil) pupil = await ask(roster, said);
      remember(pupil);
    } else {
      pupil = known;
    }
    showplaying(pupil.player);
    // The lesson of the day the teacher set, offered before the game starts
    // unless the address asks for a way of play of its own.
    let lesson = null;
    const asked = ['lesson', 'drill', 'challenge'].some((k) => params.has(k));
    if (roster && roster.lesson && /^[a-z0-9-]+\.txt$/.test(roster.lesson) && !asked)
      lesson = await offer(roster.lesson);
    let scores = null;
    if (!away) {
      try {
        const r = await fetch('api/scores', { cache: 'no-store' });
        if (r.ok) scores = new Uint8Array(await r.arrayBuffer());
      } catch (e) {
      }
    }
    addEventListener('online', send);
    send();
    // The class word of the challenge is the server's (the teacher's).
    const classword = roster ? roster.classword : null;
    return { player: pupil.player, time: pupil.time || '', classword, scores: scores && scores.length === hisize ? scores : null, line, began,
             saved, ended, lesson };
  }

  // ---- what the game makes ------------------------------------------------------

  // A journal line as the game appended it; waits under its own text, so
  // that the same line is never kept twice here either.
  // In a challenge, its recording so far waits with the line, in the same
  // step, so that the two never tell of different answers.
  function line(bytes, recording) {
    const row = new TextDecoder().decode(bytes);
    const items = [['l ' + row, { kind: 'line', player: pupil.player, row, sequence: Date.now() * 1000 + (sequence++ % 1000) }]];
    if (challenging && recording) {
      challenge = { recording: new TextDecoder().decode(recording), line: row };
      items.push([run, { kind: 'challenge', player: pupil.player, body: challenge }]);
    }
    put(...items).then(send);
  }

  // The program has ended: the challenge it played goes.
  function ended() {
    running = false;
    send();
  }
  // The page closes: the challenge goes while the page can still send it
  // (it waits too, sent again at the next start: the server ranks it once).
  addEventListener('pagehide', () => {
    if (!challenge || !key) return;
    fetch('api/challenge', { method: 'POST', keepalive: true, body: JSON.stringify(challenge),
                             headers: { 'Content-Type': 'application/json', 'X-Session': key } }).catch(() => {});
  });

  // The score file the program starts with.
  function began(bytes) {
    base = bytes ? new Uint8Array(bytes) : new Uint8Array(hisize);
    last = base;
  }

  function tobase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  // The entries of `after` that `before` does not hold, by table.
  function added(before, after) {
    const out = [];
    const dv = new DataView(after.buffer, after.byteOffset, after.length);
    const { tables, entries, tablesize, entrysize, score } = hsclayout;
    for (let m = 0; m < tables; m++) {
      const had = new Map();
      const at = (k) => m * tablesize + k * entrysize;
      const text = (b, k) => Array.from(b.subarray(at(k), at(k) + entrysize)).join(',');
      for (let k = 0; k < entries; k++) had.set(text(before, k), (had.get(text(before, k)) || 0) + 1);
      for (let k = 0; k < entries; k++) {
        const t = text(after, k);
        if (had.get(t)) had.set(t, had.get(t) - 1);
        else if (dv.getInt32(at(k) + score) !== 0) out.push({ mode: m, score: dv.getInt32(at(k) + score) });
      }
    }
    return out;
  }

  // The score file as a save left it, and the session's recording so far.
  function saved(bytes, recording) {
    if (!base || !bytes || bytes.length < hisize) return;
    const now = new Uint8Array(bytes.subarray(0, hisize));
    const fresh = added(last, now);
    last = now;
    if (!recording) return;
    const text = new TextDecoder().decode(recording);
    const b64 = tobase64(base);
    put(...fresh.map((e) => [`s ${pupil.player} ${Date.now()} ${Math.random()}`,
                             { kind: 'score', player: pupil.player,
                               body: { recording: text, base: b64, mode: e.mode, score: e.score } }]))
        .then(send);
  }

  // For the tests: how many of this pupil's lines, scores and challenges
  // wait to be sent.
  async function waiting() { return (await pending()).length; }

  return { start, waiting };
})();
