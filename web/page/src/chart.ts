// SPDX-License-Identifier: MIT
// The transient chart as a list of shapes, drawn on a canvas or written as SVG from the same list.
import { tr } from './messages';
import { PinView, View } from './engine';

type Shape =
  | { kind: 'line'; points: [number, number][]; colour: string; width: number; dash?: number[] }
  | { kind: 'text'; x: number; y: number; text: string; colour: string; align: 'left' | 'center' | 'right'; size: number };

const SERIES = [
  { title: 'Сигнал прежнего запуска', colour: '#ff0000', width: 1 },
  { title: 'Сигнал ПИД-регулятора', colour: '#0000ff', width: 3 },
  { title: 'Ошибка (вход-выход)', colour: '#008000', width: 1 },
  { title: 'Сигнал на выходе', colour: '#ffff00', width: 2 },
];
const SETPOINT = { title: 'Уставка', colour: '#000000', width: 1 };
const MEASURED = { title: 'Измеренный выход (с шумом)', colour: '#808000', width: 1 };
const OUTPUT = 3;
export const PIN_COLOURS = ['#8b4513', '#ff00ff', '#00a0a0', '#ff8c00', '#4b0082', '#556b2f', '#808080', '#dc143c'];

// The time in seconds of a trace's entry j, as the desktop chart places it: step j + 1's output
// at its end, its error and regulator signals at its start, when the output they came from was
// measured.
export const entryTime = (series: number, j: number) => (series === OUTPUT ? j + 1 : j) / 10;

// The step whose output lies nearest to the time t, among steps 1 .. steps.
export const stepNearest = (t: number, steps: number) => Math.min(Math.max(Math.round(t * 10), 1), Math.max(steps, 1));

// The setpoint as a staircase: step k's from (k - 1)T to kT, a change a vertical jump.
function setpointPoints(setpoints: number[]): [number, number][] {
  const points: [number, number][] = [];
  setpoints.forEach((value, i) => {
    if (i === 0 || value !== setpoints[i - 1]) {
      if (i > 0) points.push([i / 10, setpoints[i - 1]]);
      points.push([i / 10, value]);
    }
  });
  if (setpoints.length) points.push([setpoints.length / 10, setpoints[setpoints.length - 1]]);
  return points;
}

// A curve's points on the chart; a curve of more points than twice the pixel columns (a long run)
// is drawn through the first, the lowest, the highest and the last point of each column, in
// their order, which looks the same and keeps a long run's chart as quick as a short one's.
function columnPoints(points: [number, number][], x: (t: number) => number, y: (v: number) => number,
  columns: number): [number, number][] {
  if (points.length <= 2 * columns) return points.map(([t, v]) => [x(t), y(v)]);
  const kept: [number, number][] = [];
  for (let i = 0; i < points.length;) {
    const column = Math.floor(x(points[i][0]));
    // At least the column's first point: one without a place (NaN) is a column of its own.
    let end = i + 1, lowest = i, highest = i;
    for (; end < points.length && Math.floor(x(points[end][0])) === column; ++end) {
      if (points[end][1] < points[lowest][1]) lowest = end;
      if (points[end][1] > points[highest][1]) highest = end;
    }
    for (const j of [...new Set([i, lowest, highest, end - 1])].sort((a, b) => a - b)) kept.push([x(points[j][0]), y(points[j][1])]);
    i = end;
  }
  return kept;
}

// The engine's round labels over [low, high] on an axis of `pixels`, `labelPixels` apart at least,
// as the desktop chart places them: [value, text] pairs.
export type AxisTicks = (low: number, high: number, pixels: number, labelPixels: number) => [number, string][];

// Where the plot lies in a chart of the given size with the view's legend entries.
export function plotArea(view: View, width: number, height: number) {
  const entries = view.series.filter((values) => values).length + (view.setpoints.length ? 1 : 0) +
    (view.measured ? 1 : 0) + view.pins.length;
  const left = 70, right = width - 10, top = 30, bottom = height - 40 - Math.ceil(entries / 2) * 18;
  return { left, right, top, bottom, end: Math.max(1, ...view.series.map((values) => (values ? values.length / 10 : 0))) };
}

type Curve = { points: [number, number][]; title: string; colour: string; width: number; dash?: number[] };

export function chartShapes(view: View, width: number, height: number, axisTicks: AxisTicks): Shape[] {
  const shapes: Shape[] = [];
  const curves: Curve[] = [];
  const timed = (values: number[], series: number): [number, number][] => values.map((v, j) => [entryTime(series, j), v]);
  view.pins.forEach((pin: PinView) => {
    curves.unshift({ points: timed(pin.output, OUTPUT), title: pin.label, colour: PIN_COLOURS[pin.colour], width: 2, dash: [6, 4] });
    if (pin.regulator) curves.unshift({ points: timed(pin.regulator, 1), title: '', colour: PIN_COLOURS[pin.colour], width: 1, dash: [2, 3] });
  });
  view.series.forEach((values, i) => { if (values) curves.push({ points: timed(values, i), ...SERIES[i], title: tr(SERIES[i].title) }); });
  if (view.setpoints.length) curves.push({ points: setpointPoints(view.setpoints), ...SETPOINT, title: tr(SETPOINT.title) });
  if (view.measured) curves.push({ points: view.measured.map((v, j) => [j / 10, v]), ...MEASURED, title: tr(MEASURED.title) });
  // A loop, not Math.min(...values): a long run's curves are more arguments than a call takes.
  let low = Infinity, high = -Infinity;
  for (const c of curves) for (const [, v] of c.points) { low = Math.min(low, v); high = Math.max(high, v); }
  if (low > high) { low = 0; high = 1; }
  if (low === high) { low -= 1; high += 1; }
  const { left, right, top, bottom, end } = plotArea(view, width, height);
  const x = (t: number) => left + (right - left) * t / end;
  const y = (v: number) => bottom - (bottom - top) * (v - low) / (high - low);
  shapes.push({ kind: 'text', x: left, y: 18, text: tr('График переходного процесса'), colour: '#0000ff', align: 'left', size: 13 });
  for (const [v, text] of axisTicks(low, high, bottom - top, 11 * 1.5)) {
    shapes.push({ kind: 'line', points: [[left, y(v)], [right, y(v)]], colour: '#c0c0c0', width: 1, dash: [1, 2] });
    shapes.push({ kind: 'text', x: left - 4, y: y(v) + 4, text, colour: '#000', align: 'right', size: 11 });
  }
  for (const [t, text] of axisTicks(0, end, right - left, 30)) {
    shapes.push({ kind: 'text', x: x(t), y: bottom + 14, text, colour: '#000', align: 'center', size: 11 });
  }
  shapes.push({ kind: 'text', x: (left + right) / 2, y: bottom + 28, text: tr('время, с'), colour: '#000', align: 'center', size: 11 });
  shapes.push({ kind: 'text', x: 12, y: top - 6, text: tr('значение'), colour: '#000', align: 'left', size: 11 });
  shapes.push({ kind: 'line', points: [[left, top], [right, top], [right, bottom], [left, bottom], [left, top]], colour: '#000', width: 1 });
  for (const c of curves) {
    shapes.push({ kind: 'line', points: columnPoints(c.points, x, y, right - left), colour: c.colour, width: c.width, dash: c.dash });
  }
  // The legend lists what is drawn: the run's series, the setpoint, the measured output, then the
  // pins.
  const legend = [...curves.filter((c) => c.dash === undefined), ...curves.filter((c) => c.dash && c.title).reverse()];
  legend.forEach((item, i) => {
    const lx = left + (i % 2) * (right - left) / 2, ly = bottom + 46 + Math.floor(i / 2) * 18;
    shapes.push({ kind: 'line', points: [[lx, ly - 4], [lx + 24, ly - 4]], colour: item.colour, width: item.width, dash: item.dash });
    shapes.push({ kind: 'text', x: lx + 30, y: ly, text: item.title, colour: '#000', align: 'left', size: 11 });
  });
  return shapes;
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
