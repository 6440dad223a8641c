// Spelling dictionaries reach the core on demand: the bundle's index says
// which exist, the core's state says which the edited story needs, and each
// is downloaded once and handed over. What the dictionaries find, and how it
// is drawn, is the core's business.

export interface SpellingModule {
  spellingSetAvailable(keysJson: string): void;
  spellingDeliver(key: string, aff: Uint8Array, dic: Uint8Array): boolean;
  spellingMenuAt(x: number, y: number): string;
  spellingReplace(para: number, from: number, to: number, replacement: string): boolean;
  spellingAddWord(word: string): void;
}

// The module of the running editor, for the spelling menu.
let current: SpellingModule | null = null;
export function spellingModule(): SpellingModule | null {
  return current;
}

interface SpellingState {
  spelling?: { needed?: string[] };
}

async function bytesOf(url: URL): Promise<Uint8Array> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
  return new Uint8Array(await response.arrayBuffer());
}

// Returns the function to call with each new state record.
export function startSpelling(module: SpellingModule, baseUrl: string | URL): (state: unknown) => void {
  current = module;
  const requested = new Set<string>();
  fetch(new URL("dictionaries/index.json", baseUrl))
    .then((response) => (response.ok ? response.json() : []))
    .then((keys: unknown) => module.spellingSetAvailable(JSON.stringify(keys)))
    .catch((error: unknown) => console.warn(`[brisle] no spelling dictionaries: ${String(error)}`));
  return (state) => {
    for (const key of (state as SpellingState | null)?.spelling?.needed ?? []) {
      if (requested.has(key)) continue;
      requested.add(key);
      Promise.all([
        bytesOf(new URL(`dictionaries/${key}.aff`, baseUrl)),
        bytesOf(new URL(`dictionaries/${key}.dic`, baseUrl)),
      ])
        .then(([aff, dic]) => {
          if (!module.spellingDeliver(key, aff, dic))
            console.warn(`[brisle] the ${key} dictionary could not be read`);
        })
        .catch((error: unknown) => console.warn(`[brisle] ${key} dictionary: ${String(error)}`));
    }
  };
}
