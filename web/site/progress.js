// The Progress page: what `zindrako stats` shows (the summary per game and
// kind of problem, the last game's review, the chart), made by the same
// program (quorvel-stats.js) from the browser's journal and score file.
'use strict';

(async () => {
  const params = new URLSearchParams(location.search);
  const status = document.getElementById('status');
  const db = await zindrakostore.opendb();
  if (!db) {
    status.textContent = 'This browser does not let the game store anything here, so there is no journal to read.';
    return;
  }
  const files = {};
  for (const name of ['QUORVEL.CSV', 'QUORVEL.HSC']) files[name] = await zindrakostore.getfile(db, name);
  const [bmp, bmx] = await Promise.all(['QUORFONT.BMP', 'QUORFONT.BMX'].map(async (f) =>
    new Uint8Array(await (await fetch(f)).arrayBuffer())));
  // The player the game names (?player=), else every line of this browser.
  const who = params.get('player') ? ['--player', params.get('player')] : ['--all'];

  // One run of the program with these options: what it writes, and the
  // chart when it drew one.
  async function stats(args) {
    const out = [];
    let chart = null;
    const m = await zindrakostats({
      print: (line) => out.push(line),
      printErr: (line) => console.warn(line),
      preRun: [(mod) => {
        mod.FS.writeFile('QUORFONT.BMP', bmp);
        mod.FS.writeFile('QUORFONT.BMX', bmx);
        for (const [name, bytes] of Object.entries(files))
          if (bytes) mod.FS.writeFile(name, bytes);
      }],
    });
    try {
      m.callMain([...who, ...args]);
    } catch (e) {
      if (!(e instanceof Object && e.name === 'ExitStatus')) throw e;
    }
    try {
      chart = m.FS.readFile('/chart.png');
    } catch (e) {
    }
    return { text: out.join('\n'), chart };
  }

  document.getElementById('summary').textContent = (await stats([])).text;
  document.getElementById('last').textContent = (await stats(['--last'])).text;
  const plotted = await stats(['--plot', '/chart.png']);
  if (plotted.chart) {
    const img = document.getElementById('chart');
    img.src = URL.createObjectURL(new Blob([plotted.chart], { type: 'image/png' }));
    img.hidden = false;
  }
  status.textContent = files['QUORVEL.CSV'] ? '' : 'No games in the journal yet.';
  status.hidden = !!files['QUORVEL.CSV'];
})();
