// The browser side of the core's text services: Intl and TextDecoder behind
// the few calls the core makes. Nothing here throws; an unknown language tag
// falls back to the root rules, as the native services do.

function locale(lang: string): string | undefined {
  if (!lang) return undefined;
  try {
    return Intl.getCanonicalLocales(lang)[0];
  } catch {
    return undefined;
  }
}

export const textBridge = {
  // Flat [start, end, wordLike, ...] in UTF-16 code units.
  wordSegments(text: string, lang: string): number[] {
    const out: number[] = [];
    try {
      const segmenter = new Intl.Segmenter(locale(lang), { granularity: "word" });
      for (const segment of segmenter.segment(text)) {
        out.push(segment.index, segment.index + segment.segment.length, segment.isWordLike ? 1 : 0);
      }
    } catch {
      if (text.length > 0) out.push(0, text.length, 0);
    }
    return out;
  },

  caseMap(text: string, lang: string, upper: boolean): string {
    const tag = locale(lang);
    return upper ? text.toLocaleUpperCase(tag) : text.toLocaleLowerCase(tag);
  },

  decimalSeparator(lang: string): string {
    const tag = locale(lang);
    if (lang && !tag) return ".";
    const part = new Intl.NumberFormat(tag).formatToParts(1.5).find((p) => p.type === "decimal");
    return part ? part.value : ".";
  },

  numericDate(year: number, month: number, day: number, lang: string): string {
    const date = new Date(Date.UTC(year, month - 1, day));
    return new Intl.DateTimeFormat(locale(lang), {
      year: "numeric",
      month: "numeric",
      day: "numeric",
      timeZone: "UTC",
    }).format(date);
  },

  collate(a: string, b: string, lang: string): number {
    return Math.sign(new Intl.Collator(locale(lang)).compare(a, b));
  },

  decodeLegacy(bytes: Uint8Array, encoding: string): string | null {
    try {
      return new TextDecoder(encoding).decode(bytes);
    } catch {
      return null;
    }
  },
};
