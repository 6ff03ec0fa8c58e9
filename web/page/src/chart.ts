// SPDX-License-Identifier: MIT
// The transient chart as a list of shapes, drawn on a canvas or written as SVG from the same list.
import { tr } from './messages';
import { PinView, View } from './engine';

type Shape =
  | { kind: 'line'; points: [number, number][]; colour: string; width: number; dash?: number[] }
  | { kind: 'text'; x: number; y: number; text: string; colour: string; align: 'left' | 'center' | 'right'; size: number };

const SERIES = [
  { title: 'Прежнее значение выхода', colour: '#ff0000', width: 1 },
  { title: 'Сигнал ПИД-регулятора', colour: '#0000ff', width: 3 },
  { title: 'Ошибка (вход-выход)', colour: '#008000', width: 1 },
  { title: 'Сигнал на выходе', colour: '#ffff00', width: 2 },
];
export const PIN_COLOURS = ['#8b4513', '#ff00ff', '#00a0a0', '#ff8c00', '#4b0082', '#556b2f', '#808080', '#dc143c'];

// The engine's round labels over [low, high] on an axis of `pixels`, `labelPixels` apart at least,
// as the desktop chart places them: [value, text] pairs.
export type AxisTicks = (low: number, high: number, pixels: number, labelPixels: number) => [number, string][];

export function chartShapes(view: View, width: number, height: number, axisTicks: AxisTicks): Shape[] {
  const shapes: Shape[] = [];
  const curves: { values: number[]; colour: string; width: number; dash?: number[] }[] = [];
  view.series.forEach((values, i) => { if (values) curves.push({ values, ...SERIES[i] }); });
  view.pins.forEach((pin: PinView) => {
    curves.unshift({ values: pin.output, colour: PIN_COLOURS[pin.colour], width: 2, dash: [6, 4] });
    if (pin.regulator) curves.unshift({ values: pin.regulator, colour: PIN_COLOURS[pin.colour], width: 1, dash: [2, 3] });
  });
  // A loop, not Math.min(...values): a long run's curves are more arguments than a call takes.
  let low = Infinity, high = -Infinity, steps = 1;
  for (const c of curves) {
    steps = Math.max(steps, c.values.length);
    for (const v of c.values) { low = Math.min(low, v); high = Math.max(high, v); }
  }
  if (low > high) { low = 0; high = 1; }
  if (low === high) { low -= 1; high += 1; }
  const left = 70, right = width - 10, top = 30, legendRows = Math.ceil((SERIES.length + view.pins.length) / 2);
  const bottom = height - 40 - legendRows * 18;
  const last = Math.max(steps - 1, 1);
  const x = (j: number) => left + (right - left) * j / last;
  const y = (v: number) => bottom - (bottom - top) * (v - low) / (high - low);
  shapes.push({ kind: 'text', x: left, y: 18, text: tr('График переходного процесса'), colour: '#0000ff', align: 'left', size: 13 });
  for (const [v, text] of axisTicks(low, high, bottom - top, 11 * 1.5)) {
    shapes.push({ kind: 'line', points: [[left, y(v)], [right, y(v)]], colour: '#c0c0c0', width: 1, dash: [1, 2] });
    shapes.push({ kind: 'text', x: left - 4, y: y(v) + 4, text, colour: '#000', align: 'right', size: 11 });
  }
  for (const [j, text] of axisTicks(0, last, right - left, 30)) {
    shapes.push({ kind: 'text', x: x(j), y: bottom + 14, text, colour: '#000', align: 'center', size: 11 });
  }
  shapes.push({ kind: 'text', x: (left + right) / 2, y: bottom + 28, text: tr('шаг'), colour: '#000', align: 'center', size: 11 });
  shapes.push({ kind: 'text', x: 12, y: top - 6, text: tr('значение'), colour: '#000', align: 'left', size: 11 });
  shapes.push({ kind: 'line', points: [[left, top], [right, top], [right, bottom], [left, bottom], [left, top]], colour: '#000', width: 1 });
  for (const c of curves) {
    shapes.push({ kind: 'line', points: curvePoints(c.values, x, y, right - left), colour: c.colour, width: c.width, dash: c.dash });
  }
  const legend = [...SERIES.map((s) => ({ title: tr(s.title), colour: s.colour, width: s.width, dash: undefined as number[] | undefined })),
    ...view.pins.map((p) => ({ title: p.label, colour: PIN_COLOURS[p.colour], width: 2, dash: [6, 4] }))];
  legend.forEach((item, i) => {
    const lx = left + (i % 2) * (right - left) / 2, ly = bottom + 46 + Math.floor(i / 2) * 18;
    shapes.push({ kind: 'line', points: [[lx, ly - 4], [lx + 24, ly - 4]], colour: item.colour, width: item.width, dash: item.dash });
    shapes.push({ kind: 'text', x: lx + 30, y: ly, text: item.title, colour: '#000', align: 'left', size: 11 });
  });
  return shapes;
}

// A curve's points; a curve of more steps than twice the pixel columns is drawn as the first, the
// least, the largest and the last value of each column, which looks the same and keeps a long
// run's chart as quick as a short one's.
function curvePoints(values: number[], x: (j: number) => number, y: (v: number) => number, columns: number): [number, number][] {
  if (values.length <= 2 * columns) return values.map((v, j) => [x(j), y(v)]);
  const points: [number, number][] = [];
  const perColumn = values.length / columns;
  for (let column = 0; column < columns; ++column) {
    const from = Math.floor(column * perColumn), to = Math.min(values.length, Math.floor((column + 1) * perColumn));
    let least = from, largest = from;
    for (let j = from; j < to; ++j) {
      if (values[j] < values[least]) least = j;
      if (values[j] > values[largest]) largest = j;
    }
    for (const j of [...new Set([from, least, largest, to - 1])].sort((a, b) => a - b)) points.push([x(j), y(values[j])]);
  }
  return points;
}

export function drawShapes(canvas: HTMLCanvasElement, shapes: Shape[]): void {
  const g = canvas.getContext('2d')!;
  g.fillStyle = '#ece9d8';
  g.fillRect(0, 0, canvas.width, canvas.height);
  for (const s of shapes) {
    if (s.kind === 'line') {
      g.strokeStyle = s.colour; g.lineWidth = s.width; g.setLineDash(s.dash ?? []);
      g.beginPath();
      s.points.forEach(([px, py], i) => (i ? g.lineTo(px, py) : g.moveTo(px, py)));
      g.stroke();
    } else {
      g.fillStyle = s.colour; g.font = `${s.size}px sans-serif`; g.textAlign = s.align;
      g.fillText(s.text, s.x, s.y);
    }
  }
  g.setLineDash([]);
}

const escapeXml = (t: string) => t.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);

export function svgOf(shapes: Shape[], width: number, height: number): string {
  const anchor = { left: 'start', center: 'middle', right: 'end' };
  const body = shapes.map((s) => s.kind === 'line'
    ? `<polyline fill="none" stroke="${s.colour}" stroke-width="${s.width}"${s.dash ? ` stroke-dasharray="${s.dash.join(' ')}"` : ''} points="${s.points.map(([px, py]) => `${px.toFixed(2)},${py.toFixed(2)}`).join(' ')}"/>`
    : `<text x="${s.x}" y="${s.y}" fill="${s.colour}" font-family="sans-serif" font-size="${s.size}" text-anchor="${anchor[s.align]}">${escapeXml(s.text)}</text>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"><rect width="100%" height="100%" fill="#ece9d8"/>${body.join('')}</svg>\n`;
}
