/*
 * Derives page sides, margins, spread mates and master content from the document value and a
 * zero-based page index. With facing pages, page 0 stands alone, then 1 and 2, 3 and 4 pair up,
 * and a right-hand spine swaps the two sides. Nothing is cached, so each answer follows the
 * document passed in.
 */
#include "brisle/model/spreads.h"

namespace brisle::model {

namespace {

bool spineOnRight(const Value& doc) {
  return doc["setup"]["bindingEdge"].asStringView() == "right";
}

}  // namespace

bool isFacing(const Value& doc) {
  const Value& setup = doc["setup"];
  if (setup["facingPages"].isTrue()) return true;
  const Value& binding = setup["binding"];
  return binding.isString() && binding.asStringView() != "none";
}

bool isLeftPage(const Value& doc, std::size_t pageIndex) {
  if (!isFacing(doc)) return false;
  bool odd = pageIndex % 2 == 1;
  return spineOnRight(doc) ? !odd : odd;
}

PageMargins pageMargins(const Value& doc, std::size_t pageIndex) {
  const Value& margins = doc["setup"]["margins"];
  double inside = margins["inside"].asNumber();
  double outside = margins["outside"].asNumber();
  PageMargins result{margins["top"].asNumber(), margins["bottom"].asNumber(), inside, outside};
  // Starts from right-page margins and swaps only for a left page. With inside 20 and outside 10,
  // page 1 of a left-bound document gets left 10 and right 20.
  if (isLeftPage(doc, pageIndex)) {
    result.left = outside;
    result.right = inside;
  }
  return result;
}

std::vector<std::size_t> spreadOf(const Value& doc, std::size_t pageIndex) {
  if (!isFacing(doc) || pageIndex == 0) return {pageIndex};
  std::size_t first = pageIndex % 2 == 1 ? pageIndex : pageIndex - 1;
  std::vector<std::size_t> spread{first};
  // The last page may have no mate: page 3 of a four-page document is a spread of one.
  if (first + 1 < doc["pages"].size()) spread.push_back(first + 1);
  if (spineOnRight(doc) && spread.size() == 2) std::swap(spread[0], spread[1]);
  return spread;
}

std::optional<SpreadPartner> spreadPartner(const Value& doc, std::size_t pageIndex) {
  if (!isFacing(doc)) return std::nullopt;
  std::vector<std::size_t> spread = spreadOf(doc, pageIndex);
  if (spread.size() < 2) return std::nullopt;
  double width = doc["setup"]["width"].asNumber();
  // Spreads are ordered left to right, so the partner of the first entry lies one page width to
  // the right, and the partner of the second one to the left.
  if (spread[0] == pageIndex) return SpreadPartner{spread[1], width};
  return SpreadPartner{spread[0], -width};
}

std::optional<MasterContent> masterItemsFor(const Value& doc, std::size_t pageIndex) {
  const Value& masterId = doc["pages"][pageIndex]["masterId"];
  if (!masterId.isString()) return std::nullopt;
  for (const Value& master : doc["masters"].elements()) {
    if (master["id"].asStringView() != masterId.asStringView()) continue;
    const Value& left = master["left"];
    const Value& side = left.isObject() && isLeftPage(doc, pageIndex) ? left : master;
    return MasterContent{side["items"], side["guides"]};
  }
  return std::nullopt;
}

}  // namespace brisle::model
