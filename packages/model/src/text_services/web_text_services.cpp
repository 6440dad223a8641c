// The text services of the WebAssembly build, answered by the JavaScript
// engine's Intl and TextDecoder: the browser's in the editor, node's in the
// tests. Every call hands its text over through the heap and leaves its
// answer in a JavaScript-side slot, which a second call copies into memory
// that C++ allocated, so no JavaScript code ever needs the C allocator.

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "brisle/model/unicode/utf.h"
#include "text_services/platform.h"

// clang-format off
EM_JS(int, brisle_ts_available, (), {
  return (typeof Intl === "object" && typeof Intl.Segmenter === "function") ? 1 : 0;
});

// Runs the operation chosen by `op`. Most cases store their answer and return its length;
// collation returns its sign directly. An exception, such as one for an unknown encoding label,
// ends in the no-answer value.
EM_JS(int, brisle_ts_call, (int op, const char16_t* text, int length, const char* lang,
                            int langLength, int extra1, int extra2, int extra3), {
  const unitsOf = (ptr, n) => {
    let out = "";
    for (let i = 0; i < n; i += 8192) {
      // Converts in chunks, because engines limit how many arguments apply() may pass. HEAPU16 is
      // indexed in 16-bit units, so the byte address is halved.
      out += String.fromCharCode.apply(null, HEAPU16.subarray((ptr >> 1) + i, (ptr >> 1) + Math.min(n, i + 8192)));
    }
    return out;
  };
  const tag = langLength > 0 ? UTF8ToString(lang, langLength) : undefined;
  const locales = (t) => {
    if (t === undefined) return undefined;
    try { Intl.getCanonicalLocales(t); return t; } catch (e) { return undefined; }
  };
  const store = (value) => { Module["brisleTextResult"] = value; return value.length; };
  try {
    switch (op) {
      case 0: {  // word segments: [start, end, wordLike] triples
        const source = unitsOf(text, length);
        const out = [];
        for (const s of new Intl.Segmenter(locales(tag), {granularity: "word"}).segment(source)) {
          // Indexes in a JavaScript string count UTF-16 units, so they match the offsets C++ uses.
          out.push(s.index, s.index + s.segment.length, s.isWordLike ? 1 : 0);
        }
        // The returned length counts numbers, not segments: three for each segment.
        return store(out);
      }
      case 1: return store(unitsOf(text, length).toLocaleUpperCase(locales(tag)));
      case 2: return store(unitsOf(text, length).toLocaleLowerCase(locales(tag)));
      case 3: {
        // The other operations treat a malformed tag as the engine's default locale; this one
        // answers a plain point instead.
        if (tag !== undefined && locales(tag) === undefined) return store(".");
        // 1.5 has a fraction, so the formatted parts include the decimal separator.
        const part = new Intl.NumberFormat(tag).formatToParts(1.5).find((p) => p.type === "decimal");
        return store(part ? part.value : ".");
      }
      case 4: {
        // JavaScript months count from zero. The date is built and formatted in UTC, so the local
        // time zone cannot shift the day.
        const date = new Date(Date.UTC(extra1, extra2 - 1, extra3));
        return store(new Intl.DateTimeFormat(locales(tag), {year: "numeric", month: "numeric",
                                                            day: "numeric", timeZone: "UTC"}).format(date));
      }
      case 5: {
        const a = unitsOf(text, length);
        // The second string arrives through the spare integers: extra1 is its address and extra2
        // its length in UTF-16 units.
        const b = unitsOf(extra1, extra2);
        // Nothing goes into the slot here, so no take call may follow.
        return Math.sign(new Intl.Collator(locales(tag)).compare(a, b));
      }
      case 6: {
        // The tag argument carries the encoding label in this case. With `fatal` off, malformed
        // bytes become U+FFFD instead of raising an exception.
        const decoder = new TextDecoder(tag, {fatal: false});
        // Node's windows-1252 decoder is ISO-8859-1 in disguise; leave that
        // code page to the core's own table rather than answer wrongly.
        if (decoder.encoding === "windows-1252" && decoder.decode(new Uint8Array([0x80])) !== "\u20ac") break;
        // HEAPU8 is indexed in bytes, so the address is used as it is, and `length` counts bytes.
        return store(decoder.decode(HEAPU8.slice(text, text + length)));
      }
    }
  } catch (e) {
  }
  return -2147483647;  // no answer: the caller falls back
});

// Copies the stored answer: a string as UTF-16 units, or numbers as int32.
EM_JS(void, brisle_ts_take_units, (char16_t* out), {
  const value = Module["brisleTextResult"];
  for (let i = 0; i < value.length; ++i) HEAPU16[(out >> 1) + i] = value.charCodeAt(i);
  Module["brisleTextResult"] = undefined;
});
// `out` must have room for as many numbers as the call returned. The slot is emptied afterwards,
// so an answer can be taken only once.
EM_JS(void, brisle_ts_take_ints, (std::int32_t* out), {
  const value = Module["brisleTextResult"];
  for (let i = 0; i < value.length; ++i) HEAP32[(out >> 2) + i] = value[i];
  Module["brisleTextResult"] = undefined;
});
// clang-format on

namespace brisle::model {

namespace {

// The values must match the case labels in brisle_ts_call.
enum Operation { WORDS = 0, UPPER = 1, LOWER = 2, DECIMAL = 3, DATE = 4, COLLATE = 5, DECODE = 6 };
// Must equal the literal at the end of brisle_ts_call. It lies far from -1, which collation
// returns as a proper answer.
constexpr int NO_ANSWER = -2147483647;

// Passes the language with its length, as a string_view need not end in a null. The pointers are
// only read during the call.
int call(Operation op, const char16_t* text, std::size_t length, std::string_view lang,
         int extra1 = 0, int extra2 = 0, int extra3 = 0) {
  return brisle_ts_call(op, text, static_cast<int>(length), lang.data(),
                        static_cast<int>(lang.size()), extra1, extra2, extra3);
}

// Must follow its call before any other operation stores an answer, as there is a single slot.
// `length` is the value that call returned and must not be negative.
std::u16string takeUnits(int length) {
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  if (length > 0) brisle_ts_take_units(out.data());
  return out;
}

// Asks the engine first and turns to the fallback when it has no answer, except for the decimal
// separator and legacy decoding, which settle that case themselves.
class WebTextServices final : public TextServices {
 public:
  explicit WebTextServices(std::unique_ptr<TextServices> fallback)
      : fallback_(std::move(fallback)) {}

  std::vector<WordSegment> wordSegments(std::u16string_view text, std::string_view lang) override {
    int count = call(WORDS, text.data(), text.size(), lang);
    if (count < 0) return fallback_->wordSegments(text, lang);
    std::vector<std::int32_t> triples(static_cast<std::size_t>(count));
    if (count > 0) brisle_ts_take_ints(triples.data());
    std::vector<WordSegment> segments;
    // Each group of three numbers becomes one segment. "hi you" arrives as 0,2,1, 2,3,0, 3,6,1, so
    // a count of 9 gives three segments.
    for (std::size_t i = 0; i + 2 < triples.size(); i += 3) {
      segments.push_back({static_cast<std::size_t>(triples[i]),
                          static_cast<std::size_t>(triples[i + 1]), triples[i + 2] != 0});
    }
    return segments;
  }

  // The answer's length comes from the script, since uppercasing may lengthen the text: "ß"
  // becomes "SS".
  std::u16string toUpper(std::u16string_view text, std::string_view lang) override {
    int length = call(UPPER, text.data(), text.size(), lang);
    return length < 0 ? fallback_->toUpper(text, lang) : takeUnits(length);
  }

  std::u16string toLower(std::u16string_view text, std::string_view lang) override {
    int length = call(LOWER, text.data(), text.size(), lang);
    return length < 0 ? fallback_->toLower(text, lang) : takeUnits(length);
  }

  std::string decimalSeparator(std::string_view lang) override {
    int length = call(DECIMAL, nullptr, 0, lang);
    return length < 0 ? "." : unicode::utf16ToUtf8(takeUnits(length));
  }

  // The month is passed counting from one; the script does the subtraction.
  std::string numericDate(int year, int month, int day, std::string_view lang) override {
    int length = call(DATE, nullptr, 0, lang, year, month, day);
    return length < 0 ? fallback_->numericDate(year, month, day, lang)
                      : unicode::utf16ToUtf8(takeUnits(length));
  }

  int collate(std::string_view a, std::string_view b, std::string_view lang) override {
    // Both conversions are named variables because the script reads their buffers during the call.
    // The address of `y` fits an int since WebAssembly pointers here are 32 bits wide.
    std::u16string x = unicode::utf8ToUtf16(a), y = unicode::utf8ToUtf16(b);
    int result = call(COLLATE, x.data(), x.size(), lang,
                      static_cast<int>(reinterpret_cast<std::uintptr_t>(y.data())),
                      static_cast<int>(y.size()));
    // Only the exact no-answer value leads to the fallback. A test for negative numbers, as in the
    // other methods, would discard every "less than" result.
    return result == NO_ANSWER ? fallback_->collate(a, b, lang) : result;
  }

  std::optional<std::u16string> decodeLegacy(std::string_view bytes,
                                             std::string_view encoding) override {
    // The text pointer carries a byte address here; the script reads bytes.
    int length =
        call(DECODE, reinterpret_cast<const char16_t*>(bytes.data()), bytes.size(), encoding);
    // Without an answer the caller gets nullopt; the fallback's decoder is not consulted here.
    if (length < 0) return std::nullopt;
    return takeUnits(length);
  }

 private:
  std::unique_ptr<TextServices> fallback_;
};

}  // namespace

std::unique_ptr<TextServices> createPlatformTextServices() {
  // Without Intl.Segmenter the fallback serves every operation, including those the engine could
  // answer.
  if (!brisle_ts_available()) return createFallbackTextServices();
  return std::make_unique<WebTextServices>(createFallbackTextServices());
}

}  // namespace brisle::model
