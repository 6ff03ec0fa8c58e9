// SPDX-License-Identifier: MIT
// The link's fragment: texts exactly as typed, every unknown name or bad value reported.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFragment, writeFragment } from '../src/fragment';

test('texts, presses, ranges and the map read back as written', () => {
  const defaults = ['1,2', '-1,2', '1', '0,3', '0,1', '10', '10,0'];
  const texts = ['1,2', '-1,2', '1,7', '0,05', '0,1', ' 5 & x=y', '10,0'];
  const map = { across: { field: 'Kp', fromText: '0', toText: '5', count: 50 },
    up: { field: 'Ki', fromText: '0', toText: '2,5', count: 40 }, metric: 'itae' };
  const fragment = writeFragment(texts, defaults, 3, [[2, '0', '8']], new Map([[2, ['0', '5']]]), map);
  assert.match(fragment, /^#Kp=1,7&Ki=0,05&Setpoint=%205%20%26%20x%3Dy&runs=3&Kp\.range=0:8&map=Kp:0:5:50;Ki:0:2,5:40&metric=itae$/);
  const { state, problems } = readFragment(fragment);
  assert.deepEqual(problems, []);
  assert.deepEqual([...state.texts], [[2, '1,7'], [3, '0,05'], [5, ' 5 & x=y']]);
  assert.equal(state.runs, 3);
  assert.deepEqual([...state.ranges], [[2, ['0', '8']]]);
  assert.deepEqual(state.map, { across: map.across, up: map.up });
  assert.equal(state.metric, 'itae');
});

test('the start view has an empty fragment', () => {
  const defaults = ['1,2', '-1,2', '1', '0,3', '0,1', '10', '10,0'];
  assert.equal(writeFragment(defaults, defaults, 1, [[2, '0', '5']], new Map([[2, ['0', '5']]])), '');
  assert.deepEqual(readFragment('').problems, []);
});

test('a text the engine will judge is passed on as typed, even when it is no number', () => {
  const { state, problems } = readFragment('#Kd=abc&Ki=');
  assert.deepEqual(problems, []);
  assert.deepEqual([...state.texts], [[4, 'abc'], [3, '']]);
});

const problemCases: [string, string, object][] = [
  ['an unknown name', '#Kq=1', { kind: 'name', name: 'Kq' }],
  ['a name without a value', '#Kp', { kind: 'name', name: 'Kp' }],
  ['presses that are no count', '#runs=0', { kind: 'value', name: 'runs', value: '0' }],
  ['a map of one side', '#map=Kp:0:5:50', { kind: 'value', name: 'map', value: 'Kp:0:5:50' }],
  ['a map over an unknown field', '#map=Kp:0:5:50;Kx:0:1:5', { kind: 'value', name: 'map', value: 'Kp:0:5:50;Kx:0:1:5' }],
  ['an unknown metric', '#metric=area', { kind: 'value', name: 'metric', value: 'area' }],
  ['a range without its two ends', '#Ki.range=0', { kind: 'value', name: 'Ki.range', value: '0' }],
  ['a broken escape', '#Kp=%E0%A4%A', { kind: 'value', name: 'Kp=%E0%A4%A', value: 'Kp=%E0%A4%A' }],
];
for (const [name, fragment, problem] of problemCases) {
  test(`reports ${name}`, () => {
    const { state, problems } = readFragment(fragment);
    assert.deepEqual(problems, [problem]);
    assert.equal(state.texts.size, 0);
  });
}

test('the process and the scenario go by their pid-trace names, a map over a process parameter too', () => {
  const { state, problems } = readFragment('#Process=lag1&TimeConstant=2&Disturbance=-1&map=TimeConstant:0,5:5:10;Kp:0:1:5');
  assert.deepEqual(problems, []);
  assert.deepEqual([...state.texts], [[8, 'lag1'], [10, '2'], [14, '-1']]);
  assert.deepEqual(state.map?.across, { field: 'TimeConstant', fromText: '0,5', toText: '5', count: 10 });
  const defaults = ['1,2', '-1,2', '1', '0,3', '0,1', '10', '10,0', '10,0', 'sine', '1', '1'];
  const texts = [...defaults];
  texts[8] = 'fopdt'; texts[10] = '2,5';
  assert.equal(writeFragment(texts, defaults, 1, [], new Map()), '#Process=fopdt&TimeConstant=2,5');
  // The process is a field, not a number: no map sweeps it.
  assert.equal(readFragment('#map=Process:0:1:5;Kp:0:1:5').problems.length, 1);
});
