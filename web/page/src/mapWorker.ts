// SPDX-License-Identifier: MIT
// One worker of the map's pool: its own engine, set to the page's texts when they change, then
// the blocks of points the page hands it, in turn; the points' values for drawing (a
// Float64Array, handed over without a copy), or their pid-trace lines for the export.
import { loadEngine, MapSide, NativeExplorer } from './engine';

export interface BlockRequest {
  separator: string; texts: string[]; presses: number; lines: boolean;
  across: MapSide; up: MapSide; metric: string; begin: number; end: number;
}

const engine = loadEngine();
let explorer: NativeExplorer | null = null;
// The texts the explorer holds: setting them reruns the shown run, so only a new map sets them.
let settings = '';

async function compute(r: BlockRequest): Promise<void> {
  const wanted = JSON.stringify([r.separator, r.texts, r.presses]);
  if (explorer === null || wanted !== settings) {
    (explorer as unknown as { delete(): void } | null)?.delete();
    explorer = new (await engine).WebExplorer(r.separator);
    r.texts.forEach((text, field) => explorer!.setText(field, text));
    explorer.setPresses(r.presses);
    settings = wanted;
  }
  const worker = self as unknown as Worker;
  if (r.lines) {
    worker.postMessage({ begin: r.begin, end: r.end, lines: explorer.mapLines(r.across, r.up, r.metric, r.begin, r.end) });
  } else {
    const values = explorer.mapValues(r.across, r.up, r.metric, r.begin, r.end);
    worker.postMessage({ begin: r.begin, end: r.end, values }, [values.buffer]);
  }
}

// The page hands a worker its next block before this one is done: the blocks in turn, the
// second waiting while the first still waits for the engine.
let queue = Promise.resolve();
self.onmessage = (event: MessageEvent<BlockRequest>) => {
  queue = queue.then(() => compute(event.data));
};
