// The screen as text: the texts the game draws (handed over at each key
// wait as {text, x, y} in the 320x200 screen's coordinates, x = y = -1 for
// a text that is said and not drawn) kept as what is on the screen now,
// and shown in the page's live region, one line of the screen to a
// paragraph, for the pupil's screen reader. The game never says that it
// cleared the screen: a text is taken as gone once another is drawn where
// it begins, or once the pixels where it begins change.
'use strict';

const zindrakoscreen = (() => {
  const lineh = 10;           // the font's line height: a line break moves down by it
  const cursor = /\u2588/g;   // the input field's cursor, a full block
  const region = document.getElementById('screentext');
  let held = new Map();       // "x,y" -> { text, x, y, mark }: the texts on the screen
  let said = [];              // the said-only texts of the last key wait
  let batch = null;           // the texts handed over since they were last taken in
  let rows = [];              // the screen's lines: { y, text }, top to bottom
  let told = false;           // a text has come: the program tells what it draws
  let last = null;            // where the last text of a key wait was drawn (the line being typed)
  let pending = null;         // the screen of the batch not yet taken in
  const listeners = [];

  // Where the text's first letter is drawn: past its leading line breaks.
  function start(t) {
    let x = t.x, y = t.y, i = 0;
    while (t.text[i] === '\r') {
      x = 0;
      y += lineh;
      i++;
    }
    return { x, y };
  }
  // The pixels of the first letter's cell (4 wide, a line high), or null
  // when it lies off the screen.
  function mark(t, shown) {
    const s = start(t);
    if (s.x < 0 || s.y < 0 || s.x > 319 || s.y > 199) return null;
    const out = [];
    for (let y = s.y; y < Math.min(200, s.y + lineh); y++)
      for (let x = s.x; x < Math.min(320, s.x + 4); x++) out.push(shown[y * 320 + x]);
    return out;
  }
  const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
  const blank = (text) => text.replace(cursor, '').trim() === '';

  // Takes in the texts of a key wait against the screen as now shown
  // (64000 palette indexes).
  function takein(items, shown) {
    if (items.length) told = true;
    const next = new Map(held);
    said = [];
    const fresh = new Set();
    for (const t of items) {
      if (typeof t.text !== 'string') continue;
      if (t.x < 0 || t.y < 0) {
        if (!blank(t.text)) said.push(t.text);
        continue;
      }
      const key = t.x + ',' + t.y;
      next.set(key, { text: t.text, x: t.x, y: t.y, mark: null });
      fresh.add(key);
      last = key;
    }
    for (const [key, t] of next) {
      const m = shown ? mark(t, shown) : null;
      const gone = blank(t.text) || (!fresh.has(key) && m && t.mark && !same(m, t.mark));
      if (gone) next.delete(key);
      else if (fresh.has(key)) t.mark = m;
    }
    held = next;
    rows = lines();
    show();
    for (const f of listeners) f();
  }

  // The held texts as the screen's lines: each text split at its line
  // breaks, the pieces on one line in order across it.
  function lines() {
    const at = new Map();
    for (const t of held.values()) {
      t.text.split('\r').forEach((piece, k) => {
        const text = piece.replace(cursor, '').replace(/\s+/g, ' ').trim();
        if (!text) return;
        const y = t.y + k * lineh;
        if (!at.has(y)) at.set(y, []);
        at.get(y).push({ x: k ? 0 : t.x, text });
      });
    }
    return [...at.entries()].sort((a, b) => a[0] - b[0])
        .map(([y, pieces]) => ({ y, text: pieces.sort((a, b) => a.x - b.x).map((p) => p.text).join(' ') }));
  }

  // The live region: what was said first, then the screen's lines; only
  // the paragraphs that changed are written, so that a screen reader reads
  // a typed digit alone and a new screen whole.
  function show() {
    if (!region) return;
    const texts = [...said, ...rows.map((r) => r.text)];
    const ps = region.children;
    texts.forEach((text, i) => {
      if (i >= ps.length) region.appendChild(document.createElement('p'));
      if (ps[i].textContent !== text) ps[i].textContent = text;
    });
    while (ps.length > texts.length) region.lastChild.remove();
  }

  // The kind of screen in front, for the keypad: 'menu', 'problem', 'hex'
  // (a problem of the hexadecimal game), 'viewer', 'name' (the name
  // prompt), 'other', or 'none' before any text has come.
  function kind() {
    if (!told) return 'none';
    const has = (re) => rows.some((r) => re.test(r.text));
    if (has(/^Congratulations, you have entered/)) return 'name';
    if (has(/^High scores for /)) return 'viewer';
    if (menu().length >= 3) return 'menu';
    const heading = rows.find((r) => /^Problem \d+, /.test(r.text));
    if (heading) return /hexadecimal/.test(heading.text) ? 'hex' : 'problem';
    return 'other';
  }
  // The menu's lines: their key ("1", "A") and the line's top.
  function menu() {
    return rows.map((r) => ({ key: /^([0-9A-Z])\. \S/.exec(r.text)?.[1], y: r.y })).filter((r) => r.key);
  }
  // The key of the menu line at the screen's line y (0-199), or null.
  function menuat(y) {
    if (kind() !== 'menu') return null;
    return menu().find((r) => y >= r.y && y < r.y + lineh)?.key ?? null;
  }

  // Takes in what was handed over, at once (the program sleeps again once
  // a key it was handed has been read).
  function flush() {
    if (!batch) return;
    const b = batch;
    batch = null;
    takein(b, pending());
  }

  return {
    // From the backend, at each key wait and each new picture: taken in
    // once the program sleeps, when the page has the screen it shows.
    screentext(items, shown) {
      batch = batch ? batch.concat(items) : Array.from(items);
      pending = shown;
      queueMicrotask(flush);
    },
    flush,
    // Where the last text was drawn, and what is typed at a prompt: the
    // text drawn last, none while that is still the prompt's (`since`).
    lastdrawn: () => last,
    typed: (since) => (last !== since && held.has(last) ? held.get(last).text.replace(cursor, '').trim() : ''),
    kind,
    menu,
    menuat,
    onchange: (f) => listeners.push(f),
  };
})();
