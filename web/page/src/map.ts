// SPDX-License-Identifier: MIT
// The map of a metric over two fields, computed in Web Workers, one engine each, every core busy.
import { FIELD_NAMES, MAP_FIELD_NAMES, MapPlan, MapSide, METRICS, NativeExplorer, View } from './engine';
import { tr } from './messages';

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const SIDE_CAPTIONS = ['По &горизонтали:', 'По в&ертикали:'];
// The box the desktop explorer's map starts with (MapRequest), around the start texts' good gains.
const START_SIDES: MapSide[] = [
  { field: 'Kp', fromText: '-10', toText: '0', count: 50 },
  { field: 'Ki', fromText: '-100', toText: '0', count: 50 },
];

const PENDING = [0xee, 0xee, 0xee, 0xff], FAILED = [0x88, 0x88, 0x88, 0xff], INFINITE = [0xff, 0, 0, 0xff];

// Low values blue, high ones red: the hue from 240° down to 0° at 80 % saturation, 50 % lightness.
function scaleColour(fraction: number): number[] {
  const hue = 240 - 240 * fraction, chroma = 0.8;
  const channel = (n: number) => {
    const k = (n + hue / 30) % 12;
    return Math.round(255 * (0.5 - chroma * 0.5 * Math.max(-1, Math.min(k - 3, 9 - k, 1))));
  };
  return [channel(0), channel(8), channel(4), 0xff];
}

interface Share { begin: number; end: number; values?: Float64Array; lines?: string }

// Points per block a worker takes: progress shows, a cancelled map stops soon, and the message
// per block costs nothing beside its runs.
const BLOCK = 250;
// Workers kept from one map to the next with their engines started: starting a worker and its
// engine takes longer than a small map's points.
const spare: Worker[] = [];

// The drawn map's points over one worker per core, each taking the next block of points as it
// hands one in, so that no core idles while points are left; each holds two blocks, so that it
// starts the next while the page takes in the last. Returns the stop: workers still computing
// are ended, the others kept for the next map; it comes by itself once every block is in.
function spread(drawn: Drawn, separator: string, lines: boolean, received: (share: Share) => void): () => void {
  const points = drawn.plan.points!;
  const jobs = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 32, Math.ceil(points / BLOCK)));
  const request = { separator, texts: drawn.texts, presses: drawn.presses, lines, across: drawn.across, up: drawn.up, metric: drawn.metric };
  const workers: Worker[] = [];
  // The blocks each worker holds.
  const held = new Map<Worker, number>();
  let next = 0, stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    for (const worker of workers) {
      worker.onmessage = null;
      if (held.get(worker)! > 0) worker.terminate(); else spare.push(worker);
    }
  };
  const hand = (worker: Worker) => {
    if (next >= points) {
      if ([...held.values()].every((blocks) => blocks === 0)) stop();
      return;
    }
    const begin = next;
    next = Math.min(points, next + BLOCK);
    held.set(worker, held.get(worker)! + 1);
    worker.postMessage({ ...request, begin, end: next });
  };
  for (let k = 0; k < jobs; ++k) {
    const worker = spare.pop() ?? new Worker('map-worker.js', { type: 'module' });
    held.set(worker, 0);
    worker.onmessage = (e: MessageEvent<Share>) => {
      held.set(worker, held.get(worker)! - 1);
      received(e.data);
      if (!stopped) hand(worker);
    };
    workers.push(worker);
  }
  for (let round = 0; round < 2; ++round) workers.forEach(hand);
  return stop;
}

// A tick of a map's axis: where its value lies among the grid's values (0 at the first) and its text.
type Tick = [number, string];
interface Drawn {
  across: MapSide; up: MapSide; metric: string; texts: string[]; presses: number; plan: MapPlan;
  ticks: { across: Tick[]; up: Tick[] };
}

// The cells' place on the map's canvas, with room for the axes' labels and the fields' names.
const PLOT = { left: 64, top: 20, right: 8, bottom: 40 };
const LABEL_SIZE = 11, CHARACTER_WIDTH = 7;
function plotRect(canvas: HTMLCanvasElement) {
  return { x: PLOT.left, y: PLOT.top, w: canvas.width - PLOT.left - PLOT.right, h: canvas.height - PLOT.top - PLOT.bottom };
}

export class MapView {
  private stop: (() => void) | null = null;
  private id = 0;
  private values = new Float64Array(0);
  private done: Uint8Array = new Uint8Array(0);
  private drawPending = false;
  private received_ = 0;
  private current: Drawn | null = null;
  private finished = false;

  constructor(private explorer: NativeExplorer, private view: () => View,
    private setText: (field: number, text: string) => void, private refresh: () => void) {
    this.buildForm();
    const canvas = $<HTMLCanvasElement>('map');
    canvas.setAttribute('aria-label', tr('Карта показателя'));
    $('map-progress').setAttribute('aria-label', tr('Ход построения карты'));
    canvas.addEventListener('mousemove', (e) => this.hover(this.cellAt(e)));
    canvas.addEventListener('click', (e) => this.pick(this.cellAt(e)));
    canvas.addEventListener('keydown', (e) => { if (e.key === 'Enter') this.pickBest(); });
    $('map-status').textContent = tr('Карта ещё не построена');
  }

  private buildForm(): void {
    const form = $('map-form');
    START_SIDES.forEach((side, i) => {
      const div = document.createElement('div');
      div.className = 'map-side';
      const name = tr(SIDE_CAPTIONS[i]);
      div.innerHTML = `<label for="map-field-${i}"></label><select id="map-field-${i}"></select>` +
        `<input id="map-from-${i}" type="text"><input id="map-to-${i}" type="text"><input id="map-count-${i}" type="number" min="2">`;
      div.querySelector('label')!.textContent = name;
      const select = div.querySelector('select')!;
      for (const f of MAP_FIELD_NAMES) select.add(new Option(f, f, false, f === side.field));
      const input = (id: string, value: string, label: string) => {
        const el = div.querySelector(`#${id}`) as HTMLInputElement;
        el.value = value; el.setAttribute('aria-label', `${name} ${label}`);
      };
      input(`map-from-${i}`, side.fromText, tr('от'));
      input(`map-to-${i}`, side.toText, tr('до'));
      input(`map-count-${i}`, String(side.count), tr('точек'));
      form.append(div);
    });
    const metricRow = document.createElement('div');
    metricRow.className = 'map-side';
    metricRow.innerHTML = '<label for="map-metric"></label><select id="map-metric"></select>' +
      '<button type="button" id="map-draw"></button><button type="button" id="map-cancel"></button>';
    metricRow.querySelector('label')!.textContent = tr('Пок&азатель:');
    const metric = metricRow.querySelector('select')!;
    for (const m of METRICS) metric.add(new Option(m, m));
    form.append(metricRow);
    $('map-draw').textContent = tr('Построить &карту');
    $('map-cancel').textContent = tr('&Отменить');
    $('map-draw').addEventListener('click', () => this.request(this.side(0), this.side(1), metric.value));
    $('map-cancel').addEventListener('click', () => this.cancel());
  }

  private side(i: number): MapSide {
    return {
      field: $<HTMLSelectElement>(`map-field-${i}`).value,
      fromText: $<HTMLInputElement>(`map-from-${i}`).value,
      toText: $<HTMLInputElement>(`map-to-${i}`).value,
      count: Number($<HTMLInputElement>(`map-count-${i}`).value) || 0,
    };
  }

  request(across: MapSide, up: MapSide, metric: string): void {
    [across, up].forEach((s, i) => {
      $<HTMLSelectElement>(`map-field-${i}`).value = s.field;
      $<HTMLInputElement>(`map-from-${i}`).value = s.fromText;
      $<HTMLInputElement>(`map-to-${i}`).value = s.toText;
      $<HTMLInputElement>(`map-count-${i}`).value = String(s.count);
    });
    $<HTMLSelectElement>('map-metric').value = metric;
    const plan: MapPlan = JSON.parse(this.explorer.mapPlan(across, up, metric));
    if (plan.problem !== null) {
      $('map-status').textContent = this.problemText(plan);
      return;
    }
    this.cancel();
    const view = this.view();
    const plot = plotRect($<HTMLCanvasElement>('map'));
    const ticks = JSON.parse(this.explorer.mapTicks(across, up, metric, plot.w / across.count, plot.h / up.count,
      CHARACTER_WIDTH, LABEL_SIZE + 2));
    this.current = { across, up, metric, texts: [...view.texts], presses: view.presses, plan, ticks };
    const points = plan.points!;
    this.values = new Float64Array(points).fill(NaN);
    this.done = new Uint8Array(points);
    this.received_ = 0;
    this.finished = false;
    const id = ++this.id;
    $('map-status').textContent = tr('Карта строится…');
    this.stop = spread(this.current, view.separator, false, (share) => this.received(id, share));
    this.draw();
  }

  private problemText(plan: MapPlan): string {
    switch (plan.problem) {
      case 'count': return tr('Число точек по стороне карты: от 2 до %1.', plan.maxSide ?? 1000);
      case 'sameField': return tr('Поля карты должны различаться.');
      case 'outputBound': return tr('Выход начальный не меняется по карте.');
      case 'text': return plan.report ?? '';
      default: return tr('В ссылке неизвестное имя: %1', 'map');
    }
  }

  private received(id: number, share: Share): void {
    if (id !== this.id) return;
    this.values.set(share.values!, share.begin);
    this.done.fill(1, share.begin, share.end);
    this.received_ += share.end - share.begin;
    const points = this.current!.plan.points!;
    $<HTMLProgressElement>('map-progress').value = this.received_ / points;
    if (this.received_ >= points) {
      this.finished = true;
      this.stopWorkers();
      this.describe();
    }
    this.scheduleDraw();
  }

  // Shares arrive faster than frames: the map is drawn once per frame, whatever came in.
  private scheduleDraw(): void {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => { this.drawPending = false; this.draw(); });
  }

  private stopWorkers(): void {
    this.stop?.();
    this.stop = null;
  }

  cancel(): void {
    if (this.stop !== null) {
      this.stopWorkers();
      ++this.id;
      $('map-status').textContent = tr('Построение отменено.');
    }
  }

  private best(): number | null {
    let best: number | null = null;
    this.values.forEach((v, i) => {
      if (Number.isFinite(v) && (best === null || v < this.values[best])) best = i;
    });
    return best;
  }

  // One pixel per cell on a canvas of the grid's size, scaled onto the map without smoothing:
  // a frame costs one pass over the points whatever the map's size.
  private draw(): void {
    const canvas = $<HTMLCanvasElement>('map');
    const g = canvas.getContext('2d')!;
    g.fillStyle = '#fff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    if (!this.current) return;
    const nx = this.current.across.count, ny = this.current.up.count;
    let low = Infinity, high = -Infinity;
    this.values.forEach((v, point) => {
      if (this.done[point] && Number.isFinite(v)) { low = Math.min(low, v); high = Math.max(high, v); }
    });
    const image = new ImageData(nx, ny);
    this.values.forEach((v, point) => {
      const colour = !this.done[point] ? PENDING : Number.isNaN(v) ? FAILED : !Number.isFinite(v) ? INFINITE
        : scaleColour(high > low ? (v - low) / (high - low) : 0);
      image.data.set(colour, ((ny - 1 - point % ny) * nx + Math.floor(point / ny)) * 4);
    });
    const cells = document.createElement('canvas');
    cells.width = nx; cells.height = ny;
    cells.getContext('2d')!.putImageData(image, 0, 0);
    const plot = plotRect(canvas);
    g.imageSmoothingEnabled = false;
    g.drawImage(cells, plot.x, plot.y, plot.w, plot.h);
    this.drawAxes(g, plot);
    const best = this.finished ? this.best() : null;
    if (best !== null) {
      const w = plot.w / nx, h = plot.h / ny;
      g.strokeStyle = '#000'; g.lineWidth = 2;
      g.strokeRect(plot.x + Math.floor(best / ny) * w, plot.y + plot.h - (best % ny + 1) * h, w, h);
    }
  }

  // The frame, the round ticks with their labelled ends, and the two fields' names.
  private drawAxes(g: CanvasRenderingContext2D, plot: { x: number; y: number; w: number; h: number }): void {
    const d = this.current!;
    const cellW = plot.w / d.across.count, cellH = plot.h / d.up.count;
    g.strokeStyle = '#000'; g.lineWidth = 1; g.fillStyle = '#000';
    g.strokeRect(plot.x - 0.5, plot.y - 0.5, plot.w + 1, plot.h + 1);
    g.font = `${LABEL_SIZE}px sans-serif`;
    g.beginPath();
    g.textAlign = 'center';
    for (const [step, text] of d.ticks.across) {
      const x = Math.round(plot.x + (step + 0.5) * cellW) + 0.5;
      g.moveTo(x, plot.y + plot.h); g.lineTo(x, plot.y + plot.h + 4);
      g.fillText(text, x, plot.y + plot.h + 4 + LABEL_SIZE);
    }
    g.textAlign = 'right';
    for (const [step, text] of d.ticks.up) {
      const y = Math.round(plot.y + plot.h - (step + 0.5) * cellH) + 0.5;
      g.moveTo(plot.x - 4, y); g.lineTo(plot.x, y);
      g.fillText(text, plot.x - 6, y + LABEL_SIZE / 2 - 1);
    }
    g.stroke();
    g.textAlign = 'center';
    g.fillText(d.across.field, plot.x + plot.w / 2, plot.y + plot.h + 6 + 2 * LABEL_SIZE);
    g.textAlign = 'left';
    g.fillText(d.up.field, 4, plot.y - 6);
  }

  private cellAt(e: MouseEvent): number | null {
    if (!this.current || !this.finished) return null;
    const canvas = e.currentTarget as HTMLCanvasElement;
    const r = canvas.getBoundingClientRect();
    const plot = plotRect(canvas);
    const x = (e.clientX - r.left) * canvas.width / r.width, y = (e.clientY - r.top) * canvas.height / r.height;
    const a = Math.floor((x - plot.x) / plot.w * this.current.across.count);
    const u = Math.floor((plot.y + plot.h - y) / plot.h * this.current.up.count);
    if (a < 0 || u < 0 || a >= this.current.across.count || u >= this.current.up.count) return null;
    return a * this.current.up.count + u;
  }

  private cellText(point: number): string {
    const d = this.current!, ny = d.up.count;
    const v = this.values[point];
    return `${d.across.field}=${d.plan.across![Math.floor(point / ny)]}, ${d.up.field}=${d.plan.up![point % ny]}: ` +
      (Number.isFinite(v) ? this.explorer.numberText(v) : Number.isNaN(v) ? tr('запуск остановлен ошибкой') : v > 0 ? 'inf' : '-inf');
  }

  private hover(point: number | null): void {
    if (point !== null) $('map-status').textContent = this.cellText(point);
  }

  private pick(point: number | null): void {
    if (point === null || !this.current) return;
    const d = this.current, ny = d.up.count;
    this.setText(FIELD_NAMES.indexOf(d.across.field), d.plan.across![Math.floor(point / ny)]);
    this.setText(FIELD_NAMES.indexOf(d.up.field), d.plan.up![point % ny]);
    this.refresh();
  }

  private pickBest(): void { this.pick(this.best()); }

  private describe(): void {
    const d = this.current!;
    const best = this.best();
    const bestText = best === null ? tr('каждый запуск остановлен ошибкой')
      : tr('лучшая клетка %1=%2, %3=%4, значение %5', d.across.field, d.plan.across![Math.floor(best / d.up.count)],
        d.up.field, d.plan.up![best % d.up.count], this.explorer.numberText(this.values[best]));
    const text = tr('Карта %1 по полям %2 (%3 точек) и %4 (%5 точек); %6.', d.metric, d.across.field, d.across.count, d.up.field, d.up.count, bestText);
    const labels = (ticks: Tick[]) => ticks.map(([, label]) => label).join('; ');
    $('map-description').textContent = text + ' ' + tr('Подписи осей: %1 — %2; %3 — %4.', d.across.field, labels(d.ticks.across),
      d.up.field, labels(d.ticks.up));
    $('map-status').textContent = tr('Наведите указатель на клетку; щелчок переносит её значения в поля.');
  }

  markStale(stale: boolean): void {
    if (stale && this.finished) $('map-status').textContent = tr('Карта устарела: другие поля изменились. Постройте её заново.');
  }

  drawnWith(): Drawn | null { return this.current; }

  linkState(): { across: MapSide; up: MapSide; metric: string } | undefined {
    return this.current ? { across: this.current.across, up: this.current.up, metric: this.current.metric } : undefined;
  }

  // The drawn map's pid-trace lines, written by workers when asked for: the map itself needs only
  // the values, and writing the lines costs as much again.
  lines(): Promise<string> | null {
    if (!this.current || !this.finished) return null;
    const drawn = this.current, separator = this.view().separator;
    const shares: string[] = [];
    let received = 0;
    return new Promise((resolve) => {
      spread(drawn, separator, true, (share) => {
        shares[share.begin] = share.lines!;
        received += share.end - share.begin;
        if (received === drawn.plan.points!) resolve(drawn.plan.header! + shares.filter((s) => s !== undefined).join(''));
      });
    });
  }

  command(): string | null { return this.current ? this.current.plan.command! : null; }
}
