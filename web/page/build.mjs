// SPDX-License-Identifier: MIT
// Builds the site: the page's TypeScript bundled by esbuild, the message table made from the
// desktop programs' translation source, the static files and the engine copied beside them.
//   node build.mjs --out DIR --engine DIR --translations FILE.ts [--translations FILE.ts ...]
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const options = { translations: [] };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  const value = process.argv[i + 1];
  if (name === 'translations') options.translations.push(value);
  else options[name] = value;
}
if (!options.out || !options.engine) {
  console.error('usage: node build.mjs --out DIR --engine DIR --translations FILE.ts ...');
  process.exit(2);
}

// Qt's .ts format: <message><source>…</source><translation>…</translation></message>. The
// table maps each Russian source to its English translation, entities decoded.
function decode(text) {
  return text.replace(/&(lt|gt|amp|quot|apos|#(\d+)|#x([0-9a-fA-F]+));/g, (m, name, dec, hex) => {
    if (dec) return String.fromCodePoint(Number(dec));
    if (hex) return String.fromCodePoint(parseInt(hex, 16));
    return { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" }[name];
  });
}
const messages = {};
for (const file of options.translations) {
  const source = readFileSync(file, 'utf8');
  for (const m of source.matchAll(/<message>\s*<source>([\s\S]*?)<\/source>\s*<translation[^>]*>([\s\S]*?)<\/translation>/g)) {
    messages[decode(m[1])] = decode(m[2]);
  }
}

mkdirSync(options.out, { recursive: true });
const shared = {
  bundle: true, format: 'esm', target: 'es2020', minify: true, sourcemap: false,
  define: { MESSAGES: JSON.stringify(messages) }, external: ['./engine.mjs'],
  logLevel: 'warning',
};
await build({ ...shared, entryPoints: [join(here, 'src/main.ts')], outfile: join(options.out, 'page.js') });
await build({ ...shared, entryPoints: [join(here, 'src/mapWorker.ts')], outfile: join(options.out, 'map-worker.js') });
await build({ ...shared, format: 'iife', entryPoints: [join(here, 'src/serviceWorker.ts')], outfile: join(options.out, 'service-worker.js') });
for (const file of readdirSync(join(here, 'static'))) {
  copyFileSync(join(here, 'static', file), join(options.out, file));
}
for (const file of ['engine.mjs', 'engine.wasm']) {
  copyFileSync(join(options.engine, file), join(options.out, file));
}
// The service worker keeps every file of the site; their list is the site itself.
// Its cache is named by the files' contents, so a new build replaces the old cache whole.
const files = readdirSync(options.out).filter((f) => f !== 'service-worker.js').sort();
const hash = createHash('sha256');
for (const file of files) hash.update(file).update(readFileSync(join(options.out, file)));
const worker = readFileSync(join(options.out, 'service-worker.js'), 'utf8');
writeFileSync(join(options.out, 'service-worker.js'),
  `const SITE_FILES=${JSON.stringify(['./', ...files])};` +
  `const SITE_VERSION=${JSON.stringify(hash.digest('hex').slice(0, 16))};\n` + worker);
