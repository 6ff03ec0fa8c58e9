// SPDX-License-Identifier: MIT
// Runs one browser case file under Node's test runner against the built site in $PID_WEB_SITE.
// Without a built site it reports a skip (exit 77): the site comes from the web preset
// (scripts/web --build), which scripts/test builds before these cases.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

const site = process.env.PID_WEB_SITE;
if (!site || !existsSync(join(site, 'index.html'))) {
  console.log(`no built site in ${site}: build it with scripts/web --build`);
  process.exit(77);
}
const run = spawnSync(process.execPath, ['--test', process.argv[2]], { stdio: 'inherit' });
process.exitCode = run.status ?? 1;
