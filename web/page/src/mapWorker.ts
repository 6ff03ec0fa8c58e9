// SPDX-License-Identifier: MIT
// One worker's share of a map: its own engine, the page's texts, its block of points; the
// points' values for drawing, or their pid-trace lines for the export.
import { loadEngine, MapSide, NativeExplorer } from './engine';

export interface ShareRequest {
  separator: string; texts: string[]; presses: number; lines: boolean;
  across: MapSide; up: MapSide; metric: string; begin: number; end: number;
}

const engine = loadEngine();
// Points per message, so that progress shows and a cancelled map stops soon.
const BLOCK = 250;

self.onmessage = async (event: MessageEvent<ShareRequest>) => {
  const r = event.data;
  const explorer: NativeExplorer = new (await engine).WebExplorer(r.separator);
  r.texts.forEach((text, field) => explorer.setText(field, text));
  explorer.setPresses(r.presses);
  for (let begin = r.begin; begin < r.end; begin += BLOCK) {
    const end = Math.min(r.end, begin + BLOCK);
    const share = r.lines ? { lines: explorer.mapLines(r.across, r.up, r.metric, begin, end) }
      : { values: JSON.parse(explorer.mapValues(r.across, r.up, r.metric, begin, end)).values };
    (self as unknown as Worker).postMessage({ begin, end, ...share });
  }
  (explorer as unknown as { delete(): void }).delete();
};
