/*
 * Maps a code point to the four-letter script code that font fallback works with. A sorted range
 * table is searched first; a code point in one of its gaps is common below U+2000, and from there
 * on the Unicode Script property decides, limited to a list of accepted codes. Whatever neither
 * source settles is "Zyyy", so scriptOf has an answer for every input. The table is constant and
 * its order is checked at compile time.
 */
#include "brisle/typeset/fonts/scripts.h"

#include <algorithm>
#include <array>

#include "brisle/model/unicode/properties.h"

namespace brisle::typeset {
namespace {

// Both ends are inclusive, so a single code point has first equal to last.
struct ScriptRange {
  char32_t first;
  char32_t last;
  std::string_view script;
};

// The scripts that font fallback distinguishes, sorted and disjoint.
constexpr std::array<ScriptRange, 90> RANGES = {{
    {0x0041, 0x005A, "Latn"}, {0x0061, 0x007A, "Latn"},   {0x00AA, 0x00AA, "Latn"},
    {0x00BA, 0x00BA, "Latn"}, {0x00C0, 0x00D6, "Latn"},   {0x00D8, 0x00F6, "Latn"},
    {0x00F8, 0x024F, "Latn"}, {0x0250, 0x02AF, "Latn"},   {0x0300, 0x036F, "Zinh"},
    {0x0370, 0x03FF, "Grek"}, {0x0400, 0x052F, "Cyrl"},   {0x0531, 0x058F, "Armn"},
    {0x0591, 0x05FF, "Hebr"}, {0x0600, 0x060B, "Arab"},   {0x060C, 0x060C, "Zyyy"},
    {0x060D, 0x061A, "Arab"}, {0x061B, 0x061B, "Zyyy"},   {0x061C, 0x061E, "Arab"},
    {0x061F, 0x061F, "Zyyy"}, {0x0620, 0x063F, "Arab"},   {0x0640, 0x0640, "Zyyy"},
    {0x0641, 0x06FF, "Arab"}, {0x0700, 0x074F, "Syrc"},   {0x0750, 0x077F, "Arab"},
    {0x0780, 0x07BF, "Thaa"}, {0x08A0, 0x08FF, "Arab"},   {0x0900, 0x0963, "Deva"},
    {0x0964, 0x0965, "Zyyy"}, {0x0966, 0x097F, "Deva"},   {0x0980, 0x09FF, "Beng"},
    {0x0A00, 0x0A7F, "Guru"}, {0x0A80, 0x0AFF, "Gujr"},   {0x0B00, 0x0B7F, "Orya"},
    {0x0B80, 0x0BFF, "Taml"}, {0x0C00, 0x0C7F, "Telu"},   {0x0C80, 0x0CFF, "Knda"},
    {0x0D00, 0x0D7F, "Mlym"}, {0x0D80, 0x0DFF, "Sinh"},   {0x0E00, 0x0E7F, "Thai"},
    {0x0E80, 0x0EFF, "Laoo"}, {0x0F00, 0x0FFF, "Tibt"},   {0x1000, 0x109F, "Mymr"},
    {0x10A0, 0x10FF, "Geor"}, {0x1100, 0x11FF, "Hang"},   {0x1200, 0x139F, "Ethi"},
    {0x1780, 0x17FF, "Khmr"}, {0x19E0, 0x19FF, "Khmr"},   {0x1AB0, 0x1AFF, "Zinh"},
    {0x1C80, 0x1C8F, "Cyrl"}, {0x1DC0, 0x1DFF, "Zinh"},   {0x1E00, 0x1EFF, "Latn"},
    {0x1F00, 0x1FFF, "Grek"}, {0x200C, 0x200D, "Zinh"},   {0x20D0, 0x20FF, "Zinh"},
    {0x2C60, 0x2C7F, "Latn"}, {0x2DE0, 0x2DFF, "Cyrl"},   {0x2E80, 0x2FDF, "Hani"},
    {0x3005, 0x3005, "Hani"}, {0x3007, 0x3007, "Hani"},   {0x3021, 0x3029, "Hani"},
    {0x3038, 0x303B, "Hani"}, {0x3041, 0x3096, "Hira"},   {0x3099, 0x309A, "Zinh"},
    {0x309D, 0x309F, "Hira"}, {0x30A1, 0x30FA, "Kana"},   {0x30FD, 0x30FF, "Kana"},
    {0x3105, 0x312F, "Bopo"}, {0x3131, 0x318E, "Hang"},   {0x31F0, 0x31FF, "Kana"},
    {0x3400, 0x4DBF, "Hani"}, {0x4E00, 0x9FFF, "Hani"},   {0xA640, 0xA69F, "Cyrl"},
    {0xA720, 0xA7FF, "Latn"}, {0xA8E0, 0xA8FF, "Deva"},   {0xA960, 0xA97F, "Hang"},
    {0xAC00, 0xD7AF, "Hang"}, {0xD7B0, 0xD7FF, "Hang"},   {0xF900, 0xFAFF, "Hani"},
    {0xFB00, 0xFB06, "Latn"}, {0xFB1D, 0xFB4F, "Hebr"},   {0xFB50, 0xFDFF, "Arab"},
    {0xFE00, 0xFE0F, "Zinh"}, {0xFE20, 0xFE2F, "Zinh"},   {0xFE70, 0xFEFE, "Arab"},
    {0xFF21, 0xFF3A, "Latn"}, {0xFF41, 0xFF5A, "Latn"},   {0xFF66, 0xFF9D, "Kana"},
    {0xFFA0, 0xFFDC, "Hang"}, {0x20000, 0x3FFFF, "Hani"}, {0xE0100, 0xE01EF, "Zinh"},
}};

// Comparing neighbours suffices: if every range ends before the next begins, the whole table is
// ordered. Sharing even one code point with the predecessor fails the test.
constexpr bool sortedAndDisjoint() {
  for (std::size_t i = 1; i < RANGES.size(); ++i) {
    if (RANGES[i - 1].last >= RANGES[i].first || RANGES[i].first > RANGES[i].last) return false;
  }
  return RANGES.back().first == 0xE0100;  // no entry left zero-filled
}
static_assert(sortedAndDisjoint(), "bisection needs sorted, disjoint ranges");

// From U+2000 up, these Script property values keep their own code.
constexpr std::array<std::string_view, 16> PROPERTY_SCRIPTS = {
    "Zinh", "Armn", "Ethi", "Geor", "Grek", "Cyrl", "Latn", "Mong",
    "Tibt", "Cher", "Copt", "Runr", "Ogam", "Vaii", "Yiii", "Tfng"};

// The range holding a code point, by bisection.
const ScriptRange* findRange(char32_t codePoint) {
  // upper_bound gives the first range that starts after the code point, so the one before it is
  // the sole candidate. U+00D7 lands on the range from U+00D8; the candidate ends at U+00D6, so
  // the answer is null.
  auto after =
      std::upper_bound(RANGES.begin(), RANGES.end(), codePoint,
                       [](char32_t c, const ScriptRange& range) { return c < range.first; });
  // Below U+0041 no range starts early enough, and stepping back from begin() would leave the
  // table.
  if (after == RANGES.begin()) return nullptr;
  const ScriptRange& candidate = *(after - 1);
  return codePoint <= candidate.last ? &candidate : nullptr;
}

}  // namespace

std::string_view scriptOf(char32_t codePoint) {
  if (const auto* range = findRange(codePoint)) return range->script;
  // The cutoff applies to scripts in PROPERTY_SCRIPTS as well: U+16A0, a rune, lies in a gap and
  // is "Zyyy".
  if (codePoint < 0x2000) return "Zyyy";
  const std::string_view script = model::unicode::scriptCode(codePoint);
  for (std::string_view kept : PROPERTY_SCRIPTS) {
    // Returning `kept` hands out a view of a static literal, whatever storage `script` refers to.
    if (kept == script) return kept;
  }
  return "Zyyy";
}

// An exact, case-sensitive match. scriptOf can yield the first two codes but not "Zzzz", which has
// to come from another source.
bool isCommonScript(std::string_view script) {
  return script == "Zyyy" || script == "Zinh" || script == "Zzzz";
}

bool hasEmojiPresentation(char32_t codePoint) {
  return model::unicode::isEmojiPresentation(codePoint);
}

}  // namespace brisle::typeset
