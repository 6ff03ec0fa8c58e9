// SPDX-License-Identifier: MIT
// The explorer's page: every figure, line and message comes from the engine; this file only
// shows them, reads the controls, keeps the link and hands the map to workers.
import { FIELD_NAMES, loadEngine, MapPlan, MapSide, MapValue, METRICS, NativeExplorer, PROCESS_FIELD, SCENARIO_FIELDS, View } from './engine';
import { chartScale, ChartZoom, chartShapes, drawShapes, entryTime, leftDrag, plotArea, plotTimes, rubberBand, Shape, stepNearest, svgOf, valueRange } from './chart';
import { readFragment, writeFragment } from './fragment';
import { browserSeparator, english, tr } from './messages';
import { MapView } from './map';

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

// The window's fields in its screen order, by the engine's field number; the scenario's follow
// in the fold-out.
const FIELD_ORDER = [2, 3, 0, 1, 4, 5, 7, 6];
const TEXT_FIELDS = [...FIELD_ORDER, ...SCENARIO_FIELDS];

let explorer: NativeExplorer;
let view: View;
let startTexts: string[] = [];
const startRanges = new Map<number, [string, string]>();
let status = '';
let zoom: ChartZoom | null = null;

// What the user asked of the engine since the last run, the latest of each control only, applied
// at the next frame: a burst of slider keys during a long run becomes one run, the last key's.
const pending = new Map<string, () => void>();
let frame = 0;

function request(control: string, intent: () => void): void {
  pending.delete(control);
  pending.set(control, intent);
  if (!frame) frame = requestAnimationFrame(() => { frame = 0; refresh(); });
}

function applyPending(): void {
  const intents = [...pending.values()];
  pending.clear();
  for (const intent of intents) intent();
}

function download(name: string, data: BlobPart, type: string): void {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement('a');
  a.href = url; a.download = name;
  document.body.append(a); a.click(); a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

const axisTicks = (low: number, high: number, pixels: number, labelPixels: number): [number, string][] =>
  JSON.parse(explorer.axisTicks(low, high, pixels, labelPixels));

function setStatus(text: string): void { status = text; $('status').textContent = text; }

function buildFields(): void {
  for (const field of TEXT_FIELDS) {
    const box = $(FIELD_ORDER.includes(field) ? 'fields' : 'scenario-fields');
    const div = document.createElement('div');
    div.className = 'field';
    div.innerHTML = `<label for="field-${field}"></label><input id="field-${field}" type="text" spellcheck="false" autocomplete="off" aria-describedby="field-${field}-error"><p class="error" id="field-${field}-error" aria-live="polite"></p>`;
    (div.querySelector('label') as HTMLLabelElement).textContent = tr(view.captions[field]);
    const input = div.querySelector('input') as HTMLInputElement;
    input.addEventListener('input', () => request(`field-${field}`, () => explorer.setText(field, input.value)));
    input.addEventListener('focus', () => input.select());
    box.append(div);
  }
  const process = $<HTMLSelectElement>('process');
  for (const name of view.processes) process.add(new Option(name, name));
  process.addEventListener('change', () => request(`field-${PROCESS_FIELD}`, () => explorer.setText(PROCESS_FIELD, process.value)));
  const presses = $<HTMLInputElement>('presses');
  presses.addEventListener('input', () => {
    const count = presses.value;
    if (/^\d+$/.test(count)) request('presses', () => explorer.setPresses(Number(count)));
  });
}

// The regulator's sliders under its fields; a process parameter's and the load's under its own
// field in the fold-out.
function buildSliders(): void {
  const box = $('sliders');
  for (const slider of view.sliders) {
    const name = tr(view.captions[slider.field]);
    const div = document.createElement('div');
    div.className = 'slider';
    div.innerHTML = `<label for="slider-${slider.field}"></label><span></span><span></span>` +
      `<input id="slider-${slider.field}" type="range" min="0" max="${view.sliderSteps}" step="1">` +
      `<input id="from-${slider.field}" type="text"><input id="to-${slider.field}" type="text"><p class="error" id="range-${slider.field}-error"></p>`;
    (div.querySelector('label') as HTMLLabelElement).textContent = name;
    const range = div.querySelector('input[type=range]') as HTMLInputElement;
    const from = $in(div, `from-${slider.field}`), to = $in(div, `to-${slider.field}`);
    from.setAttribute('aria-label', `${name} ${tr('от')}`);
    to.setAttribute('aria-label', `${name} ${tr('до')}`);
    range.addEventListener('input', () => {
      const position = Number(range.value);
      request(`field-${slider.field}`, () => explorer.moveSlider(slider.field, position));
    });
    const setRange = () => {
      const [fromText, toText] = [from.value, to.value];
      request(`range-${slider.field}`, () => explorer.setRange(slider.field, fromText, toText));
    };
    from.addEventListener('input', setRange);
    to.addEventListener('input', setRange);
    if (SCENARIO_FIELDS.includes(slider.field)) {
      // Right under its field, whose caption it would only repeat: the slider, its range and its
      // error on the field's lines, the caption for a screen reader.
      div.querySelectorAll('label, span').forEach((element) => element.remove());
      range.setAttribute('aria-label', name);
      $(`field-${slider.field}`).parentElement!.after(div);
    } else {
      box.append(div);
    }
  }
}
const $in = (root: Element, id: string) => root.querySelector(`#${id}`) as HTMLInputElement;

function buildFigures(): void {
  const body = $('figures').querySelector('tbody')!;
  view.figures.forEach((caption) => {
    const row = document.createElement('tr');
    row.innerHTML = '<th scope="row"></th><td></td><td></td>';
    row.cells[0].textContent = tr(caption);
    body.append(row);
  });
}

function setValue(input: HTMLInputElement, text: string): void {
  if (input.value !== text) input.value = text;
}

function refresh(): void {
  if (frame) { cancelAnimationFrame(frame); frame = 0; }
  applyPending();
  view = JSON.parse(explorer.view());
  for (const field of TEXT_FIELDS) {
    const input = $<HTMLInputElement>(`field-${field}`);
    setValue(input, view.texts[field]);
    const error = view.errors[field];
    $(`field-${field}-error`).textContent = error ?? '';
    input.setAttribute('aria-invalid', String(error !== null));
    input.disabled = !view.reads[field];
  }
  // A process named in no list (a link's) leaves the chooser empty; the run says what is wrong.
  $<HTMLSelectElement>('process').value = view.process === null ? '' : view.processes[view.process];
  $('equation').textContent = view.equation;
  setValue($<HTMLInputElement>('presses'), String(view.presses));
  for (const slider of view.sliders) {
    const range = $<HTMLInputElement>(`slider-${slider.field}`);
    const from = $<HTMLInputElement>(`from-${slider.field}`), to = $<HTMLInputElement>(`to-${slider.field}`);
    setValue(range, String(slider.position));
    range.setAttribute('aria-valuetext', view.texts[slider.field]);
    setValue(from, slider.fromText);
    setValue(to, slider.toText);
    $(`range-${slider.field}-error`).textContent = slider.error ?? '';
    // A parameter the chosen process does not read has its slider disabled with its field.
    range.disabled = !view.reads[slider.field] || slider.error !== null;
    from.disabled = to.disabled = !view.reads[slider.field];
  }
  const rows = $('figures').querySelector('tbody')!.rows;
  for (const row of Array.from(rows)) row.hidden = true;
  for (const figure of view.characteristics) {
    const row = rows[figure.figure];
    row.hidden = false;
    row.cells[1].textContent = figure.value;
    row.cells[2].textContent = figure.worse ? tr('хуже') : '';
    row.cells[1].className = figure.worse ? 'worse' : '';
  }
  drawChart();
  drawPins();
  $('command').textContent = view.command;
  map.markStale(staleMap());
  history.replaceState(null, '', location.pathname + location.search + linkFragment());
}

// Anything the user asked that has not run yet, run, so an export has what the page shows.
function settle(): void {
  if (pending.size) refresh();
}

// The chart as drawn last: its shapes, which a zoom drag draws its rubber band over, and the
// values its plot spans.
let drawn: { shapes: Shape[]; low: number; high: number } = { shapes: [], low: 0, high: 1 };

// The chart's shapes for the canvas and the SVG: the curves over the plot's times from the
// engine, as many points as the plot has columns to show.
function shapesOf(canvas: HTMLCanvasElement) {
  const { left, right } = plotArea(view, canvas.width, canvas.height);
  const { from, to } = plotTimes(view, canvas.width, canvas.height, zoom);
  const curves = explorer.curves(from, to, right - left);
  const [low, high] = valueRange(curves, zoom);
  return { shapes: chartShapes(view, curves, canvas.width, canvas.height, axisTicks, zoom), low, high };
}

function drawChart(): void {
  const canvas = $<HTMLCanvasElement>('chart');
  drawn = shapesOf(canvas);
  drawShapes(canvas, drawn.shapes);
  const errors: string[] = [];
  if (view.startupError) errors.push(tr('При запуске: %1', view.startupError));
  if (view.runError) errors.push(tr('Последний запуск: %1', view.runError));
  const description = tr('Выход процесса, сигнал регулятора и ошибка по шагам; закреплённых кривых: %1. ', view.pins.length) +
    `${view.outputText}. ${errors.join(' ')}`;
  canvas.setAttribute('aria-label', tr('График переходного процесса'));
  $('chart-description').textContent = description;
}

// A point of the chart under the mouse, in the canvas's pixels.
function canvasPoint(canvas: HTMLCanvasElement, event: MouseEvent): [number, number] {
  const box = canvas.getBoundingClientRect();
  return [(event.clientX - box.left) * canvas.width / box.width, (event.clientY - box.top) * canvas.height / box.height];
}

// Zoom as on the desktop chart: a drag with the left button from inside the plot, down and
// right into the rectangle it spans (with the full run's detail there), up or left back to the
// whole run. The zoom stays while the run changes.
function buildZoom(): void {
  const canvas = $<HTMLCanvasElement>('chart');
  let start: [number, number] | null = null;
  canvas.addEventListener('mousedown', (event) => {
    const [px, py] = canvasPoint(canvas, event);
    const { left, right, top, bottom } = plotArea(view, canvas.width, canvas.height);
    if (event.button === 0 && px >= left && px <= right && py >= top && py <= bottom) {
      start = [px, py];
      event.preventDefault();
    }
  });
  canvas.addEventListener('mousemove', (event) => {
    if (start) drawShapes(canvas, [...drawn.shapes, rubberBand(start, canvasPoint(canvas, event))]);
  });
  window.addEventListener('mouseup', (event) => {
    if (!start) return;
    const [from, to] = [start, canvasPoint(canvas, event)];
    start = null;
    const drag = leftDrag(to[0] - from[0], to[1] - from[1]);
    if (drag === 'zoom') {
      const scale = chartScale(view, canvas.width, canvas.height, zoom, drawn.low, drawn.high);
      zoom = { from: scale.time(from[0]), to: scale.time(to[0]), low: scale.value(to[1]), high: scale.value(from[1]) };
    } else if (drag === 'undo') {
      zoom = null;
    }
    drawChart();
  });
}

// The step whose output lies nearest the pointer, its time and the shown run's values there, as
// the desktop explorer's hover tells them; empty off the plot or without a run.
function hoverText(event: MouseEvent): string {
  const canvas = event.currentTarget as HTMLCanvasElement;
  const [px, py] = canvasPoint(canvas, event);
  const { left, right, top, bottom } = plotArea(view, canvas.width, canvas.height);
  const output = view.series[3];
  if (output === null || px < left || px > right || py < top || py > bottom) return '';
  const step = stepNearest(chartScale(view, canvas.width, canvas.height, zoom, 0, 1).time(px), output);
  const number = (value: number) => explorer.numberText(value);
  let text = tr('Шаг %1, t = %2 с: выход %3', step, number(entryTime(3, step - 1)), number(explorer.shownValue(3, step - 1)));
  if (view.series[1] !== null) text += tr(', сигнал ПИД %1', number(explorer.shownValue(1, step - 1)));
  if (view.series[2] !== null) text += tr(', ошибка %1', number(explorer.shownValue(2, step - 1)));
  return text;
}

function drawPins(): void {
  const list = $('pins');
  list.replaceChildren(...view.pins.map((pin) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = tr('&Убрать');
    button.setAttribute('aria-label', `${tr('&Убрать')} ${pin.label}`);
    button.addEventListener('click', () => { applyPending(); explorer.unpin(pin.id); refresh(); });
    item.append(pin.label + ' ', button);
    return item;
  }));
  $<HTMLButtonElement>('pin').disabled = view.pins.length >= view.maxPins;
}

function linkFragment(): string {
  const ranges = view.sliders.map((s) => [s.field, s.fromText, s.toText] as [number, string, string]);
  return writeFragment(view.texts, startTexts, view.presses, ranges, startRanges, map.linkState());
}

function staleMap(): boolean {
  const drawn = map.drawnWith();
  if (!drawn) return false;
  const swept = [FIELD_NAMES.indexOf(drawn.across.field), FIELD_NAMES.indexOf(drawn.up.field)];
  return view.presses !== drawn.presses || view.texts.some((t, f) => !swept.includes(f) && t !== drawn.texts[f]);
}

function buildSaveButtons(): void {
  const box = $('save-buttons');
  const add = (caption: string, action: () => void) => {
    const b = document.createElement('button');
    b.type = 'button'; b.textContent = tr(caption);
    b.addEventListener('click', action);
    box.append(b);
    return b;
  };
  add('Копировать ссылку', () => { settle(); void copy(location.href, tr('Ссылка скопирована.')); });
  add('Копировать ко&манду', () => { settle(); void copy(view.command, tr('Команда pid-trace скопирована.')); });
  add('Сохранить график (PNG)', () => {
    settle();
    $<HTMLCanvasElement>('chart').toBlob((b) => b && download('pid-explorer.png', b, 'image/png'));
  });
  add('Сохранить график (SVG)', () => {
    settle();
    const c = $<HTMLCanvasElement>('chart');
    download('pid-explorer.svg', svgOf(shapesOf(c).shapes, c.width, c.height), 'image/svg+xml');
  });
  add('Сохранить с&троки…', () => { settle(); download('pid-explorer.tsv', explorer.runLines(), 'text/tab-separated-values'); });
  add('Строки карт&ы…', async () => {
    const lines = map.lines();
    if (lines === null) { setStatus(tr('Карты пока нет.')); return; }
    setStatus(tr('Строки карты пишутся…'));
    download('pid-explorer-map.tsv', await lines, 'text/tab-separated-values');
    setStatus(tr('Строки карты сохранены.'));
  });
  add('Команда д&ля карты', () => {
    const command = map.command();
    if (command === null) setStatus(tr('Карты пока нет.'));
    else copy(command, tr('Команда pid-trace для карты скопирована.'));
  });
}

async function copy(text: string, done: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without clipboard access the text stays visible to copy by hand.
  }
  setStatus(done);
}

let map: MapView;

function showLinkProblems(problems: ReturnType<typeof readFragment>['problems']): void {
  const box = $('page-error');
  const texts = problems.map((p) => p.kind === 'name' ? tr('В ссылке неизвестное имя: %1', p.name) : tr('В ссылке неверное значение %1: %2', p.name, p.value));
  box.textContent = texts.join(' ');
  box.hidden = texts.length === 0;
}

function applyLink(): void {
  applyPending();
  const { state, problems } = readFragment(location.hash);
  for (const [field, [from, to]] of state.ranges) explorer.setRange(field, from, to);
  for (const [field, text] of state.texts) explorer.setText(field, text);
  if (state.runs !== undefined) {
    if (state.runs > view.maxPresses) problems.push({ kind: 'value', name: 'runs', value: String(state.runs) });
    else explorer.setPresses(state.runs);
  }
  showLinkProblems(problems);
  refresh();
  if (state.map) map.request(state.map.across, state.map.up, state.metric ?? 'iae');
}

function texts(): void {
  document.documentElement.lang = english ? 'en' : 'ru';
  $('title').textContent = tr('pid-explorer: подбор коэффициентов ПИД-регулятора');
  document.title = $('title').textContent!;
  $('fields-title').textContent = tr('Параметры регулятора');
  $('presses-label').textContent = tr('&Нажатий кнопки запуска:');
  $('scenario-title').textContent = tr('Процесс и сценарий');
  $('process-label').textContent = tr('Процесс');
  $('chart-title').textContent = tr('График переходного процесса');
  $('figures-title').textContent = tr('Показатели переходного процесса');
  $('figure-head').textContent = tr('Показатель');
  $('value-head').textContent = tr('Значение');
  $('worse-head').textContent = tr('хуже');
  $('pins-title').textContent = tr('Закреплённые кривые');
  $('pin').textContent = tr('&Закрепить выход');
  $('pin-regulator-label').textContent = tr('и &сигнал регулятора');
  $('map-title').textContent = tr('Карта');
  $('save-title').textContent = tr('Сохранить и повторить');
}

async function start(): Promise<void> {
  texts();
  let engine;
  try {
    engine = await loadEngine();
  } catch (error) {
    showLinkProblems([]);
    $('page-error').textContent = tr('Движок не загрузился: %1', String(error));
    $('page-error').hidden = false;
    return;
  }
  explorer = new engine.WebExplorer(browserSeparator());
  view = JSON.parse(explorer.view());
  startTexts = [...view.texts];
  for (const s of view.sliders) startRanges.set(s.field, [s.fromText, s.toText]);
  buildFields();
  buildSliders();
  buildFigures();
  buildSaveButtons();
  map = new MapView(explorer, () => view, (field: number, text: string) => request(`field-${field}`, () => explorer.setText(field, text)), refresh);
  $('chart').addEventListener('mousemove', (event) => { $('chart-hover').textContent = hoverText(event); });
  buildZoom();
  $('pin').addEventListener('click', () => {
    applyPending();
    explorer.pin($<HTMLInputElement>('pin-regulator').checked);
    refresh();
  });
  applyLink();
  window.addEventListener('hashchange', () => { if (location.hash !== linkFragment()) applyLink(); });
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js').catch(() => undefined);
  document.body.dataset.ready = 'true';
}

void start();
export type { MapPlan, MapSide, MapValue };
export { METRICS };
