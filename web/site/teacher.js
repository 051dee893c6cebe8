// The teacher's page of zindrako serve (/teacher?token=...): the class
// report, kept live by asking the server for the events after the last one
// seen (held until one comes), the day's challenge ranked, a heat map of
// pupils against kinds of problem, each pupil's facts up to 12 x 12, and
// the class word and lesson of the day every pupil's page is told.
'use strict';

(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const headers = { 'X-Token': token };
  const $ = (id) => document.getElementById(id);
  let report = null;
  let last = -1;

  function el(tag, text, attrs = {}) {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = text;
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    return e;
  }
  const pct = (right, answers) => (answers ? Math.round((100 * right) / answers) : 0);
  const secs = (s) => s.toFixed(1) + ' s';
  // Green for right and fast, through yellow, to red.
  function colour(right, answers, seconds) {
    if (!answers) return '';
    const speed = Math.max(0, Math.min(1, (8 - seconds) / 6));
    const good = (right / answers) * (0.5 + 0.5 * speed);
    return `hsl(${Math.round(120 * good)}, 65%, 28%)`;
  }

  async function getjson(path) {
    const r = await fetch(path, { headers, cache: 'no-store' });
    if (!r.ok) throw new Error(r.status === 403 ? 'the address lacks the teacher\'s token' : 'the server answered ' + r.status);
    return r.json();
  }

  // ---- the report -------------------------------------------------------------

  function table(t, head, rows) {
    t.replaceChildren();
    const tr = el('tr');
    head.forEach((h, i) => tr.append(el('th', h, { scope: 'col', class: i ? '' : 'name' })));
    t.append(tr);
    for (const r of rows) t.append(r);
  }

  function showclass() {
    table($('class'), ['Pupil', 'games', 'finished', 'answers', 'right', 'median time'],
          report.pupils.map((p) => {
            const tr = el('tr');
            tr.append(el('th', p.name, { scope: 'row' }), el('td', p.games), el('td', p.finished), el('td', p.answers),
                      el('td', pct(p.right, p.answers) + '%'), el('td', secs(p.seconds)));
            return tr;
          }));
  }

  const kindnames = ['addition', 'subtraction', 'multiplication', 'division', 'linear', 'quadratic'];
  function showheat() {
    table($('heat'), ['Pupil', ...kindnames], report.pupils.map((p) => {
      const tr = el('tr');
      tr.append(el('th', p.name, { scope: 'row' }));
      for (let k = 0; k < 6; k++) {
        const f = p.kinds.find((x) => x.kind === k);
        const td = el('td', f && f.answers ? `${pct(f.right, f.answers)}% ${secs(f.seconds)}` : '–');
        if (f && f.answers) td.style.background = colour(f.right, f.answers, f.seconds);
        tr.append(td);
      }
      return tr;
    }));
  }

  function showranking() {
    $('ranking').replaceChildren(...report.ranking.map((r) => el('li', `${r.player}: ${r.score} points, ${r.right} right, ${secs(r.seconds)}`)));
    $('ranking').hidden = !report.ranking.length;
    $('noranking').hidden = report.ranking.length > 0;
  }

  // A grid of a pupil's facts: rows and columns 1 to 12; a x b, or
  // (a x b) / a, coloured by right and speed.
  function grid(t, p, op, caption) {
    t.replaceChildren(el('caption', caption));
    const head = el('tr');
    head.append(el('th', op === '*' ? '×' : '÷', { scope: 'col' }));
    for (let b = 1; b <= 12; b++) head.append(el('th', b, { scope: 'col' }));
    t.append(head);
    for (let a = 1; a <= 12; a++) {
      const tr = el('tr');
      tr.append(el('th', a, { scope: 'row' }));
      for (let b = 1; b <= 12; b++) {
        const f = p && p.facts.find((x) => x.op === op && x.a === a && x.b === b);
        const what = op === '*' ? `${a} × ${b}` : `${a * b} ÷ ${a}`;
        const td = el('td', f ? `${pct(f.right, f.answers)}%` : '', { title: f ? `${what}: ${f.right} of ${f.answers} right, ${secs(f.seconds)}` : `${what}: not yet` });
        if (f) td.style.background = colour(f.right, f.answers, f.seconds);
        tr.append(td);
      }
      t.append(tr);
    }
  }

  function showfacts() {
    const pick = $('factpupil');
    const was = pick.value;
    pick.replaceChildren(...report.pupils.map((p) => new Option(p.name, p.name)));
    if (report.pupils.some((p) => p.name === was)) pick.value = was;
    const p = report.pupils.find((x) => x.name === pick.value);
    grid($('times'), p, '*', 'Multiplication: row × column');
    grid($('divide'), p, '/', 'Division: (row × column) ÷ row');
    $('missed').replaceChildren(...(p ? p.missed : []).map((m) => el('li', `${m.question} = ${m.answer}: missed ${m.times === 1 ? 'once' : m.times + ' times'}`)));
  }
  $('factpupil').onchange = showfacts;

  async function refresh() {
    report = await getjson('api/teacher/report');
    showclass();
    showheat();
    showranking();
    showfacts();
  }
  // The report again after answers came: soon, and at most every 2 s (each
  // is the whole class's), while the answers themselves show at once.
  let soon = null, refreshed = 0;
  function refreshsoon() {
    if (soon) return;
    soon = setTimeout(() => {
      soon = null;
      refreshed = Date.now();
      refresh().catch((e) => ($('status').textContent = 'The report: ' + e.message));
    }, Math.max(300, refreshed + 2000 - Date.now()));
  }

  // ---- the events, as they come -------------------------------------------------

  function tell(e) {
    if (e.type === 'line') {
      const li = el('li', `${e.player}: ${e.question} = ${e.typed || '(nothing)'}, ${e.right ? 'right' : 'wrong, the answer is ' + e.answer} (${secs(e.seconds)})`,
                    { class: e.right ? 'right' : 'wrong' });
      $('latest').prepend(li);
      $('nolatest').hidden = true;
      while ($('latest').children.length > 15) $('latest').lastChild.remove();
    } else if (e.type === 'refused') {
      $('refused').hidden = false;
      $('norefused').hidden = true;
      $('refused').prepend(el('li', e.challenge
        ? `${e.player}: a challenge of ${e.score} points whose answers the game's replay does not give`
        : `${e.player}: a score of ${e.score} that the game's replay does not give`));
    } else if (e.type === 'day') {
      $('daysaid').textContent = 'Set.';
    }
  }

  async function listen() {
    for (;;) {
      try {
        $('status').textContent = 'Live: answers show as they are given.';
        const got = await getjson('api/teacher/events?after=' + last);
        if (got.last < last) last = -1;  // the server started again
        for (const e of got.events) tell(e);
        if (got.events.length) refreshsoon();
        last = got.last;
      } catch (e) {
        $('status').textContent = 'Waiting for the server: ' + e.message;
        await new Promise((r) => setTimeout(r, 2000));
      }
    }
  }

  // ---- the day --------------------------------------------------------------------

  async function showday() {
    const d = await getjson('api/teacher/day');
    $('classword').value = d.classword;
    const sel = $('lesson');
    const uploaded = new Set(d.uploaded || []);
    const title = (l) => uploaded.has(l) ? l.replace(/\.txt$/, '').replace(/^lesson-/, '').replace(/-/g, ' ') + ' (uploaded)'
                                         : l.replace(/\.txt$/, '').replace(/-/g, ' ');
    sel.replaceChildren(new Option('none', ''), ...d.lessons.map((l) => new Option(title(l), l)));
    sel.value = d.lesson;
  }
  async function setday() {
    const r = await fetch('api/teacher/day', { method: 'POST', headers,
                                                 body: JSON.stringify({ classword: $('classword').value, lesson: $('lesson').value }) });
    $('daysaid').textContent = r.ok ? 'Set: the pupils\' pages take it when they start.' : 'Not set: ' + (await r.json()).error;
    return r.ok;
  }
  $('day').onsubmit = (e) => {
    e.preventDefault();
    setday();
  };
  // A lesson file uploaded: read by the game's own reader on the server,
  // kept there under a name of its own and set as the lesson of the day.
  $('lessonfile').onchange = async () => {
    const file = $('lessonfile').files[0];
    $('lessonfile').value = '';
    if (!file) return;
    const said = $('lessonsaid');
    try {
      const r = await fetch('api/teacher/lesson?name=' + encodeURIComponent(file.name),
                            { method: 'POST', headers, body: await file.arrayBuffer() });
      const got = await r.json();
      if (!r.ok) {
        said.textContent = `${file.name} was not taken: ${got.error}`;
        return;
      }
      const word = $('classword').value;
      await showday();
      $('classword').value = word;
      $('lesson').value = got.lesson;
      said.textContent = (await setday()) ? `${file.name} is the lesson of the day (${got.problems} problems).`
                                          : `${file.name} is kept, but not set.`;
    } catch (e) {
      said.textContent = `${file.name} was not taken: the server cannot be reached.`;
    }
  };

  $('dlcsv').href = 'api/teacher/journal?token=' + encodeURIComponent(token);
  $('dlpage').href = 'api/teacher/page?token=' + encodeURIComponent(token);
  $('project').onclick = () => {
    const on = document.body.classList.toggle('projector');
    $('project').setAttribute('aria-pressed', String(on));
  };

  refresh().then(showday).then(listen).catch((e) => ($('status').textContent = 'The report: ' + e.message));
  window.zindrakoteacher = { report: () => report, lines: () => $('latest').children.length };
})();
