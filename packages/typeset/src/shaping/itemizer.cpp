/*
 * Cuts paragraph text into draft segments by walking its grapheme clusters and deciding face,
 * script, level, small-caps variant and drop cap for each. A few values carry over from one
 * cluster to the next: the last script, which common characters inherit, and the last text face
 * when it was a fallback. A cluster that agrees with the last draft lengthens it; otherwise it
 * starts a new one. After a cluster set in its run's own face, a fast path extends the draft unit
 * by unit and gives control back at the first unit that might be decided differently.
 */
#include "shaping/itemizer.h"

#include <algorithm>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/fonts/scripts.h"
#include "brisle/typeset/segmentation/characters.h"
#include "shaping/case_mapping.h"

namespace brisle::typeset::shaping {

namespace {

using model::unicode::codePointAt;

SegmentKind kindOf(char32_t c) {
  if (c == TAB) return SegmentKind::Tab;
  if (c == COLUMN_BREAK || c == FRAME_BREAK || c == LINE_BREAK || c == PARA_SEP || c == LF ||
      c == CR) {
    return SegmentKind::Break;
  }
  return SegmentKind::Text;
}

bool isKana(char16_t u) {
  return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF);
}

bool isHangul(char16_t u) {
  return (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0x1100 && u <= 0x11FF) ||
         (u >= 0x3130 && u <= 0x318F);
}

// Only `a` is lowered, and only its ASCII letters, so `b` has to be passed in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

constexpr ScriptTag HANI = scriptTag("Hani");

// The integer twin of foldScript. Both must fold the same scripts, because the paragraph's script
// goes through foldScript and a cluster's through foldTag, and itemize mixes the two in one field.
ScriptTag foldTag(ScriptTag tag) {
  constexpr ScriptTag HIRA = scriptTag("Hira"), KANA = scriptTag("Kana"), BOPO = scriptTag("Bopo");
  return tag == HIRA || tag == KANA || tag == BOPO ? HANI : tag;
}

struct ClusterScript {
  ScriptTag tag = 0;  // not folded
  bool common = false;
};

ClusterScript classify(char32_t c) {
  const std::string_view script = scriptOf(c);
  return {scriptTag(script), isCommonScript(script)};
}

// Scripts of the first code points (Latin to Arabic), which most text is
// made of, looked up once.
constexpr char32_t SCRIPT_TABLE_SIZE = 0x800;

const ClusterScript* scriptTable() {
  // Built on the first call and never changed afterwards, so the returned pointer stays valid for
  // later callers.
  static const std::vector<ClusterScript> table = [] {
    std::vector<ClusterScript> scripts(SCRIPT_TABLE_SIZE);
    for (char32_t cp = 0; cp < SCRIPT_TABLE_SIZE; ++cp)
      scripts[cp] = classify(cp);
    return scripts;
  }();
  return table.data();
}

ClusterScript clusterScript(char32_t c) {
  return c < SCRIPT_TABLE_SIZE ? scriptTable()[c] : classify(c);
}

// Synthetic bold and italic need no test here: within one run and one face slot they come from the
// same properties and the same face record, so they are equal.
bool canMerge(const SegmentDraft& last, const SegmentDraft& next) {
  return last.kind == SegmentKind::Text && next.kind == SegmentKind::Text && !last.field &&
         !next.field && last.run == next.run && last.script == next.script &&
         last.face.slot == next.face.slot && last.smallVariant == next.smallVariant &&
         last.dropCap == next.dropCap && last.face.line == next.face.line &&
         last.level == next.level;
}

// Extends a draft set in its run's own face over the clusters that follow
// and take every decision the same way, which is most of any text: single
// code units of a text kind, at the same level, in the draft's script or a
// common one, covered by the face. Returns where the slow path resumes.
std::size_t extendOverPlainClusters(const ItemizerInput& input, FaceTable& faces,
                                    SegmentDraft& draft, std::size_t runEnd) {
  const std::u16string_view text = input.text;
  const std::vector<std::uint8_t>& graphemes = *input.graphemes;
  const std::vector<std::uint8_t>& levels = *input.levels;
  const std::size_t end = std::min(runEnd, text.size());
  const ClusterScript* scripts = scriptTable();
  std::size_t t = draft.end;
  for (; t < end; ++t) {
    const char16_t u = text[t];
    // Reading graphemes[t + 1] up to the last unit means the vector needs one entry more than the
    // text has units. A unit whose cluster goes on, or half of a surrogate pair, cannot be judged
    // alone and is left to the slow path.
    if (!graphemes[t + 1] || u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF) ||
        u == LINE_BREAK || u == PARA_SEP || u == FIELD) {
      break;
    }
    if (levels[t] != draft.level || (t < input.dropCapEnd) != draft.dropCap) break;
    const ClusterScript script = u < SCRIPT_TABLE_SIZE ? scripts[u] : classify(u);
    // Accepting only the draft's script or a common one also keeps previousScript in itemize
    // correct, although this loop never updates it.
    if (!script.common && foldTag(script.tag) != draft.script) break;
    if (!faces.hasGlyph(draft.face.slot, u) && !isDefaultIgnorable(u)) break;
  }
  draft.end = static_cast<std::uint32_t>(t);
  return t;
}

}  // namespace

std::string scriptName(ScriptTag tag) {
  std::string name(4, ' ');
  // The last letter sits in the lowest byte, so the name is filled from the back: 0x4C61746E
  // yields 'n' first and ends as "Latn".
  for (int i = 3; i >= 0; --i, tag >>= 8)
    name[static_cast<std::size_t>(i)] = static_cast<char>(tag & 0xFF);
  return name;
}

std::string_view foldScript(std::string_view script) {
  if (script == "Hira" || script == "Kana" || script == "Bopo") return "Hani";
  return script;
}

std::string_view paragraphScript(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const model::unicode::DecodedCodePoint d = codePointAt(text, i);
    i += d.length;
    const std::string_view script = scriptOf(d.cp);
    if (!isCommonScript(script)) return foldScript(script);
  }
  return "Latn";
}

std::string_view cjkLanguageHint(std::u16string_view text) {
  bool hangul = false;
  for (char16_t u : text) {
    if (u < 0x1100) continue;  // below Hangul Jamo, the first range asked for
    if (isKana(u)) return "ja";
    // Hangul is only noted, not returned at once, because kana later in the text still has to win.
    hangul = hangul || isHangul(u);
  }
  return hangul ? "ko" : "";
}

std::string_view fallbackLanguage(std::string_view runLang, std::string_view hint) {
  if (hint.empty()) return runLang;
  // Cuts the tag at its first subtag, so "zh-Hant" is compared as "zh"; without a separator the
  // whole tag is taken.
  const std::string_view primary = runLang.substr(0, runLang.find_first_of("-_"));
  if (equalsIgnoringCase(primary, "ja") || equalsIgnoringCase(primary, "zh") ||
      equalsIgnoringCase(primary, "ko")) {
    return runLang;
  }
  return hint;
}

std::vector<SegmentDraft> itemize(const ItemizerInput& input, FaceTable& faces) {
  const std::u16string_view text = input.text;
  const std::vector<std::uint8_t>& graphemes = *input.graphemes;
  const std::vector<RunSpan>& runs = *input.runs;
  const HbFontRegistry& registry = faces.registry();

  std::vector<SegmentDraft> drafts;
  ScriptTag previousScript = input.paragraphScript;
  // The face the previous text cluster was set in, when that was a fallback
  // face (not its own run's face). Only fallback text pulls the spaces and
  // punctuation after it into its face: after a mere change of runs (an
  // italic word, then an upright full stop) each run keeps its own face.
  bool previousInFallback = false;
  SlotFace previousTextFace;
  std::size_t run = 0;
  std::size_t resolvedRun = SIZE_MAX;
  SlotFace runFace;

  for (std::size_t t = 0; t < text.size();) {
    std::size_t end = t + 1;
    while (end < text.size() && !graphemes[end])
      ++end;
    // A cluster belongs to the run that holds its first unit: with runs 0-3 and 3-6, a cluster at
    // 2-4 goes whole to the first run. Empty runs are passed over.
    while (run + 1 < runs.size() && t >= runs[run].end)
      ++run;
    const RunSpan& span = runs[run];
    const model::CharProps& props = *span.props;
    if (resolvedRun != run) {
      runFace = faces.resolve(props);
      resolvedRun = run;
    }

    const char32_t c = codePointAt(text, t).cp;
    SegmentDraft cluster;
    cluster.start = static_cast<std::uint32_t>(t);
    cluster.end = static_cast<std::uint32_t>(end);
    cluster.run = run;
    cluster.kind = kindOf(c);
    cluster.field = span.isField && c == FIELD;
    cluster.face = runFace;
    const ClusterScript own = clusterScript(c);
    const bool common = own.common;
    // Common characters before any letter take the paragraph's script, so an opening bracket ahead
    // of Latin text is shaped together with it.
    cluster.script = common ? previousScript : foldTag(own.tag);
    previousScript = cluster.script;

    // Tabs and breaks skip this block and leave the fallback memory as it was, so a space after a
    // tab can still join the fallback face used before the tab.
    if (cluster.kind == SegmentKind::Text) {
      const std::u16string_view clusterText = text.substr(t, end - t);
      // A field is one placeholder unit in the text, so coverage is tested on the value it will
      // show instead.
      const std::u16string_view cover =
          cluster.field ? std::u16string_view(span.fieldValue) : clusterText;
      // Tested before the run's own face, which usually has a space too and would otherwise win
      // and split fallback text at each space. The line metrics are taken along because canMerge
      // compares them.
      if (common && previousInFallback && previousTextFace.slot != runFace.slot &&
          faces.covers(previousTextFace.slot, cover)) {
        cluster.face.slot = previousTextFace.slot;
        cluster.face.line = previousTextFace.line;
      } else if (!faces.covers(runFace.slot, cover)) {
        const char32_t asked = cluster.field ? codePointAt(cover, 0).cp : c;
        const FaceInfo* fallback =
            faces.fallbackFor(asked, weightOf(props), toFontStyle(props.fontStyle),
                              fallbackLanguage(props.lang, input.cjkHint));
        if (fallback) {
          cluster.face.slot = faces.slotOf(*fallback);
          // A common-script character set in a fallback face keeps the line metrics of the run's
          // face; only a character of a real script brings in those of the fallback family. With
          // no fallback at all, the cluster stays in the run's face.
          if (!clusterScript(asked).common) {
            cluster.face.line = registry.lineMetrics(fallback->family, fallback->id);
          }
        }
      }
      // The flags copied from runFace describe that face, so another slot needs its own: weight
      // 700 asked of a 400 face is emboldened, 500 is not.
      if (cluster.face.slot != runFace.slot) {
        const FaceInfo& face = faces.record(cluster.face.slot).info;
        cluster.face.syntheticBold = weightOf(props) >= 600 && face.weight < 600;
        cluster.face.syntheticItalic =
            props.fontStyle == model::FontStyle::Italic && face.style != FontStyle::Italic;
      }
      previousInFallback = cluster.face.slot != runFace.slot;
      previousTextFace = cluster.face;
      // Only clusters that upper-casing would change need the variant, so "a1" in small caps
      // splits into two drafts when the face has no small caps of its own.
      cluster.smallVariant = props.caps == model::Caps::SmallCaps &&
                             !faces.hasSmallCaps(cluster.face.slot) &&
                             changesWhenUpperCased(clusterText, props.lang);
    }
    cluster.dropCap = t < input.dropCapEnd;
    cluster.level = (*input.levels)[t];

    if (!drafts.empty() && canMerge(drafts.back(), cluster)) {
      drafts.back().end = cluster.end;
    } else {
      drafts.push_back(cluster);
    }
    t = end;

    SegmentDraft& last = drafts.back();
    const bool plainRun = props.caps != model::Caps::SmallCaps || faces.hasSmallCaps(runFace.slot);
    // The fast path does not redo the fallback and small-caps decisions, so it starts only where
    // neither can arise: in the run's own face and line metrics, with no small caps to imitate.
    if (last.kind == SegmentKind::Text && !last.field && last.face.slot == runFace.slot &&
        last.face.line == runFace.line && plainRun) {
      t = extendOverPlainClusters(input, faces, last, span.end);
    }
  }
  return drafts;
}

}  // namespace brisle::typeset::shaping
