// SPDX-License-Identifier: MIT
// The map of a metric over two fields, computed in Web Workers, one engine each, every core busy.
import { FIELD_NAMES, MapPlan, MapSide, MapValue, METRICS, NativeExplorer, View } from './engine';
import { tr } from './messages';

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const SIDE_CAPTIONS = ['По &горизонтали:', 'По в&ертикали:'];
const START_SIDES: MapSide[] = [
  { field: 'Kp', fromText: '0', toText: '5', count: 50 },
  { field: 'Ki', fromText: '0', toText: '2', count: 50 },
];

interface Drawn { across: MapSide; up: MapSide; metric: string; texts: string[]; presses: number; plan: MapPlan }

export class MapView {
  private workers: Worker[] = [];
  private running = 0;
  private id = 0;
  private values: MapValue[] = [];
  private shares: string[] = [];
  private done = 0;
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
      for (const f of FIELD_NAMES) select.add(new Option(f, f, false, f === side.field));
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
    this.current = { across, up, metric, texts: [...view.texts], presses: view.presses, plan };
    const points = plan.points!;
    this.values = new Array(points).fill('nan');
    this.shares = [];
    this.done = 0;
    this.finished = false;
    const jobs = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 32, points));
    const id = ++this.id;
    this.running = jobs;
    $('map-status').textContent = tr('Карта строится…');
    for (let k = 0; k < jobs; ++k) {
      const worker = new Worker('map-worker.js', { type: 'module' });
      const begin = Math.floor(points * k / jobs), end = Math.floor(points * (k + 1) / jobs);
      worker.onmessage = (e) => this.received(id, k, e.data);
      worker.postMessage({ id, separator: view.separator, texts: view.texts, presses: view.presses, across, up, metric, begin, end });
      this.workers.push(worker);
    }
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

  private received(id: number, worker: number, share: { begin: number; end: number; values: MapValue[]; lines: string }): void {
    if (id !== this.id) return;
    share.values.forEach((v, i) => { this.values[share.begin + i] = v; });
    this.shares[share.begin] = share.lines;
    this.done += share.end - share.begin;
    const points = this.current!.plan.points!;
    $<HTMLProgressElement>('map-progress').value = this.done / points;
    if (this.done >= points) {
      this.finished = true;
      this.stopWorkers();
      this.describe();
    }
    this.draw();
    void worker;
  }

  private stopWorkers(): void {
    for (const w of this.workers) w.terminate();
    this.workers = [];
    this.running = 0;
  }

  cancel(): void {
    if (this.running > 0) {
      this.stopWorkers();
      ++this.id;
      $('map-status').textContent = tr('Построение отменено.');
    }
  }

  private best(): number | null {
    let best: number | null = null;
    this.values.forEach((v, i) => {
      if (typeof v === 'number' && (best === null || v < (this.values[best] as number))) best = i;
    });
    return best;
  }

  private draw(): void {
    const canvas = $<HTMLCanvasElement>('map');
    const g = canvas.getContext('2d')!;
    g.fillStyle = '#fff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    if (!this.current) return;
    const nx = this.current.across.count, ny = this.current.up.count;
    const finite = this.values.filter((v): v is number => typeof v === 'number');
    const low = Math.min(...finite), high = Math.max(...finite);
    const w = canvas.width / nx, h = canvas.height / ny;
    this.values.forEach((v, point) => {
      const a = Math.floor(point / ny), u = point % ny;
      const inDone = this.finished || this.isDone(point);
      g.fillStyle = !inDone ? '#eee' : v === 'nan' ? '#888' : v === 'inf' || v === '-inf' ? '#f00'
        : `hsl(${240 - 240 * (high > low ? ((v as number) - low) / (high - low) : 0)}, 80%, 50%)`;
      g.fillRect(a * w, canvas.height - (u + 1) * h, Math.ceil(w), Math.ceil(h));
    });
    const best = this.finished ? this.best() : null;
    if (best !== null) {
      g.strokeStyle = '#000'; g.lineWidth = 2;
      g.strokeRect(Math.floor(best / ny) * w, canvas.height - (best % ny + 1) * h, w, h);
    }
  }

  private isDone(point: number): boolean { return this.values[point] !== 'nan' || this.finished; }

  private cellAt(e: MouseEvent): number | null {
    if (!this.current || !this.finished) return null;
    const canvas = e.currentTarget as HTMLCanvasElement;
    const r = canvas.getBoundingClientRect();
    const a = Math.floor((e.clientX - r.left) / r.width * this.current.across.count);
    const u = Math.floor((r.bottom - e.clientY) / r.height * this.current.up.count);
    if (a < 0 || u < 0 || a >= this.current.across.count || u >= this.current.up.count) return null;
    return a * this.current.up.count + u;
  }

  private cellText(point: number): string {
    const d = this.current!, ny = d.up.count;
    const v = this.values[point];
    return `${d.across.field}=${d.plan.across![Math.floor(point / ny)]}, ${d.up.field}=${d.plan.up![point % ny]}: ` +
      (typeof v === 'number' ? String(v) : v === 'nan' ? tr('запуск остановлен ошибкой') : v);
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
        d.up.field, d.plan.up![best % d.up.count], String(this.values[best]));
    const text = tr('Карта %1 по полям %2 (%3 точек) и %4 (%5 точек); %6.', d.metric, d.across.field, d.across.count, d.up.field, d.up.count, bestText);
    $('map-description').textContent = text;
    $('map-status').textContent = tr('Наведите указатель на клетку; щелчок переносит её значения в поля.');
  }

  markStale(stale: boolean): void {
    if (stale && this.finished) $('map-status').textContent = tr('Карта устарела: другие поля изменились. Постройте её заново.');
  }

  drawnWith(): Drawn | null { return this.current; }

  linkState(): { across: MapSide; up: MapSide; metric: string } | undefined {
    return this.current ? { across: this.current.across, up: this.current.up, metric: this.current.metric } : undefined;
  }

  lines(): string | null {
    if (!this.current || !this.finished) return null;
    return this.current.plan.header! + this.shares.filter((s) => s !== undefined).join('');
  }

  command(): string | null { return this.current ? this.current.plan.command! : null; }
}
