// SPDX-License-Identifier: MIT
// The view in the address's fragment, with the names pid-trace uses:
//   #Kp=1,7&Ki=0,05&runs=2&Kp.range=0:5&map=Kp:0:5:50;Ki:0:2:50&metric=iae
// Texts stay exactly as typed (URL-encoded). Whatever cannot be read is reported, never dropped.
import { FIELD_NAMES, MAP_FIELD_NAMES, METRICS, MapSide } from './engine';

export interface LinkState {
  texts: Map<number, string>;
  ranges: Map<number, [string, string]>;
  runs?: number;
  map?: { across: MapSide; up: MapSide };
  metric?: string;
}

export type LinkProblem = { kind: 'name'; name: string } | { kind: 'value'; name: string; value: string };

const RANGE_SUFFIX = '.range';

function readSide(text: string): MapSide | null {
  const parts = text.split(':');
  if (parts.length !== 4 || !MAP_FIELD_NAMES.includes(parts[0]) || !/^\d+$/.test(parts[3])) return null;
  return { field: parts[0], fromText: parts[1], toText: parts[2], count: Number(parts[3]) };
}

export function readFragment(fragment: string): { state: LinkState; problems: LinkProblem[] } {
  const state: LinkState = { texts: new Map(), ranges: new Map() };
  const problems: LinkProblem[] = [];
  const body = fragment.replace(/^#/, '');
  if (body === '') return { state, problems };
  for (const pair of body.split('&')) {
    const eq = pair.indexOf('=');
    let name: string, value: string;
    try {
      name = decodeURIComponent(eq < 0 ? pair : pair.slice(0, eq));
      value = eq < 0 ? '' : decodeURIComponent(pair.slice(eq + 1));
    } catch {
      problems.push({ kind: 'value', name: pair, value: pair });
      continue;
    }
    const field = FIELD_NAMES.indexOf(name);
    if (field >= 0 && eq >= 0) {
      state.texts.set(field, value);
    } else if (name.endsWith(RANGE_SUFFIX) && FIELD_NAMES.includes(name.slice(0, -RANGE_SUFFIX.length))) {
      const parts = value.split(':');
      if (parts.length !== 2) problems.push({ kind: 'value', name, value });
      else state.ranges.set(FIELD_NAMES.indexOf(name.slice(0, -RANGE_SUFFIX.length)), [parts[0], parts[1]]);
    } else if (name === 'runs') {
      if (/^\d+$/.test(value) && Number(value) >= 1) state.runs = Number(value);
      else problems.push({ kind: 'value', name, value });
    } else if (name === 'map') {
      const sides = value.split(';').map(readSide);
      if (sides.length === 2 && sides[0] && sides[1]) state.map = { across: sides[0], up: sides[1] };
      else problems.push({ kind: 'value', name, value });
    } else if (name === 'metric') {
      if (METRICS.includes(value)) state.metric = value;
      else problems.push({ kind: 'value', name, value });
    } else {
      problems.push({ kind: 'name', name });
    }
  }
  return { state, problems };
}

const encode = (text: string) => encodeURIComponent(text).replace(/%2C/g, ',').replace(/%3A/g, ':');

export function writeFragment(texts: string[], defaults: string[], presses: number,
  ranges: [number, string, string][], defaultRanges: Map<number, [string, string]>,
  map?: { across: MapSide; up: MapSide; metric: string }): string {
  const pairs: string[] = [];
  texts.forEach((text, field) => {
    if (text !== defaults[field]) pairs.push(`${FIELD_NAMES[field]}=${encode(text)}`);
  });
  if (presses !== 1) pairs.push(`runs=${presses}`);
  for (const [field, from, to] of ranges) {
    const start = defaultRanges.get(field);
    if (!start || start[0] !== from || start[1] !== to) pairs.push(`${FIELD_NAMES[field]}${RANGE_SUFFIX}=${encode(from)}:${encode(to)}`);
  }
  if (map) {
    const side = (s: MapSide) => `${s.field}:${encode(s.fromText)}:${encode(s.toText)}:${s.count}`;
    pairs.push(`map=${side(map.across)};${side(map.up)}`, `metric=${map.metric}`);
  }
  return pairs.length ? '#' + pairs.join('&') : '';
}
