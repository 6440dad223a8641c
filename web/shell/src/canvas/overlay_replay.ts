// Replays the core's overlay list (packages/render overlays.h) on a 2D
// context in CSS pixels: strokes, fills and short texts, nothing else.

const STROKE = 1;
const FILL = 2;
const TEXT = 3;

const ALIGN: CanvasTextAlign[] = ["left", "center", "right"];

export function replayOverlay(ctx: CanvasRenderingContext2D, commands: Float64Array, strings: string[]): void {
  let at = 0;
  const next = () => commands[at++] as number;
  const text = () => strings[next()] ?? "";
  const readPath = () => {
    const count = next();
    ctx.beginPath();
    for (let i = 0; i < count; i++) {
      switch (next()) {
        case 0:
          ctx.moveTo(next(), next());
          break;
        case 1:
          ctx.lineTo(next(), next());
          break;
        case 2:
          ctx.bezierCurveTo(next(), next(), next(), next(), next(), next());
          break;
        case 3:
          ctx.quadraticCurveTo(next(), next(), next(), next());
          break;
        default:
          ctx.closePath();
      }
    }
  };
  while (at < commands.length) {
    const op = next();
    if (op === STROKE) {
      ctx.strokeStyle = text();
      ctx.lineWidth = next();
      const dash: number[] = [];
      for (let i = next(); i > 0; i--) dash.push(next());
      ctx.setLineDash(dash);
      readPath();
      ctx.stroke();
    } else if (op === FILL) {
      ctx.fillStyle = text();
      readPath();
      ctx.fill();
    } else if (op === TEXT) {
      const x = next();
      const y = next();
      ctx.font = text();
      ctx.fillStyle = text();
      const label = text();
      ctx.textAlign = ALIGN[next()] ?? "left";
      const angle = next();
      if (angle !== 0) {
        ctx.save();
        ctx.translate(x, y);
        ctx.rotate((angle * Math.PI) / 180);
        ctx.fillText(label, 0, 0);
        ctx.restore();
      } else {
        ctx.fillText(label, x, y);
      }
    } else {
      throw new Error(`overlay: unknown operation ${op}`);
    }
  }
  ctx.setLineDash([]);
}
