// SPDX-License-Identifier: MIT
// One worker's share of a map: its own engine, the page's texts, its block of points.
import { loadEngine, MapSide, NativeExplorer } from './engine';

export interface ShareRequest {
  id: number; separator: string; texts: string[]; presses: number;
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
    const share = JSON.parse(explorer.mapShare(r.across, r.up, r.metric, begin, end));
    (self as unknown as Worker).postMessage({ id: r.id, begin, end, values: share.values, lines: share.lines });
  }
  (explorer as unknown as { delete(): void }).delete();
};
