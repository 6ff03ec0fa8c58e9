// SPDX-License-Identifier: MIT
// Bundles the page's unit tests for Node and runs them with its built-in test runner.
import { build } from 'esbuild';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = mkdtempSync(join(tmpdir(), 'pid-page-tests-'));
try {
  const tests = readdirSync(here).filter((f) => f.endsWith('.test.ts'));
  await build({ entryPoints: tests.map((f) => join(here, f)), outdir: out, bundle: true,
    platform: 'node', format: 'esm', outExtension: { '.js': '.mjs' }, logLevel: 'warning',
    define: { MESSAGES: '{}' }, external: ['./engine.mjs'] });
  const run = spawnSync(process.execPath, ['--test', ...readdirSync(out).map((f) => join(out, f))], { stdio: 'inherit' });
  process.exitCode = run.status ?? 1;
} finally {
  rmSync(out, { recursive: true, force: true });
}
