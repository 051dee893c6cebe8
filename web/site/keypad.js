// The on-screen keypad, for a device with no keyboard (a touch screen, a
// coarse pointer) and on any device with ?keypad: beside the picture, below
// it in portrait, the keys the screen in front takes, each a button named
// by its key. A tap on a menu line of the picture chooses it; at the name
// prompt a text field opens the device's own keyboard. A key pressed on a
// keyboard takes the keypad away again, unless ?keypad asked for it.
'use strict';

(() => {
  const forced = new URLSearchParams(location.search).has('keypad');
  const pad = document.getElementById('keypad');
  const keys = document.getElementById('keys');
  const form = document.getElementById('namefield');
  const field = document.getElementById('name');
  const canvas = document.getElementById('screen');

  // Each key by its name: the page's name of the physical key, its
  // character, and what the button shows where that is not its name.
  const named = { Enter: ['Enter', 0], Backspace: ['Backspace', 0, '\u232b'], Esc: ['Escape', 0], '-': ['Minus', 45],
                  '.': ['Period', 46], Up: ['ArrowUp', 0, '\u2191'], Down: ['ArrowDown', 0, '\u2193'],
                  Left: ['ArrowLeft', 0, '\u2190'], Right: ['ArrowRight', 0, '\u2192'], PgUp: ['PageUp', 0],
                  PgDn: ['PageDown', 0], Home: ['Home', 0], End: ['End', 0] };
  function keyof(name) {
    if (named[name]) return named[name];
    if (/^[0-9]$/.test(name)) return ['Digit' + name, name.charCodeAt(0)];
    return ['Key' + name, name.charCodeAt(0)];  // a letter, as typed with Shift
  }
  function press(name) {
    const [code, ch] = keyof(name);
    zindrako.key(code, ch);
  }

  // The keys of each kind of screen, in rows of four ("Enter:2" spans two).
  const layouts = {
    problem: ['7 8 9 Backspace', '4 5 6 -', '1 2 3 .', '0 Esc Enter:2'],
    hex: ['7 8 9 F', '4 5 6 E', '1 2 3 D', '0 A B C', 'Backspace Esc Enter:2'],
    viewer: ['Home Up PgUp Esc', 'Left Down Right Enter', 'End PgDn'],
    name: ['Backspace:2 Enter:2'],
    other: ['Esc:2 Enter:2'],
    // Before the game has told what it shows: the menu's keys and the answers'.
    none: ['7 8 9 Backspace', '4 5 6 -', '1 2 3 .', '0 A Esc Enter'],
  };
  function layout(kind) {
    if (kind === 'menu') return [zindrakoscreen.menu().map((m) => m.key).concat('Esc').join(' ')];
    return layouts[kind];
  }

  let on = false, running = false, visible = false, shownas = '';
  function render() {
    const kind = zindrakoscreen.kind();
    const rows = layout(kind);
    const sig = kind + ':' + rows.join('/');
    if (sig !== shownas) {
      shownas = sig;
      keys.replaceChildren();
      for (const row of rows) {
        for (const cell of row.split(' ')) {
          const [name, span] = cell.split(':');
          const b = document.createElement('button');
          b.type = 'button';
          b.textContent = keyof(name)[2] ?? name;
          if (keyof(name)[2]) b.setAttribute('aria-label', name);
          if (span) b.style.gridColumn = 'span ' + span;
          if (b.textContent.length > 1) b.className = 'word';
          b.dataset.key = name;
          keys.appendChild(b);
        }
      }
    }
    naming(visible && kind === 'name');
  }

  // The name field: what it holds is typed into the game's own field as
  // it changes (the letters added, Backspace for those taken away). A
  // letter may become two of the game's (Œ OE) or none (the field full):
  // each takes away as many as it gave.
  let sent = '', gave = [], prompt = null;
  function naming(yes) {
    if (yes === !form.hidden) return;
    form.hidden = !yes;
    sent = '';
    gave = [];
    prompt = zindrakoscreen.lastdrawn();
    field.value = '';
    if (yes) field.focus();
    else field.blur();
  }
  function typed() {
    const now = [...field.value], was = [...sent];
    let same = 0;
    while (same < now.length && same < was.length && now[same] === was[same]) same++;
    for (let i = same; i < was.length; i++)
      for (let n = gave.pop() ?? 1; n > 0; n--) press('Backspace');
    for (const c of now.slice(same)) {
      zindrakoscreen.flush();
      const before = zindrakoscreen.typed(prompt).length;
      zindrako.key('', c.codePointAt(0));
      zindrakoscreen.flush();
      gave.push(Math.max(0, zindrakoscreen.typed(prompt).length - before));
    }
    sent = field.value;
  }
  field.addEventListener('input', typed);
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    press('Enter');
  });

  // The keypad stands once the game has shown its first screen (not over
  // a class's sign-in, where it would have nothing to type into).
  function show(yes) {
    on = yes;
    place();
  }
  function place() {
    const was = visible;
    visible = on && running;
    pad.hidden = !visible;
    document.body.classList.toggle('keypad', visible);
    render();
    if (visible !== was) dispatchEvent(new Event('resize'));  // the picture takes the room that is left
  }

  keys.addEventListener('click', (e) => {
    const b = e.target.closest('button');
    if (!b) return;
    b.classList.add('hit');
    setTimeout(() => b.classList.remove('hit'), 120);
    if (!form.hidden && b.dataset.key === 'Backspace') {
      field.value = [...field.value].slice(0, -1).join('');  // the field's letter, so both stay alike
      typed();
    } else {
      press(b.dataset.key);
    }
  });
  // A tap keeps the focus where it is (the name field keeps the device's
  // keyboard open).
  pad.addEventListener('mousedown', (e) => {
    if (e.target.closest('#keys button')) e.preventDefault();
  });
  canvas.addEventListener('click', (e) => {
    if (!visible) return;
    const r = canvas.getBoundingClientRect();
    const key = zindrakoscreen.menuat(Math.floor(((e.clientY - r.top) / r.height) * 200));
    if (key) press(key);
  });

  const coarse = matchMedia('(pointer: coarse)');
  coarse.addEventListener('change', () => show(forced || coarse.matches));
  addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') show(true);
  }, true);
  addEventListener('keydown', (e) => {
    if (!forced && e.isTrusted && !e.target.closest('input, textarea')) show(false);
  }, true);
  zindrakoscreen.onchange(() => {
    running = true;
    place();
  });
  show(forced || coarse.matches);
})();
