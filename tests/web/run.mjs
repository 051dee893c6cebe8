// Runs the page's tests (site.test.mjs) with node's test runner, or ends
// with status 77 (skipped) where they cannot run: no site, no Chromium, no
// puppeteer-core.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { missing } from './harness.mjs';

const why = missing();
if (why) {
  console.log('skipped: ' + why);
  process.exit(77);
}
const r = spawnSync(process.execPath, ['--test', fileURLToPath(new URL('site.test.mjs', import.meta.url))],
                    { stdio: 'inherit' });
process.exit(r.status ?? 1);
