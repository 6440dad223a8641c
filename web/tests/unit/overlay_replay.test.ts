import assert from "node:assert/strict";
import { test } from "node:test";
import { replayOverlay } from "../../shell/src/canvas/overlay_replay.js";

// A context that writes down what the replayer asks of it.
function recordingContext() {
  const calls: string[] = [];
  const ctx = {
    calls,
    strokeStyle: "",
    fillStyle: "",
    lineWidth: 1,
    font: "",
    textAlign: "left",
    beginPath: () => calls.push("begin"),
    moveTo: (x: number, y: number) => calls.push(`M${x},${y}`),
    lineTo: (x: number, y: number) => calls.push(`L${x},${y}`),
    bezierCurveTo: (...p: number[]) => calls.push(`C${p.join(",")}`),
    quadraticCurveTo: (...p: number[]) => calls.push(`Q${p.join(",")}`),
    closePath: () => calls.push("Z"),
    setLineDash: (dash: number[]) => calls.push(`dash[${dash.join(",")}]`),
    stroke: () => calls.push(`stroke ${ctx.strokeStyle} ${ctx.lineWidth}`),
    fill: () => calls.push(`fill ${ctx.fillStyle}`),
    fillText: (text: string, x: number, y: number) => calls.push(`text ${text} ${x},${y} ${ctx.font} ${ctx.textAlign}`),
    save: () => calls.push("save"),
    restore: () => calls.push("restore"),
    translate: (x: number, y: number) => calls.push(`translate ${x},${y}`),
    rotate: (angle: number) => calls.push(`rotate ${angle.toFixed(4)}`),
  };
  return ctx;
}

test("strokes, fills and texts of the overlay list reach the context in order", () => {
  const ctx = recordingContext();
  const strings = ["#e8178a", "#fff", "11px system-ui, sans-serif", "X 1.00", "9px ui"];
  // STROKE colour width dashCount dash… path | FILL colour path | TEXT …
  const commands = new Float64Array([
    1, 0, 1, 2, 4, 3, /* path */ 2, 0, 10.5, 0, 1, 10.5, 100,
    2, 1, /* path */ 3, 0, 0, 0, 2, 1, 1, 2, 2, 3, 3, 4,
    3, 5, 6, 2, 1, 3, 1, 0,
    3, 9, 30, 4, 0, 3, 0, 90,
  ]);
  replayOverlay(ctx as unknown as CanvasRenderingContext2D, commands, strings);
  assert.deepEqual(ctx.calls, [
    "dash[4,3]",
    "begin",
    "M10.5,0",
    "L10.5,100",
    "stroke #e8178a 1",
    "begin",
    "M0,0",
    "C1,1,2,2,3,3",
    "Z",
    "fill #fff",
    "text X 1.00 5,6 11px system-ui, sans-serif center",
    "save",
    "translate 9,30",
    "rotate 1.5708",
    "text X 1.00 0,0 9px ui left",
    "restore",
    "dash[]",
  ]);
});

test("an unknown operation is refused instead of misreading the rest", () => {
  const ctx = recordingContext();
  assert.throws(() => replayOverlay(ctx as unknown as CanvasRenderingContext2D, new Float64Array([9, 0]), []), /unknown operation 9/);
});
