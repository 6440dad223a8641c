// The later built-in faces (web/core/src/font_loading_api.cpp): the files
// the start-up leaves for later, and their registration once they arrive.

export interface LaterFonts {
  // In registration order: the rest of the list, then the fallback faces.
  groups: string[][];
  // {"faces": count, "families": [...]} or {"error": message}, as JSON text.
  register(bytes: Uint8Array): string;
}

interface FontLoadingModule {
  laterBundledFonts?: () => string;
  registerLaterBundledFont?: (bytes: Uint8Array) => string;
}

// None from a module built without the bindings: then every face loads at start-up.
export function laterFontsOf(module: unknown): LaterFonts | null {
  const bindings = module as FontLoadingModule;
  const list = bindings.laterBundledFonts;
  const register = bindings.registerLaterBundledFont;
  if (typeof list !== "function" || typeof register !== "function") return null;
  const later = JSON.parse(list()) as { soon: string[]; fallback: string[] };
  return { groups: [later.soon, later.fallback], register: (bytes) => register(bytes) };
}

// A font file of the bundle: with `gzipCopy`, its gzip copy (".gz" beside
// it, a quarter to a half smaller) where the browser can inflate it, else
// the file itself. A server that already sent the copy inflated is
// recognised by its bytes. (The desktop host compresses what it serves by
// itself, so there the file itself is the smaller download.)
export async function fetchFontFile(url: URL, gzipCopy: boolean): Promise<Uint8Array> {
  if (gzipCopy && typeof DecompressionStream !== "undefined") {
    try {
      const response = await fetch(new URL(url.href + ".gz"));
      if (response.ok) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) return bytes;
        const inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
        return new Uint8Array(await new Response(inflated).arrayBuffer());
      }
    } catch {
      // The file itself follows.
    }
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
  return new Uint8Array(await response.arrayBuffer());
}
