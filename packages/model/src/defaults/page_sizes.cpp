/*
 * Holds the table of known paper sizes and answers questions about it: lookup by id or by
 * dimensions, grouping, and a default for a locale. All dimensions are converted to points when
 * the table is built, so callers never see millimetres or inches. Lookups scan from the top, which
 * makes the table's order part of the behaviour: it decides which of several equal sizes is found
 * and how groups are listed. The orientation helpers work on plain dimensions and do not consult
 * the table.
 */
#include "brisle/model/page_sizes.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace brisle::model {

namespace {

// 25.4 mm make an inch of 72 points, so A4's 210 by 297 mm become about 595.28 by 841.89. The
// results are not whole numbers, which is why matching by size takes a tolerance.
constexpr double POINTS_PER_MM = 72 / 25.4;

constexpr PaperSize mm(std::string_view id, std::string_view name, std::string_view group,
                       double width, double height) {
  return {id, name, group, width * POINTS_PER_MM, height * POINTS_PER_MM};
}

// Letter, 8.5 by 11 inches, becomes 612 by 792 points.
constexpr PaperSize in(std::string_view id, std::string_view name, std::string_view group,
                       double width, double height) {
  return {id, name, group, width * 72, height * 72};
}

// Must be upper case, because the region is converted to upper case before it is compared.
constexpr std::string_view LETTER_REGIONS[] = {"US", "CA", "MX", "PH", "CL", "CO", "VE",
                                               "GT", "PR", "CR", "DO", "PA", "SV"};

}  // namespace

// The array length has to follow the number of rows: too many rows fail to compile, while too few
// leave blank entries at the end that the searches would also visit. Ids must be unique, since
// paperSize returns the first match. A few sizes occur twice, such as Government Legal and Folio,
// and then the earlier row is the one found by dimensions.
const std::array<PaperSize, 90> PAPER_SIZES = {
    // ISO 216 A series.
    mm("iso-a0", "A0", "ISO A", 841, 1189),
    mm("iso-a1", "A1", "ISO A", 594, 841),
    mm("iso-a2", "A2", "ISO A", 420, 594),
    mm("iso-a3", "A3", "ISO A", 297, 420),
    mm("iso-a4", "A4", "ISO A", 210, 297),
    mm("iso-a5", "A5", "ISO A", 148, 210),
    mm("iso-a6", "A6", "ISO A", 105, 148),
    mm("iso-a7", "A7", "ISO A", 74, 105),
    mm("iso-a8", "A8", "ISO A", 52, 74),
    mm("iso-a9", "A9", "ISO A", 37, 52),
    mm("iso-a10", "A10", "ISO A", 26, 37),
    // ISO 216 B series.
    mm("iso-b0", "B0", "ISO B", 1000, 1414),
    mm("iso-b1", "B1", "ISO B", 707, 1000),
    mm("iso-b2", "B2", "ISO B", 500, 707),
    mm("iso-b3", "B3", "ISO B", 353, 500),
    mm("iso-b4", "B4", "ISO B", 250, 353),
    mm("iso-b5", "B5", "ISO B", 176, 250),
    mm("iso-b6", "B6", "ISO B", 125, 176),
    mm("iso-b7", "B7", "ISO B", 88, 125),
    mm("iso-b8", "B8", "ISO B", 62, 88),
    mm("iso-b9", "B9", "ISO B", 44, 62),
    mm("iso-b10", "B10", "ISO B", 31, 44),
    // ISO 269 C series (envelopes).
    mm("iso-c0", "C0", "ISO C (envelopes)", 917, 1297),
    mm("iso-c1", "C1", "ISO C (envelopes)", 648, 917),
    mm("iso-c2", "C2", "ISO C (envelopes)", 458, 648),
    mm("iso-c3", "C3", "ISO C (envelopes)", 324, 458),
    mm("iso-c4", "C4", "ISO C (envelopes)", 229, 324),
    mm("iso-c5", "C5", "ISO C (envelopes)", 162, 229),
    mm("iso-c6", "C6", "ISO C (envelopes)", 114, 162),
    mm("iso-c7", "C7", "ISO C (envelopes)", 81, 114),
    mm("iso-c8", "C8", "ISO C (envelopes)", 57, 81),
    mm("iso-c9", "C9", "ISO C (envelopes)", 40, 57),
    mm("iso-c10", "C10", "ISO C (envelopes)", 28, 40),
    mm("iso-dl", "DL envelope", "ISO C (envelopes)", 110, 220),
    mm("iso-c6-5", "C6/C5 envelope", "ISO C (envelopes)", 114, 229),
    // North American, ANSI and architectural sizes.
    in("us-letter", "Letter", "North America", 8.5, 11),
    in("us-legal", "Legal", "North America", 8.5, 14),
    in("us-tabloid", "Tabloid", "North America", 11, 17),
    in("us-ledger", "Ledger", "North America", 17, 11),
    in("us-executive", "Executive", "North America", 7.25, 10.5),
    in("us-statement", "Statement (Half Letter)", "North America", 5.5, 8.5),
    in("us-junior-legal", "Junior Legal", "North America", 5, 8),
    in("us-gov-letter", "Government Letter", "North America", 8, 10.5),
    in("us-gov-legal", "Government Legal", "North America", 8.5, 13),
    in("us-folio", "Folio", "North America", 8.5, 13),
    in("ansi-c", "ANSI C", "ANSI", 17, 22),
    in("ansi-d", "ANSI D", "ANSI", 22, 34),
    in("ansi-e", "ANSI E", "ANSI", 34, 44),
    in("arch-a", "Arch A", "Architectural", 9, 12),
    in("arch-b", "Arch B", "Architectural", 12, 18),
    in("arch-c", "Arch C", "Architectural", 18, 24),
    in("arch-d", "Arch D", "Architectural", 24, 36),
    in("arch-e", "Arch E", "Architectural", 36, 48),
    // JIS B series and Japanese book sizes.
    mm("jis-b0", "JIS B0", "JIS B", 1030, 1456),
    mm("jis-b1", "JIS B1", "JIS B", 728, 1030),
    mm("jis-b2", "JIS B2", "JIS B", 515, 728),
    mm("jis-b3", "JIS B3", "JIS B", 364, 515),
    mm("jis-b4", "JIS B4", "JIS B", 257, 364),
    mm("jis-b5", "JIS B5", "JIS B", 182, 257),
    mm("jis-b6", "JIS B6", "JIS B", 128, 182),
    mm("jis-b7", "JIS B7", "JIS B", 91, 128),
    mm("jis-b8", "JIS B8", "JIS B", 64, 91),
    mm("jis-b9", "JIS B9", "JIS B", 45, 64),
    mm("jis-b10", "JIS B10", "JIS B", 32, 45),
    mm("jp-shiroku-ban-4", "Shiroku-ban 4", "JIS B", 264, 379),
    mm("jp-kiku-4", "Kiku 4", "JIS B", 227, 306),
    mm("jp-hagaki", "Hagaki (postcard)", "Cards & Photo", 100, 148),
    // Chinese book sizes.
    mm("cn-16k", "16K", "China", 195, 270),
    mm("cn-32k", "32K", "China", 135, 195),
    mm("cn-big-16k", "Big 16K", "China", 210, 285),
    // North American envelopes.
    in("env-10", "#10 envelope", "Envelopes", 4.125, 9.5),
    in("env-9", "#9 envelope", "Envelopes", 3.875, 8.875),
    in("env-monarch", "Monarch envelope", "Envelopes", 3.875, 7.5),
    in("env-a2", "A2 envelope", "Envelopes", 4.375, 5.75),
    in("env-a7", "A7 envelope", "Envelopes", 5.25, 7.25),
    // Cards (stored landscape) and photo sizes.
    in("card-us-business", "Business card (US)", "Cards & Photo", 3.5, 2),
    mm("card-eu-business", "Business card (EU)", "Cards & Photo", 85, 55),
    mm("card-iso-7810", "Business card (ISO ID-1)", "Cards & Photo", 85.6, 53.98),
    mm("card-jp-business", "Business card (Japan)", "Cards & Photo", 91, 55),
    in("photo-4x6", "Photo 4\u00d76 in", "Cards & Photo", 4, 6),
    in("photo-5x7", "Photo 5\u00d77 in", "Cards & Photo", 5, 7),
    in("photo-8x10", "Photo 8\u00d710 in", "Cards & Photo", 8, 10),
    mm("photo-10x15", "Photo 10\u00d715 cm", "Cards & Photo", 100, 150),
    in("postcard-us", "Postcard (US)", "Cards & Photo", 4.25, 6),
    in("greeting-card", "Greeting card (folded A2)", "Cards & Photo", 4.25, 5.5),
    // Posters.
    in("poster-11x17", "Poster 11\u00d717 in", "Posters", 11, 17),
    in("poster-18x24", "Poster 18\u00d724 in", "Posters", 18, 24),
    in("poster-24x36", "Poster 24\u00d736 in", "Posters", 24, 36),
    mm("poster-50x70", "Poster 50\u00d770 cm", "Posters", 500, 700),
    mm("poster-70x100", "Poster 70\u00d7100 cm", "Posters", 700, 1000),
};

// Ids are compared exactly, including case; an unknown id gives an empty result, which
// createPageSetup uses to fall back to other sources.
std::optional<PaperSize> paperSize(std::string_view id) {
  for (const PaperSize& size : PAPER_SIZES) {
    if (size.id == id) return size;
  }
  return std::nullopt;
}

std::vector<PaperGroup> paperGroups() {
  std::vector<PaperGroup> groups;
  for (const PaperSize& size : PAPER_SIZES) {
    // Groups are searched by name because their rows need not be adjacent: Hagaki belongs to
    // "Cards & Photo" but stands between the Japanese and Chinese book sizes. Groups come out in
    // order of first appearance, so that one precedes "China".
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const PaperGroup& g) { return g.name == size.group; });
    // insert may move the vector's storage, so the iterator it returns has to replace the old one
    // before it is used.
    if (group == groups.end()) group = groups.insert(groups.end(), PaperGroup{size.group, {}});
    group->sizes.push_back(size);
  }
  return groups;
}

// A square counts as portrait.
std::string_view orientationOf(double width, double height) {
  return width > height ? "landscape" : "portrait";
}

Size withOrientation(Size size, std::string_view orientation) {
  double shorter = std::min(size.width, size.height);
  double longer = std::max(size.width, size.height);
  if (orientation == "portrait") return {shorter, longer};
  if (orientation == "landscape") return {longer, shorter};
  // Any other orientation text leaves the size as it was, rather than being an error.
  return size;
}

// The result keeps the orientation of its table row, not that of the arguments. With a tolerance
// of 1, 842 by 595 finds A4 through the swapped comparison and returns it upright.
std::optional<PaperSize> findPaperSize(double width, double height, double tolerance) {
  auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
  for (const PaperSize& size : PAPER_SIZES) {
    // Both sides must match in the same arrangement. Because the swapped one counts too, 1224 by
    // 792 finds Tabloid, which stands before Ledger in the table.
    if ((near(size.width, width) && near(size.height, height)) ||
        (near(size.width, height) && near(size.height, width))) {
      return size;
    }
  }
  return std::nullopt;
}

// Only the part between the first and second separator is taken as the region, in either case:
// "en_ca" gives "CA" and so Letter. A locale without a separator, such as "en", leaves the region
// empty and gets A4.
PaperSize defaultPaperForLocale(std::string_view locale) {
  std::string region;
  std::size_t separator = locale.find_first_of("-_");
  if (separator != std::string_view::npos) {
    std::string_view rest = locale.substr(separator + 1);
    region = rest.substr(0, rest.find_first_of("-_"));
    for (char& c : region) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  bool letter = std::find(std::begin(LETTER_REGIONS), std::end(LETTER_REGIONS), region) !=
                std::end(LETTER_REGIONS);
  // The result is dereferenced unchecked, so both ids must stay in the table.
  return *paperSize(letter ? "us-letter" : "iso-a4");
}

}  // namespace brisle::model
