// SPDX-License-Identifier: MIT
// The engine's face as the page sees it: a WebExplorer in WebAssembly, texts in, JSON out (and
// the chart's curves and the map's values as numbers).

export interface MapSide { field: string; fromText: string; toText: string; count: number }

export interface NativeExplorer {
  setText(field: number, text: string): void;
  moveSlider(field: number, position: number): void;
  setRange(field: number, fromText: string, toText: string): void;
  setPresses(presses: number): void;
  pin(withRegulator: boolean): boolean;
  unpin(id: number): void;
  view(): string;
  // The chart's curves over the times from .. to of a plot `columns` pixels wide.
  curves(from: number, to: number, columns: number): ChartCurves;
  shownValue(series: number, entry: number): number;
  numberText(value: number): string;
  axisTicks(low: number, high: number, axisPixels: number, labelPixels: number): string;
  runLines(): string;
  mapPlan(across: MapSide, up: MapSide, metric: string): string;
  mapTicks(across: MapSide, up: MapSide, metric: string, acrossPixels: number, upPixels: number,
    charPixels: number, lineHeight: number): string;
  mapValues(across: MapSide, up: MapSide, metric: string, begin: number, end: number): Float64Array;
  mapLines(across: MapSide, up: MapSide, metric: string, begin: number, end: number): string;
}

export interface Engine { WebExplorer: new (separator: string) => NativeExplorer }

export interface SliderView { field: number; fromText: string; toText: string; error: string | null; position: number }
export interface PinView { id: number; colour: number; label: string; regulator: boolean }

// A curve's points as time (s) and value, one after the other: those between the chart's ends
// and one on each side, reduced to the plot's pixel columns where there are many more of them.
export type CurvePoints = Float64Array;
export interface ChartCurves {
  series: (CurvePoints | null)[];
  setpoint: CurvePoints;
  measured: CurvePoints | null;
  pins: { output: CurvePoints; regulator: CurvePoints | null }[];
}
export interface View {
  separator: string;
  // By field number: captions in Russian as the window writes them, for tr().
  captions: string[];
  figures: string[];
  processes: string[];
  process: number | null;
  equation: string;
  reads: boolean[];
  texts: string[];
  errors: (string | null)[];
  sliders: SliderView[];
  sliderSteps: number;
  presses: number;
  maxPresses: number;
  // How many entries each of the chart's four series has, null for one it does not show.
  series: (number | null)[];
  // The completed steps of the last press, each with its setpoint.
  steps: number;
  // Whether the run had noise, so the chart shows the output the regulator measured.
  measured: boolean;
  startupError: string | null;
  runError: string | null;
  outputText: string;
  // The shown figures, by their row in `figures`: the load's only where the run has a load.
  characteristics: { figure: number; value: string; worse: boolean }[];
  pins: PinView[];
  maxPins: number;
  command: string;
}

export interface MapPlan {
  problem: null | 'text' | 'count' | 'sameField' | 'outputBound' | 'name';
  report?: string;
  maxSide?: number;
  points?: number;
  across?: string[];
  up?: string[];
  command?: string;
  header?: string;
}

// A map point's value: NaN where its run stopped on an error, an infinity for a figure without bound.
export type MapValue = number;

export async function loadEngine(): Promise<Engine> {
  const module = await import('./engine.mjs' as string);
  return (await module.default()) as Engine;
}

// The fields by their pid-trace names, in the engine's order: the window's, then the scenario's.
export const FIELD_NAMES = ['ErrorMax', 'ErrorMin', 'Kp', 'Ki', 'Kd', 'Setpoint', 'OutputBound', 'InitialOutput',
  'Process', 'Gain', 'TimeConstant', 'Damping', 'NaturalFrequency', 'DeadTime', 'Disturbance', 'DisturbanceStep',
  'SetpointStep', 'Setpoint2', 'Noise', 'NoiseSeed', 'Steps'];
export const PROCESS_FIELD = FIELD_NAMES.indexOf('Process');
// The scenario's number fields the page shows, after the process: its parameters, the load, the
// setpoint step, the measurement noise and the run's length.
export const SCENARIO_FIELDS = FIELD_NAMES.map((_, i) => i).slice(PROCESS_FIELD + 1);
// The fields a map sweeps: the main window's seven (the engine reports the output bound's
// problem) and the scenario's shown numbers.
export const MAP_FIELD_NAMES = [...FIELD_NAMES.slice(0, 7), ...SCENARIO_FIELDS.map((i) => FIELD_NAMES[i])];
export const METRICS = ['iae', 'ise', 'itae', 'overshoot', 'overshoot_pct', 'rise_time', 'settling_time', 'steady_state_error',
  'load_peak', 'load_peak_time', 'load_return_time'];
