// Runs the page's tests (tests/web/*.test.mjs) with node's test runner, or ends
// with status 77 (skipped) where they cannot run: no site, no Chromium, no
// puppeteer-core.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { missing } from './harness.mjs';

const why = missing();
if (why) {
  console.log('skipped: ' + why);
  process.exit(77);
}
const here = fileURLToPath(new URL('.', import.meta.url));
const files = fs.readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort().map((f) => path.join(here, f));
const r = spawnSync(process.execPath, ['--test', ...files], { stdio: 'inherit' });
process.exit(r.status ?? 1);
