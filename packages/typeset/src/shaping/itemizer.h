#pragma once

// Itemisation: the paragraph text cut into stretches that can be shaped in
// one call. Decisions are made per grapheme cluster, so a cluster is never
// split between faces, and consecutive clusters whose decisions agree are
// merged into one draft segment. Which face sets a cluster follows three
// rules: the run's face when it covers the cluster; a common-script cluster
// (space, punctuation, digits) stays in the fallback face of the text before
// it when that face covers it, so that a line of Arabic keeps its spaces in
// the Arabic face; otherwise the registry's fallback for the cluster's first
// code point.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/model/value.h"
#include "brisle/typeset/shaping/shaped_segment.h"
#include "shaping/face_table.h"

namespace brisle::typeset::shaping {

// A four-letter ISO 15924 code packed into an integer: the per-cluster loop
// compares scripts as integers, not strings.
using ScriptTag = std::uint32_t;

constexpr ScriptTag scriptTag(std::string_view code) {
  ScriptTag tag = 0;
  for (std::size_t i = 0; i < 4; ++i)
    tag = (tag << 8) | static_cast<unsigned char>(i < code.size() ? code[i] : ' ');
  return tag;
}

std::string scriptName(ScriptTag tag);

// One run of the paragraph with its place in the joined text.
struct RunSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  const model::CharProps* props = nullptr;
  std::string_view link;
  bool isField = false;
  std::u16string fieldValue;  // what the field shows on this page
};

// A stretch of clusters that share every decision of itemisation.
struct SegmentDraft {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::size_t run = 0;
  SegmentKind kind = SegmentKind::Text;
  bool field = false;
  SlotFace face;
  ScriptTag script = 0;
  bool smallVariant = false;
  bool dropCap = false;
  std::uint8_t level = 0;
};

struct ItemizerInput {
  std::u16string_view text;
  const std::vector<std::uint8_t>* graphemes = nullptr;
  const std::vector<std::uint8_t>* levels = nullptr;
  const std::vector<RunSpan>* runs = nullptr;
  std::size_t dropCapEnd = 0;  // 0: no drop cap
  ScriptTag paragraphScript = 0;
  std::string_view cjkHint;  // "ja", "ko" or empty
};

// Hira, Kana and Bopo are set like Han.
std::string_view foldScript(std::string_view script);

// The script of the first code point whose script is not common, folded;
// "Latn" when there is none.
std::string_view paragraphScript(std::u16string_view text);

// "ja" when the text holds kana, else "ko" when it holds Hangul, else "".
std::string_view cjkLanguageHint(std::u16string_view text);

// The language fallback is asked with: the hint replaces a run language
// that is not Japanese, Chinese or Korean.
std::string_view fallbackLanguage(std::string_view runLang, std::string_view hint);

std::vector<SegmentDraft> itemize(const ItemizerInput& input, FaceTable& faces);

}  // namespace brisle::typeset::shaping
