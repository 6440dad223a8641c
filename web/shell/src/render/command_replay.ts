// Replays the core's command buffers on a Canvas 2D context.
//
// The core paints a page into a flat Float64Array (its layout is described
// in packages/render/include/brisle/render/command_buffer_surface.h); this
// loop only turns each record into the matching context call. Glyph
// outlines arrive once per glyph number and stay here as Path2D objects;
// pictures arrive once per number as bytes and are decoded in the
// background, after which the owner repaints.

export interface BufferPicture {
  number: number;
  mime: string;
  bytes: Uint8Array;
}

export interface PageCommands {
  width: number;
  height: number;
  commands: Float64Array;
  pictures: BufferPicture[];
}

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

const enum Op {
  Save = 1,
  Restore = 2,
  Transform = 3,
  SetTransform = 4,
  MultiplyAlpha = 5,
  Clip = 6,
  Fill = 7,
  Stroke = 8,
  DefineGlyph = 9,
  Glyphs = 10,
  Picture = 11,
  BeginGroup = 12,
  EndGroup = 13,
}

const FILL_RULES: CanvasFillRule[] = ["nonzero", "evenodd"];
const JOINS: CanvasLineJoin[] = ["miter", "round", "bevel"];
const CAPS: CanvasLineCap[] = ["butt", "round", "square"];

function channel(value: number): number {
  return Math.round(Math.min(1, Math.max(0, value)) * 255);
}

function cssColor(r: number, g: number, b: number, a: number): string {
  const rgb = `${channel(r)} ${channel(g)} ${channel(b)}`;
  return a < 1 ? `rgb(${rgb} / ${Math.max(0, Math.round(a * 1000) / 1000)})` : `rgb(${rgb})`;
}

// A layer for an isolated group: same size as the surface it composites on.
function layerCanvas(width: number, height: number): OffscreenCanvas | HTMLCanvasElement {
  if (typeof OffscreenCanvas !== "undefined") return new OffscreenCanvas(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

export class CommandReplayer {
  private readonly glyphs: Path2D[] = [];
  private readonly pictures = new Map<number, ImageBitmap | null>();
  private readonly pictureListeners = new Set<() => void>();
  private readonly decoding = new Set<Promise<void>>();

  // Called (on a copy of the set) whenever a picture finished decoding.
  onPicture(listener: () => void): () => void {
    this.pictureListeners.add(listener);
    return () => this.pictureListeners.delete(listener);
  }

  // Starts decoding the pictures a buffer brought along.
  addPictures(pictures: BufferPicture[]): void {
    for (const picture of pictures) {
      if (this.pictures.has(picture.number)) continue;
      this.pictures.set(picture.number, null);
      const blob = new Blob([picture.bytes as Uint8Array<ArrayBuffer>], {
        type: picture.mime || "application/octet-stream",
      });
      const decode = createImageBitmap(blob)
        .then((bitmap) => {
          this.pictures.set(picture.number, bitmap);
          for (const listener of Array.from(this.pictureListeners)) listener();
        })
        .catch(() => {
          // Stays empty: a picture that does not decode is not drawn.
        })
        .finally(() => this.decoding.delete(decode));
      this.decoding.add(decode);
    }
  }

  // Resolves once no picture is decoding any more.
  async whenIdle(): Promise<void> {
    while (this.decoding.size > 0) await Promise.allSettled(Array.from(this.decoding));
  }

  get isDecoding(): boolean {
    return this.decoding.size > 0;
  }

  get glyphCount(): number {
    return this.glyphs.length;
  }

  replay(target: Context2D, commands: Float64Array): void {
    let ctx = target;
    const layers: Context2D[] = [];
    let at = 0;
    const next = () => commands[at++] as number;
    const readPath = (path: Path2D) => {
      const count = next();
      for (let i = 0; i < count; i++) {
        switch (next()) {
          case 0:
            path.moveTo(next(), next());
            break;
          case 1:
            path.lineTo(next(), next());
            break;
          case 2:
            path.bezierCurveTo(next(), next(), next(), next(), next(), next());
            break;
          case 3:
            path.quadraticCurveTo(next(), next(), next(), next());
            break;
          default:
            path.closePath();
        }
      }
      return path;
    };
    const readColor = () => cssColor(next(), next(), next(), next());

    while (at < commands.length) {
      const op = next() as Op;
      switch (op) {
        case Op.Save:
          ctx.save();
          break;
        case Op.Restore:
          ctx.restore();
          break;
        case Op.Transform:
          ctx.transform(next(), next(), next(), next(), next(), next());
          break;
        case Op.SetTransform:
          ctx.setTransform(next(), next(), next(), next(), next(), next());
          break;
        case Op.MultiplyAlpha:
          ctx.globalAlpha *= next();
          break;
        case Op.Clip: {
          const rule = FILL_RULES[next()] ?? "nonzero";
          ctx.clip(readPath(new Path2D()), rule);
          break;
        }
        case Op.Fill: {
          const rule = FILL_RULES[next()] ?? "nonzero";
          const type = next();
          if (type === 0) {
            ctx.fillStyle = readColor();
          } else {
            const gradient =
              type === 1
                ? ctx.createLinearGradient(next(), next(), next(), next())
                : (() => {
                    const cx = next(), cy = next(), r = next();
                    return ctx.createRadialGradient(cx, cy, 0, cx, cy, r);
                  })();
            const stops = next();
            for (let i = 0; i < stops; i++) {
              const offset = next();
              gradient.addColorStop(Math.min(1, Math.max(0, offset)), readColor());
            }
            ctx.fillStyle = gradient;
          }
          ctx.fill(readPath(new Path2D()), rule);
          break;
        }
        case Op.Stroke: {
          ctx.strokeStyle = readColor();
          ctx.lineWidth = next();
          ctx.lineJoin = JOINS[next()] ?? "miter";
          ctx.lineCap = CAPS[next()] ?? "butt";
          const dashes = next();
          const dash: number[] = [];
          for (let i = 0; i < dashes; i++) dash.push(next());
          ctx.setLineDash(dash);
          ctx.stroke(readPath(new Path2D()));
          ctx.setLineDash([]);
          break;
        }
        case Op.DefineGlyph: {
          const number = next();
          this.glyphs[number] = readPath(new Path2D());
          break;
        }
        case Op.Glyphs:
          at = this.glyphRun(ctx, commands, at);
          break;
        case Op.Picture: {
          const picture = this.pictures.get(next());
          const x = next(), y = next(), width = next(), height = next();
          if (picture) ctx.drawImage(picture, x, y, width, height);
          break;
        }
        case Op.BeginGroup: {
          const layer = layerCanvas(ctx.canvas.width, ctx.canvas.height).getContext("2d") as Context2D | null;
          if (!layer) throw new Error("no 2D context for a layer");
          layer.setTransform(ctx.getTransform());
          layers.push(ctx);
          ctx = layer;
          break;
        }
        case Op.EndGroup: {
          const opacity = next();
          const parent = layers.pop();
          if (!parent) break;
          parent.save();
          parent.setTransform(1, 0, 0, 1, 0, 0);
          parent.globalAlpha *= opacity;
          parent.drawImage(ctx.canvas, 0, 0);
          parent.restore();
          ctx = parent;
          break;
        }
        default:
          throw new Error(`unknown drawing command ${op as number} at ${at - 1}`);
      }
    }
  }

  // One run: every glyph is its outline under the base transform times the
  // glyph's matrix, composed here rather than through save and restore.
  private glyphRun(ctx: Context2D, commands: Float64Array, start: number): number {
    let at = start;
    const next = () => commands[at++] as number;
    const color = cssColor(next(), next(), next(), next());
    const bold = next();
    const count = next();
    const base = ctx.getTransform();
    ctx.save();
    ctx.fillStyle = color;
    if (bold > 0) {
      ctx.strokeStyle = color;
      ctx.lineJoin = "round";
      ctx.lineWidth = bold;
    }
    for (let i = 0; i < count; i++) {
      const path = this.glyphs[next()];
      const a = next(), b = next(), c = next(), d = next(), e = next(), f = next();
      if (!path) continue;
      ctx.setTransform(
        base.a * a + base.c * b,
        base.b * a + base.d * b,
        base.a * c + base.c * d,
        base.b * c + base.d * d,
        base.a * e + base.c * f + base.e,
        base.b * e + base.d * f + base.f,
      );
      ctx.fill(path);
      if (bold > 0) ctx.stroke(path);
    }
    ctx.restore();
    return at;
  }
}
