// Line-break opportunities. The core is the UAX #14 pair-table algorithm
// (pair_table.h) over resolved classes, one pass over the code points; the
// rules that need more than one pair of context are carried as a little
// state: the base class before the current one (LB21a), a count of
// regional indicators (LB30a) and whether the base is inside a number
// (LB25 as tailored for numbers).
//
// Tailoring of class resolution: AI, SA, SG and XX count as AL, CJ as NS,
// and a field character (U+FFFC) as a letter, so fields break like the
// words around them. Spaces that begin a line act as WJ, so a line never
// ends after its leading spaces.

#include "brisle/typeset/segmentation/line_break.h"

#include <algorithm>

#include "brisle/model/text_services.h"
#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/segmentation/characters.h"
#include "segmentation/pair_table.h"

namespace brisle::typeset {

namespace {

using linebreak::Action;
using linebreak::Lb;
using model::unicode::LineBreakClass;

Lb resolve(char32_t cp) {
  const LineBreakClass raw = model::unicode::lineBreakClass(cp);
  switch (raw) {
    case LineBreakClass::AI:
    case LineBreakClass::SA:
    case LineBreakClass::SG:
    case LineBreakClass::XX:
      return Lb::AL;
    case LineBreakClass::CJ:
      return Lb::NS;
    case LineBreakClass::CB:
      return cp == FIELD ? Lb::AL : Lb::CB;
    case LineBreakClass::SP:
      return Lb::SP;
    case LineBreakClass::BK:
      return Lb::BK;
    case LineBreakClass::CR:
      return Lb::CR;
    case LineBreakClass::LF:
      return Lb::LF;
    case LineBreakClass::NL:
      return Lb::NL;
    case LineBreakClass::OP:
    case LineBreakClass::CP: {
      const auto width = model::unicode::eastAsianWidth(cp);
      const bool wide = width == model::unicode::EastAsianWidth::F ||
                        width == model::unicode::EastAsianWidth::W ||
                        width == model::unicode::EastAsianWidth::H;
      if (!wide) return static_cast<Lb>(raw);
      return raw == LineBreakClass::OP ? Lb::OP_WIDE : Lb::CP_WIDE;
    }
    case LineBreakClass::ID:
      if (model::unicode::isExtendedPictographic(cp) &&
          model::unicode::generalCategory(cp) == model::unicode::GeneralCategory::Cn) {
        return Lb::ID_PICTOGRAPHIC;
      }
      return Lb::ID;
    default:
      return static_cast<Lb>(raw);
  }
}

// Resolved classes of ASCII, looked up once.
struct AsciiClasses {
  Lb classes[128];
  AsciiClasses() {
    for (char32_t cp = 0; cp < 128; ++cp)
      classes[cp] = resolve(cp);
  }
};

inline Lb asciiClass(char16_t u) {
  static const AsciiClasses ascii;
  return ascii.classes[u];
}

inline Lb classAt(std::u16string_view text, std::size_t i, std::size_t& length) {
  const char16_t u = text[i];
  if (u < 128) {
    length = 1;
    return asciiClass(u);
  }
  const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
  length = d.length;
  return resolve(d.cp);
}

bool isMandatoryEnd(Lb c) {
  return c == Lb::BK || c == Lb::LF || c == Lb::NL;
}

// The class of the next base character from `i` on, skipping attached
// marks; SP when the text ends.
Lb nextBaseClass(std::u16string_view text, std::size_t i) {
  while (i < text.size()) {
    std::size_t length = 0;
    const Lb c = classAt(text, i, length);
    if (c != Lb::CM && c != Lb::ZWJ) return c;
    i += length;
  }
  return Lb::SP;
}

// Runs UAX #14 and appends every opportunity after offset 0; `required`
// marks the mandatory ones (refined by the caller).
void pairTableBreaks(std::u16string_view text, std::vector<BreakOpportunity>& out) {
  bool lineStart = true;
  Lb base = Lb::WJ;        // class of the last base character
  Lb beforeBase = Lb::WJ;  // the base before that one
  Lb previous = Lb::WJ;    // class of the character just before, spaces included
  bool spaces = false;     // spaces between `base` and the current character
  std::size_t regionalIndicators = 0;
  bool inNumber = false;      // base is NU (NU | SY | IS)*
  bool closedNumber = false;  // base is the CL or CP closing such a number

  const auto setBase = [&](Lb c) {
    beforeBase = base;
    base = c;
    regionalIndicators = c == Lb::RI ? regionalIndicators + 1 : 0;
    if (c == Lb::NU) {
      inNumber = true, closedNumber = false;
    } else if ((c == Lb::SY || c == Lb::IS) && inNumber) {
      // the number goes on
    } else if ((c == Lb::CL || c == Lb::CP || c == Lb::CP_WIDE) && inNumber) {
      inNumber = false, closedNumber = true;
    } else {
      inNumber = false, closedNumber = false;
    }
  };

  for (std::size_t i = 0; i < text.size();) {
    // Inside a word (LB28, AL x AL) nothing changes but the position: the
    // state after one letter following another is the state before it.
    if (!lineStart && base == Lb::AL && previous == Lb::AL && !spaces && text[i] < 128 &&
        asciiClass(text[i]) == Lb::AL) {
      beforeBase = Lb::AL;
      ++i;
      continue;
    }
    std::size_t length = 0;
    Lb c = classAt(text, i, length);
    const std::size_t next = i + length;

    const Lb raw = c;
    if (lineStart) {
      // Leading spaces act as WJ; a mark that begins a line is a letter.
      const bool leadingSpace = c == Lb::SP;
      if (leadingSpace) c = Lb::WJ;
      if (c == Lb::CM || c == Lb::ZWJ) c = Lb::AL;
      base = Lb::WJ;
      spaces = false;
      regionalIndicators = 0;
      inNumber = closedNumber = false;
      setBase(c);
      lineStart = leadingSpace;
    } else {
      bool breakHere = false;
      bool attach = false;  // a mark joins the base before it
      if (c == Lb::BK || c == Lb::CR || c == Lb::LF || c == Lb::NL) {
        breakHere = false;  // LB6
      } else if (c == Lb::SP) {
        breakHere = false;  // LB7
      } else if (c == Lb::CM || c == Lb::ZWJ) {
        if (base == Lb::ZW) {
          breakHere = true;  // LB8; the mark then counts as a letter
        } else if (!spaces) {
          attach = true;  // LB9
        } else {
          breakHere = linebreak::pairAction(base, c) == Action::CombiningIndirect;  // LB10
        }
        if (previous == Lb::ZWJ) breakHere = false;  // LB8a
      } else {
        switch (linebreak::pairAction(base, c)) {
          case Action::Direct:
            breakHere = true;
            break;
          case Action::Indirect:
            breakHere = spaces;
            break;
          default:
            breakHere = false;
            break;
        }
        if (!spaces && breakHere && c != Lb::CB && beforeBase == Lb::HL &&
            (base == Lb::HY || base == Lb::BA)) {
          breakHere = false;  // LB21a
        }
        if (!spaces && breakHere) {
          // LB25 for numbers: NU (NU | SY | IS)* × NU, ... (CL | CP)? × (PO | PR),
          // and (PR | PO) × OP NU.
          const bool numberPart = base == Lb::SY || base == Lb::IS;
          if (c == Lb::NU && numberPart && inNumber) breakHere = false;
          if ((c == Lb::PO || c == Lb::PR) && ((numberPart && inNumber) || closedNumber)) {
            breakHere = false;
          }
          if ((c == Lb::OP || c == Lb::OP_WIDE) && (base == Lb::PR || base == Lb::PO) &&
              nextBaseClass(text, next) == Lb::NU) {
            breakHere = false;
          }
        }
        if (!spaces && c == Lb::RI && base == Lb::RI && regionalIndicators % 2 == 0) {
          breakHere = true;  // LB30a: a new pair begins
        }
        if (previous == Lb::ZWJ) breakHere = false;  // LB8a
      }
      if (breakHere) out.push_back({i, false, false});

      if (c == Lb::SP) {
        spaces = true;
        inNumber = closedNumber = false;
      } else if (!attach && !(c == Lb::BK || c == Lb::CR || c == Lb::LF || c == Lb::NL)) {
        setBase(c == Lb::CM || c == Lb::ZWJ ? Lb::AL : c);
        spaces = false;
      } else if (attach) {
        // the base keeps its class
      } else {
        base = c;
      }
    }

    // Mandatory breaks after BK, LF, NL and a CR that no LF follows.
    const bool crAlone = c == Lb::CR && !(next < text.size() && text[next] == LF);
    if (isMandatoryEnd(c) || crAlone) {
      out.push_back({next, true, false});
      lineStart = true;
    }
    previous = raw;
    i = next;
  }
}

std::string_view dictionaryLanguage(char16_t first, std::string_view paragraphLang) {
  if (first >= 0x0E00 && first <= 0x0E7F) return "th";
  if (first >= 0x0E80 && first <= 0x0EFF) return "lo";
  if (first >= 0x1000 && first <= 0x109F) return "my";
  if (first >= 0x1780 && first <= 0x17FF) return "km";
  return paragraphLang;
}

// Word starts inside runs of scripts written without spaces.
void dictionaryBreaks(std::u16string_view text, std::string_view lang,
                      std::vector<std::size_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isDictionaryScript(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() &&
           (isDictionaryScript(text[end]) || isDictionaryContinuation(text[end]))) {
      ++end;
    }
    const std::u16string_view run = text.substr(i, end - i);
    for (const model::WordSegment& word :
         model::textServices().wordSegments(run, dictionaryLanguage(text[i], lang))) {
      if (word.start > 0 && word.start < run.size()) out.push_back(i + word.start);
    }
    i = end;
  }
}

bool endsLineForGood(char16_t u) {
  return u == LINE_BREAK || u == COLUMN_BREAK || u == FRAME_BREAK || u == PARA_SEP || u == LF;
}

}  // namespace

std::vector<BreakOpportunity> breakOpportunities(std::u16string_view text, std::string_view lang,
                                                 std::span<const std::size_t> hyphenationPoints) {
  if (text.empty()) return {{0, false, false}};

  // Scratch lists kept between calls: only the answer is allocated.
  thread_local std::vector<BreakOpportunity> found;
  thread_local std::vector<BreakOpportunity> added;
  thread_local std::vector<std::size_t> dictionary;
  found.clear();
  pairTableBreaks(text, found);
  for (BreakOpportunity& b : found) {
    const char16_t before = text[b.pos - 1];
    b.required = b.required && endsLineForGood(before);
    b.hyphen = before == SOFT_HYPHEN;
  }
  if (found.empty() || found.back().pos != text.size()) found.push_back({text.size(), true, false});
  found.back() = {text.size(), true, false};

  // Dictionary words and hyphenation points add opportunities where the
  // rules found none; existing entries keep their flags.
  dictionary.clear();
  dictionaryBreaks(text, lang, dictionary);
  added.clear();
  for (std::size_t p : dictionary)
    added.push_back({p, false, false});
  bool sorted = dictionary.empty();
  for (std::size_t p : hyphenationPoints) {
    if (p == 0 || p >= text.size()) continue;
    sorted = sorted && (added.empty() || added.back().pos <= p);
    added.push_back({p, false, true});
  }
  if (added.empty()) return found;
  // Dictionary entries come first for equal positions, so they win.
  if (!sorted) {
    std::stable_sort(
        added.begin(), added.end(),
        [](const BreakOpportunity& a, const BreakOpportunity& b) { return a.pos < b.pos; });
  }
  std::vector<BreakOpportunity> merged;
  merged.reserve(found.size() + added.size());
  std::size_t a = 0;
  for (const BreakOpportunity& b : found) {
    while (a < added.size() && added[a].pos <= b.pos) {
      if (added[a].pos < b.pos && (merged.empty() || merged.back().pos != added[a].pos)) {
        merged.push_back(added[a]);
      }
      ++a;
    }
    merged.push_back(b);
  }
  return merged;
}

}  // namespace brisle::typeset
