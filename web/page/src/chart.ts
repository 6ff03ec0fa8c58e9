// SPDX-License-Identifier: MIT
// The transient chart as a list of shapes, drawn on a canvas or written as SVG from the same list.
import { tr } from './messages';
import { ChartCurves, CurvePoints, View } from './engine';

interface Box { left: number; top: number; right: number; bottom: number }
type Shape =
  | { kind: 'line'; points: [number, number][]; colour: string; width: number; dash?: number[]; clip?: Box }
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

// The engine's round labels over [low, high] on an axis of `pixels`, `labelPixels` apart at least,
// as the desktop chart places them: [value, text] pairs.
export type AxisTicks = (low: number, high: number, pixels: number, labelPixels: number) => [number, string][];

// Where the plot lies in a chart of the given size with the view's legend entries, and the time
// the whole run spans.
export function plotArea(view: View, width: number, height: number) {
  const entries = view.series.filter((count) => count !== null).length + (view.steps ? 1 : 0) +
    (view.measured ? 1 : 0) + view.pins.length;
  const left = 70, right = width - 10, top = 30, bottom = height - 40 - Math.ceil(entries / 2) * 18;
  return { left, right, top, bottom, end: Math.max(1, ...view.series.map((count) => (count ?? 0) / 10)) };
}

// A zoom: the times and values the plot shows instead of the whole run's.
export interface ChartZoom { from: number; to: number; low: number; high: number }

// The times the plot spans, from .. to: the zoom's, or the whole run's.
export function plotTimes(view: View, width: number, height: number, zoom: ChartZoom | null) {
  return zoom ? { from: zoom.from, to: zoom.to } : { from: 0, to: plotArea(view, width, height).end };
}

// Where the chart places times and values: the plot's pixels, and back.
export function chartScale(view: View, width: number, height: number, zoom: ChartZoom | null, low: number, high: number) {
  const { left, right, top, bottom } = plotArea(view, width, height);
  const { from, to } = plotTimes(view, width, height, zoom);
  return {
    x: (t: number) => left + (right - left) * (t - from) / (to - from),
    y: (v: number) => bottom - (bottom - top) * (v - low) / (high - low),
    time: (px: number) => from + (to - from) * (px - left) / (right - left),
    value: (py: number) => low + (high - low) * (bottom - py) / (bottom - top),
  };
}

type Curve = { points: [number, number][]; title: string; colour: string; width: number; dash?: number[] };

const pairs = (points: CurvePoints): [number, number][] => {
  const out: [number, number][] = [];
  for (let i = 0; i + 1 < points.length; i += 2) out.push([points[i], points[i + 1]]);
  return out;
};

// The values the plot spans: the zoom's, or those of every curve.
export function valueRange(curves: ChartCurves, zoom: ChartZoom | null): [number, number] {
  if (zoom) return [zoom.low, zoom.high];
  let low = Infinity, high = -Infinity;
  const all = [...curves.series, curves.setpoint, curves.measured, ...curves.pins.flatMap((pin) => [pin.output, pin.regulator])];
  for (const points of all) {
    for (let i = 1; points && i < points.length; i += 2) { low = Math.min(low, points[i]); high = Math.max(high, points[i]); }
  }
  if (low > high) { low = 0; high = 1; }
  if (low === high) { low -= 1; high += 1; }
  return [low, high];
}

export type { Shape };

export function chartShapes(view: View, chart: ChartCurves, width: number, height: number, axisTicks: AxisTicks,
  zoom: ChartZoom | null): Shape[] {
  const shapes: Shape[] = [];
  const curves: Curve[] = [];
  view.pins.forEach((pin, i) => {
    const { output, regulator } = chart.pins[i];
    curves.unshift({ points: pairs(output), title: pin.label, colour: PIN_COLOURS[pin.colour], width: 2, dash: [6, 4] });
    if (regulator) curves.unshift({ points: pairs(regulator), title: '', colour: PIN_COLOURS[pin.colour], width: 1, dash: [2, 3] });
  });
  chart.series.forEach((points, i) => { if (points) curves.push({ points: pairs(points), ...SERIES[i], title: tr(SERIES[i].title) }); });
  if (view.steps) curves.push({ points: pairs(chart.setpoint), ...SETPOINT, title: tr(SETPOINT.title) });
  if (chart.measured) curves.push({ points: pairs(chart.measured), ...MEASURED, title: tr(MEASURED.title) });
  const [low, high] = valueRange(chart, zoom);
  const plot = plotArea(view, width, height);
  const { left, right, top, bottom } = plot;
  const { from, to } = plotTimes(view, width, height, zoom);
  const { x, y } = chartScale(view, width, height, zoom, low, high);
  shapes.push({ kind: 'text', x: left, y: 18, text: tr('График переходного процесса'), colour: '#0000ff', align: 'left', size: 13 });
  for (const [v, text] of axisTicks(low, high, bottom - top, 11 * 1.5)) {
    shapes.push({ kind: 'line', points: [[left, y(v)], [right, y(v)]], colour: '#c0c0c0', width: 1, dash: [1, 2] });
    shapes.push({ kind: 'text', x: left - 4, y: y(v) + 4, text, colour: '#000', align: 'right', size: 11 });
  }
  for (const [t, text] of axisTicks(from, to, right - left, 30)) {
    shapes.push({ kind: 'text', x: x(t), y: bottom + 14, text, colour: '#000', align: 'center', size: 11 });
  }
  shapes.push({ kind: 'text', x: (left + right) / 2, y: bottom + 28, text: tr('время, с'), colour: '#000', align: 'center', size: 11 });
  shapes.push({ kind: 'text', x: 12, y: top - 6, text: tr('значение'), colour: '#000', align: 'left', size: 11 });
  shapes.push({ kind: 'line', points: [[left, top], [right, top], [right, bottom], [left, bottom], [left, top]], colour: '#000', width: 1 });
  // The curves reach one point past the plot's ends, cut at its frame.
  for (const c of curves) {
    shapes.push({ kind: 'line', points: c.points.map(([t, v]) => [x(t), y(v)]), colour: c.colour, width: c.width, dash: c.dash, clip: plot });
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

// What a finished drag with the left button does, as on the desktop chart: down and to the right
// by more than 16 pixels both ways zooms, any move up or to the left undoes the zoom.
export function leftDrag(dx: number, dy: number): 'zoom' | 'undo' | 'none' {
  if (dx > 16 && dy > 16) return 'zoom';
  return dx < 0 || dy < 0 ? 'undo' : 'none';
}

// The rectangle a zoom drag spans, over the drawn chart.
export function rubberBand(from: [number, number], to: [number, number]): Shape {
  return { kind: 'line', points: [from, [to[0], from[1]], to, [from[0], to[1]], from], colour: '#000', width: 1, dash: [3, 3] };
}

export function drawShapes(canvas: HTMLCanvasElement, shapes: Shape[]): void {
  const g = canvas.getContext('2d')!;
  g.fillStyle = '#ece9d8';
  g.fillRect(0, 0, canvas.width, canvas.height);
  for (const s of shapes) {
    if (s.kind === 'line') {
      g.save();
      if (s.clip) {
        g.beginPath();
        g.rect(s.clip.left, s.clip.top, s.clip.right - s.clip.left, s.clip.bottom - s.clip.top);
        g.clip();
      }
      g.strokeStyle = s.colour; g.lineWidth = s.width; g.setLineDash(s.dash ?? []);
      g.beginPath();
      s.points.forEach(([px, py], i) => (i ? g.lineTo(px, py) : g.moveTo(px, py)));
      g.stroke();
      g.restore();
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
  const plot = shapes.flatMap((s) => (s.kind === 'line' && s.clip ? [s.clip] : []))[0];
  const clipPath = plot ? `<clipPath id="plot"><rect x="${plot.left}" y="${plot.top}" width="${plot.right - plot.left}" height="${plot.bottom - plot.top}"/></clipPath>` : '';
  const body = shapes.map((s) => s.kind === 'line'
    ? `<polyline${s.clip ? ' clip-path="url(#plot)"' : ''} fill="none" stroke="${s.colour}" stroke-width="${s.width}"${s.dash ? ` stroke-dasharray="${s.dash.join(' ')}"` : ''} points="${s.points.map(([px, py]) => `${px.toFixed(2)},${py.toFixed(2)}`).join(' ')}"/>`
    : `<text x="${s.x}" y="${s.y}" fill="${s.colour}" font-family="sans-serif" font-size="${s.size}" text-anchor="${anchor[s.align]}">${escapeXml(s.text)}</text>`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}"><rect width="100%" height="100%" fill="#ece9d8"/>${clipPath}${body.join('')}</svg>\n`;
}
