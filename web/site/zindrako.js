// The page of the game: starts the program (quorvel.js) on the canvas, hands
// it the keys, and keeps its score file and journal in the browser's storage
// (IndexedDB), written through after every save and journal line. Two tabs
// take turns under the browser's lock (navigator.locks) and each save
// starts from the stored file as it is then. Each save's file waits in
// localStorage until the storage has it, so that a page closed while a name
// is typed or at any moment of its save leaves it there, merged in at the
// next start (an entry held already is not placed again).
'use strict';

const zindrako = (() => {
  const files = ['QUORVEL.HSC', 'QUORVEL.CSV'];
  const hisize = hsclayout.size;  // the score file's layout: hsclayout.js, made by the build
  const stashprefix = 'zindrako-stash-';
  const params = new URLSearchParams(location.search);
  const scaling = scalings[params.get('scaling')] ?? 0;  // scalings.js, made by the build
  // The lesson of ?lesson=, one of the site's lessons/ by its file name.
  // A served page may start the lesson of the day instead (class.js).
  let lesson = /^[a-z0-9-]+\.txt$/.test(params.get('lesson') ?? '') ? params.get('lesson') : null;
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const ctx = canvas.getContext('2d');
  let game = null;     // the program's module once it runs
  let waiting = null;  // the key wait's wakeUp while it waits
  let hiding = false;  // the page is being closed
  let ended = false;
  let db = null;       // the storage; null when the browser refuses it
  let release = null;  // gives back the lock a save holds
  let locking = null;  // wakes a save that waits for the lock or the stored file
  let served = null;   // the class's server (class.js), when zindrako serve serves the page
  const written = [];  // the program's output, shown at its end
  // For bench/web.mjs: when the first key wait began and the last picture
  // was drawn (ms since the navigation), and the last key's event time.
  const timing = { firstwait: 0, drawn: 0, key: 0 };

  function note(text) {
    const n = document.getElementById('note');
    n.textContent = text;
    n.hidden = false;
  }
  let refusedsaid = false;
  function refused() {
    if (!refusedsaid) {
      refusedsaid = true;
      note('This browser does not let the game store its files here (a private window, or its storage is full): ' +
           'scores and the journal will not be kept after the page closes; "Download scores" keeps them.');
    }
  }

  // ---- the storage (storage.js) -----------------------------------------

  const { opendb, withlock } = zindrakostore;
  const getfile = (name) => zindrakostore.getfile(db, name);
  // Once the storage has refused a write, the files here are the only
  // whole ones: they are no longer replaced by the stored ones.
  let unstored = false;
  const putfile = (name, bytes) => zindrakostore.putfile(db, name, bytes).then((ok) => {
    if (!ok) {
      unstored = true;
      refused();
    }
    return ok;
  });
  function readhere(name) {
    try {
      return game.FS.readFile(name);
    } catch (e) {
      return null;
    }
  }

  // ---- score files merged entry by entry ----------------------------------
  // By the game's own rule, in the program quorvel-merge.js (hsmerge): each
  // entry of the files `from` placed into `into` as a save of another copy
  // of the game places its new one, those `into` holds already not again.
  // The merged file (`into` itself when nothing was placed) and how many
  // entries were placed.

  function loadscript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }
  async function mergescores(into, from) {
    if (typeof zindrakomerge === 'undefined') await loadscript('quorvel-merge.js');
    const out = [];
    const names = from.map((f, i) => `/from${i}.hsc`);
    const m = await zindrakomerge({
      print: (line) => out.push(line),
      printErr: (line) => console.warn(line),
      preRun: [(mod) => {
        if (into) mod.FS.writeFile('QUORVEL.HSC', into);
        from.forEach((f, i) => mod.FS.writeFile(names[i], f));
      }],
    });
    m.callMain(names);
    const placed = Number(out[0]) || 0;
    return { merged: placed ? m.FS.readFile('QUORVEL.HSC') : into, placed };
  }

  function tobase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function frombase64(text) {
    const s = atob(text);
    const b = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);
    return b;
  }
  // The page's own stash: its score file, while the storage may not have it.
  const stashkey = stashprefix + Date.now() + '-' + Math.random();
  function stash(bytes) {
    try {
      localStorage.setItem(stashkey, tobase64(bytes));
      return true;
    } catch (e) {
      return false;
    }
  }
  function unstash() {
    try {
      localStorage.removeItem(stashkey);
    } catch (e) {
    }
  }
  function stashes() {
    const keys = [];
    try {
      for (let i = 0; i < localStorage.length; i++)
        if (localStorage.key(i).startsWith(stashprefix)) keys.push(localStorage.key(i));
    } catch (e) {
    }
    return keys.sort();
  }

  // The stored files at start, with what pages closed at the name prompt
  // left merged in first.
  async function loadstored() {
    db = await opendb();
    const found = {};
    if (!db) {
      refused();
      return found;
    }
    await withlock(async () => {
      let hsc = await getfile('QUORVEL.HSC');
      const left = stashes();
      const files = left.map((key) => frombase64(localStorage.getItem(key))).filter((b) => b.length >= hisize);
      let placed = 0;
      if (files.length) ({ merged: hsc, placed } = await mergescores(hsc, files));
      if (left.length && (!placed || (await putfile('QUORVEL.HSC', hsc))))
        for (const key of left) localStorage.removeItem(key);
      if (hsc) found['QUORVEL.HSC'] = hsc;
      const csv = await getfile('QUORVEL.CSV');
      if (csv) found['QUORVEL.CSV'] = csv;
    });
    return found;
  }

  // ---- what the backend asks of the page (platform/web/web.js) -----------

  // The screen's text (screentext.js) is checked against each new picture
  // too: a text wiped away is no longer on the screen.
  const shownview = () => game.HEAPU8.subarray(game._web_shown(), game._web_shown() + 64000);
  const web = {
    present() {
      draw();
      zindrakoscreen.screentext([], shownview);
    },
    // The texts drawn since the last key wait.
    screentext: (items) => zindrakoscreen.screentext(items, shownview),
    waitkey(wakeUp) {
      if (!timing.firstwait) timing.firstwait = performance.now();
      waiting = wakeUp;
    },
    lockfile(name, wakeUp) {
      if (!db || hiding) {
        wakeUp();
        return;
      }
      // A close while the lock or the stored file is awaited wakes the
      // program at once (onhide): it saves into the page's own file, which
      // waits in localStorage.
      let woken = false;
      locking = () => {
        woken = true;
        wakeUp();
      };
      withlock(() => new Promise((done) => {
        if (woken) {
          done();
          return;
        }
        release = done;
        getfile(name).then((stored) => {
          if (woken) return;
          locking = null;
          if (stored && !unstored) game.FS.writeFile(name, stored);
          wakeUp();
        });
      }));
    },
    unlockfile(name, wakeUp) {
      const done = release || (() => {});
      release = null;
      const bytes = readhere(name);
      if (served && name === 'QUORVEL.HSC') served.saved(bytes, readhere('/session.txt'));
      // The file waits in localStorage, written at once, until the storage
      // has it: a page closed meanwhile leaves it there for the next start.
      const stashed = db && bytes && stash(bytes);
      if (hiding) {
        // No time for the storage, nor the lock, without which the write
        // could undo another tab's save: only when the stash failed.
        if (db && bytes && !stashed) putfile(name, bytes);
        done();
        wakeUp();
        return;
      }
      if (!db || !bytes) {
        done();
        wakeUp();
        return;
      }
      putfile(name, bytes).then((ok) => {
        if (ok && stashed) unstash();
        done();
        wakeUp();
      });
    },
    appendstored(name, bytes, head, mend, wakeUp) {
      if (served && name === 'QUORVEL.CSV') served.line(bytes, readhere('/session.txt'));
      if (!db) {
        wakeUp();
        return;
      }
      withlock(async () => {
        const stored = await getfile(name);
        let whole;
        if (stored) {
          // A cut last line is ended first, by pf_appendfile's rule, whose
          // home is pf_lineend in platform/common/filerules.cpp: kept alike here,
          // where only the page has the stored file.
          const last = stored.length ? stored[stored.length - 1] : 10;
          const end = new TextEncoder().encode(last === 10 ? '' : last === 13 ? '\n' : mend);
          whole = new Uint8Array(stored.length + end.length + bytes.length);
          whole.set(stored);
          whole.set(end, stored.length);
          whole.set(bytes, stored.length + end.length);
        } else {
          whole = readhere(name) || bytes;
        }
        if (await putfile(name, whole)) game.FS.writeFile(name, whole);
      }).then(() => wakeUp());
    },
  };

  // ---- the screen ---------------------------------------------------------

  function draw() {
    if (!game || ended) return;
    const dpr = window.devicePixelRatio || 1;
    const area = frame.getBoundingClientRect();
    const at = game._web_picture(Math.max(1, Math.round(area.width * dpr)), Math.max(1, Math.round(area.height * dpr)),
                                 scaling);
    const w = game._web_picturew(), h = game._web_pictureh();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = h / dpr + 'px';
    ctx.putImageData(new ImageData(new Uint8ClampedArray(game.HEAPU8.buffer, at, w * h * 4), w, h), 0, 0);
    timing.drawn = performance.now();
  }

  function download(bytes, name, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  function screenshot() {
    if (!game || ended || game._web_shot() !== 0) return;
    const d = new Date(), two = (n) => String(n).padStart(2, '0');
    const name = `zindrako-${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-` +
                 `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`;
    download(game.FS.readFile('/shot.png'), name, 'image/png');
  }

  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // ---- keys ---------------------------------------------------------------

  let wantfull = params.has('fullscreen');
  function onkey(e) {
    if (wantfull) {
      wantfull = false;  // the browser goes fullscreen only on the player's doing
      fullscreen();
    }
    if (e.code === 'F11' || (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter'))) {
      e.preventDefault();
      fullscreen();
      return;
    }
    if (e.code === 'F12') {
      e.preventDefault();
      screenshot();
      return;
    }
    if (!game || ended || e.ctrlKey || e.metaKey || e.target.closest('input, textarea, select')) return;
    // A button or link of the page that has the focus keeps the keys that
    // work it; every other key is the game's.
    if (e.target.closest('button, a') && ['Enter', 'NumpadEnter', 'Space', 'Tab'].includes(e.code)) return;
    timing.key = e.timeStamp;
    e.preventDefault();
    sendkey(e.code, [...e.key].length === 1 ? e.key.codePointAt(0) : 0, e.getModifierState('NumLock'));
  }
  // Hands the game a key: the page's name of the physical key, and its
  // character's code point or 0 (also for the on-screen keypad).
  function sendkey(name, ch, numlock = true) {
    if (!game || ended) return;
    // Not through ccall, which waits for the sleeping program to finish.
    const code = new TextEncoder().encode(name + '\0'), at = game._malloc(code.length);
    game.HEAPU8.set(code, at);
    game._web_key(at, ch, numlock ? 1 : 0);
    game._free(at);
    wake();
  }
  function wake() {
    if (waiting) {
      const w = waiting;
      waiting = null;
      resume(w);
    }
  }
  function resume(w) {
    try {
      w();
    } catch (e) {
      if (!(e instanceof Object && e.name === 'ExitStatus')) throw e;  // the program's end, thrown to stop it
    }
  }

  // Closing the page ends the program as closing the window does: a name
  // being typed is entered as it stands and saved, and a save waiting for
  // the lock or the stored file goes on at once, into localStorage (there
  // is no time left for the storage).
  function onhide() {
    if (!game || ended) return;
    hiding = true;
    game._web_close();
    if (locking) {
      const w = locking;
      locking = null;
      resume(w);
    }
    wake();
  }

  function onexit(status) {
    ended = true;
    waiting = null;
    if (served) served.ended();
    document.getElementById('game').hidden = true;
    const end = document.getElementById('ended');
    end.hidden = false;
    const said = written.join('\n');
    document.getElementById('endtext').textContent =
        (status === 0 ? 'The game has ended.' : `The game has ended (status ${status}).`) + (said ? ' ' + said : '');
  }

  // ---- the program --------------------------------------------------------

  function programargs() {
    const args = [];
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    if (params.has('date')) args.push('--date', params.get('date'));
    if (params.has('record') || served) args.push('--record', '/session.txt');
    if (params.has('drill')) args.push('--drill');
    if (params.has('challenge')) args.push('--challenge');
    // The roster's clock of a served pupil, else the page's own.
    if (served && served.time === 'untimed') args.push('--untimed');
    else if (served && served.time) args.push('--time', served.time);
    else if (params.has('untimed')) args.push('--untimed');
    if (lesson) args.push('--lesson', '/lessons/' + lesson);
    for (const k of ['player', 'class', 'time', 'palette'])
      if (k === 'player' && served) args.push('--player', served.player);
      else if (k === 'class' && served && served.classword) {
        if (params.has('challenge')) args.push('--class', served.classword);  // an option of the challenge alone
      }
      else if (k === 'time' && served && served.time) continue;
      else if (params.get(k)) args.push('--' + k, params.get(k));
    return args;
  }

  async function fetchbytes(path) {
    const r = await fetch(path);
    if (!r.ok) throw new Error(path + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  async function start() {
    document.addEventListener('keydown', onkey);
    addEventListener('pagehide', onhide);
    addEventListener('resize', draw);
    document.getElementById('again').onclick = () => location.reload();
    // Served to a class: its pupil signs in first, and plays on its table.
    if (typeof zindrakoclass !== 'undefined') served = await zindrakoclass.start();
    if (served && served.lesson) lesson = served.lesson;
    const [bmp, bmx, lessonbytes, stored] = await Promise.all([
      fetchbytes('QUORFONT.BMP'), fetchbytes('QUORFONT.BMX'),
      lesson ? fetchbytes('lessons/' + lesson).catch(() => null) : null,
      loadstored(),
    ]);
    if (served && served.scores) {
      stored['QUORVEL.HSC'] = served.scores;
      if (db) await withlock(() => putfile('QUORVEL.HSC', served.scores));
    }
    if (served) served.began(stored['QUORVEL.HSC']);
    await zindrakogame({
      arguments: programargs(),
      web,
      print: (line) => written.push(line),
      printErr: (line) => {
        written.push(line);
        console.warn(line);
      },
      onExit: onexit,
      preRun: [(m) => {
        game = m;  // before main runs, which draws its first screen
        m.FS.writeFile('QUORFONT.BMP', bmp);
        m.FS.writeFile('QUORFONT.BMX', bmx);
        m.FS.mkdir('/lessons');
        if (lessonbytes) m.FS.writeFile('/lessons/' + lesson, lessonbytes);
        for (const name of files)
          if (stored[name]) m.FS.writeFile(name, stored[name]);
        // A stored score file was saved under the lock, whose file the
        // folder then holds: the viewer reads the scores afresh under it.
        // The lock file's name is the platform's (pf_lockname in
        // platform/common/filerules.cpp): the file's name and ".lock".
        if (stored['QUORVEL.HSC']) m.FS.writeFile('QUORVEL.HSC.lock', new Uint8Array(0));
      }],
    });
  }

  // ---- the buttons --------------------------------------------------------

  async function storedorhere(name) {
    if (db && !unstored) {
      const s = await getfile(name);
      if (s) return s;
    }
    return game ? readhere(name) : null;
  }
  async function downloadfile(name, type, as = name) {
    const bytes = await storedorhere(name);
    if (bytes) download(bytes, as, type);
    else note(name + ': nothing kept yet.');
  }
  async function loadscores(file) {
    const from = new Uint8Array(await file.arrayBuffer());
    if (from.length < hisize) {
      note(file.name + ' is not a score file: it is shorter than ' + hisize + ' bytes.');
      return;
    }
    let placed = 0;
    const merge = async () => {
      const m = await mergescores(await storedorhere('QUORVEL.HSC'), [from]);
      placed = m.placed;
      if (!db || (await putfile('QUORVEL.HSC', m.merged))) game.FS.writeFile('QUORVEL.HSC', m.merged);
    };
    await (db ? withlock(merge) : merge());
    note(`${file.name}: ${placed} ${placed === 1 ? 'entry' : 'entries'} merged into the scores.`);
  }

  // A button clicked or tapped gives the focus back, so that the keys
  // typed next go on to the game (a button worked from the keyboard keeps it).
  document.addEventListener('click', (e) => {
    const b = e.target.closest && e.target.closest('button');
    if (b && e.detail > 0) b.blur();
  });
  document.getElementById('dlscores').onclick = () => downloadfile('QUORVEL.HSC', 'application/octet-stream');
  const session = document.getElementById('dlsession');
  session.hidden = !params.has('record');
  session.onclick = () => {
    const bytes = game && readhere('/session.txt');
    if (bytes) download(bytes, 'session.txt', 'text/plain');
  };
  // The journal named after its pupil, when the page knows who plays, so
  // that a class's downloads do not all have one name.
  document.getElementById('dljournal').onclick = () => {
    const who = (served && served.player) || params.get('player') || '';
    const name = who ? 'QUORVEL-' + who.replace(/[^A-Za-z0-9_-]+/g, '_') + '.csv' : 'QUORVEL.CSV';
    downloadfile('QUORVEL.CSV', 'text/csv', name);
  };
  const picker = document.getElementById('scorefile');
  document.getElementById('loadscores').onclick = () => picker.click();
  picker.onchange = () => {
    if (picker.files[0]) loadscores(picker.files[0]);
    picker.value = '';
  };

  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  start().catch((e) => {
    note('The game could not start: ' + e.message);
  });

  // For the tests: the screen as shown, 64000 palette indexes.
  return {
    shown: () => (game ? Array.from(game.HEAPU8.subarray(game._web_shown(), game._web_shown() + 64000)) : null),
    waiting: () => waiting !== null,
    ended: () => ended,
    timing: () => ({ ...timing }),
    key: sendkey,
  };
})();
