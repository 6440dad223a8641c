import assert from "node:assert/strict";
import { test } from "node:test";
import { CommandReplayer } from "../../shell/src/render/command_replay.js";

// Node has no canvas: a Path2D and a context that write down what they are
// asked, enough to read the replayer's translation of a buffer.
class FakePath {
  readonly ops: string[] = [];
  moveTo(x: number, y: number) {
    this.ops.push(`M${x},${y}`);
  }
  lineTo(x: number, y: number) {
    this.ops.push(`L${x},${y}`);
  }
  bezierCurveTo(...p: number[]) {
    this.ops.push(`C${p.join(",")}`);
  }
  quadraticCurveTo(...p: number[]) {
    this.ops.push(`Q${p.join(",")}`);
  }
  closePath() {
    this.ops.push("Z");
  }
}
(globalThis as unknown as { Path2D: typeof FakePath }).Path2D = FakePath;

function fakeContext() {
  const calls: string[] = [];
  let matrix = [1, 0, 0, 1, 0, 0];
  const ctx = {
    calls,
    fillStyle: "" as unknown,
    strokeStyle: "",
    lineWidth: 1,
    lineJoin: "miter",
    lineCap: "butt",
    globalAlpha: 1,
    save: () => calls.push("save"),
    restore: () => calls.push("restore"),
    setTransform: (...m: number[]) => {
      matrix = m;
      calls.push(`setTransform ${m.map((v) => Math.round(v * 1000) / 1000).join(" ")}`);
    },
    transform: (...m: number[]) => calls.push(`transform ${m.join(" ")}`),
    getTransform: () => ({ a: matrix[0], b: matrix[1], c: matrix[2], d: matrix[3], e: matrix[4], f: matrix[5] }),
    fill: (path: FakePath, rule?: string) => calls.push(`fill ${String(ctx.fillStyle)} ${path.ops.join(" ")} ${rule ?? ""}`.trim()),
    stroke: (path: FakePath) => calls.push(`stroke ${ctx.strokeStyle} ${ctx.lineWidth} ${ctx.lineJoin} ${path.ops.join(" ")}`),
    clip: (path: FakePath, rule: string) => calls.push(`clip ${path.ops.join(" ")} ${rule}`),
    setLineDash: (dash: number[]) => calls.push(`dash ${dash.join(",")}`),
  };
  return ctx;
}

test("a buffer becomes the context calls it records, with glyph outlines kept by number", () => {
  // setTransform ×2; fill solid red at half alpha, even-odd, rectangle;
  // stroke blue 2 wide, round join, butt cap, dash 3 1; define glyph 0 as a
  // triangle; a bold run of glyph 0 at two places.
  const commands = new Float64Array([
    4, 2, 0, 0, 2, 0, 0,
    7, 1, 0, 1, 0, 0, 0.5, 4, 0, 0, 0, 1, 10, 0, 1, 10, 5, 4,
    8, 0, 0, 1, 1, 2, 1, 0, 2, 3, 1, 2, 0, 0, 0, 1, 4, 4,
    9, 0, 4, 0, 0, 0, 1, 100, 0, 1, 50, 100, 4,
    10, 0, 0, 0, 1, 25, 2, 0, 0.01, 0, 0, -0.01, 3, 4, 0, 0.01, 0, 0, -0.01, 8, 4,
  ]);
  const replayer = new CommandReplayer();
  const ctx = fakeContext();
  replayer.replay(ctx as unknown as CanvasRenderingContext2D, commands);
  assert.equal(replayer.glyphCount, 1);
  assert.deepEqual(ctx.calls, [
    "setTransform 2 0 0 2 0 0",
    "fill rgb(255 0 0 / 0.5) M0,0 L10,0 L10,5 Z evenodd",
    "dash 3,1",
    "stroke rgb(0 0 255) 2 round M0,0 L4,4",
    "dash ",
    "save",
    // The run's transform composed with each glyph's matrix: 2 × 0.01.
    "setTransform 0.02 0 0 -0.02 6 8",
    "fill rgb(0 0 0) M0,0 L100,0 L50,100 Z",
    "stroke rgb(0 0 0) 25 round M0,0 L100,0 L50,100 Z",
    "setTransform 0.02 0 0 -0.02 16 8",
    "fill rgb(0 0 0) M0,0 L100,0 L50,100 Z",
    "stroke rgb(0 0 0) 25 round M0,0 L100,0 L50,100 Z",
    "restore",
  ]);

  // The outline stays for later buffers; an unknown operation is an error.
  const again = fakeContext();
  replayer.replay(again as unknown as CanvasRenderingContext2D, new Float64Array([10, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0]));
  assert.equal(again.calls.filter((call) => call.startsWith("fill")).length, 1);
  assert.throws(() => replayer.replay(fakeContext() as unknown as CanvasRenderingContext2D, new Float64Array([99])));
});
