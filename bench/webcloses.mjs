// The page closed at moments around Enter at the name prompt, for
// BENCHMARKS.md (node bench/webcloses.mjs, after scripts/web-build.sh and
// scripts/web-deps.sh --test): CLOSES pages (60) each play a game to its
// name prompt, type a name of their own, press Enter and are closed
// SPREAD ms (8) or less after it, evenly spread; then how many of the
// entries the storage holds once the next page has started, and how many
// twice.
import * as h from '../tests/web/harness.mjs';

const closes = Number(process.env.CLOSES || 60), spread = Number(process.env.SPREAD || 8);
const date = '2024-03-05';
const why = h.missing();
if (why) {
  console.log('skipped: ' + why);
  process.exit(77);
}
const server = await h.serve();
const b = await h.browser();
try {
  const g = h.plan(7, date, 1);
  const names = [];
  for (let i = 0; i < closes; i++) {
    const page = await h.open(b, server.url, `?seed=7&date=${date}`);
    const name = 'C' + i;
    names.push(name);
    await h.keys(page, g.toprompt + `"${name}"`);
    await page.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, (spread * i) / Math.max(1, closes - 1)));
    await page.close({ runBeforeUnload: false });
  }
  const next = await h.open(b, server.url);
  const held = h.entries(await h.stored(next, 'QUORVEL.HSC'), 0).map((e) => e.name);
  const kept = names.filter((n) => held.includes(n)).length;
  const twice = names.filter((n) => held.indexOf(n) !== held.lastIndexOf(n)).length;
  console.log(`closed 0 to ${spread} ms after Enter: ${kept} of ${closes} entries kept, ${twice} twice`);
} finally {
  await b.close();
  server.stop();
}
