/*
 * Hands items over to the facing page once their centre has crossed the spine. Each id is handled
 * on a freshly read document, because the one before it may have changed the pages.
 */
#include "tools/rehoming.h"

#include "brisle/model/arrange_ops.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"

namespace brisle::canvas {

using model::Value;

void rehomeAcrossSpine(model::Draft& draft, std::span<const std::string> ids) {
  for (const std::string& id : ids) {
    Value doc = draft.current();
    std::optional<model::ItemLocation> at = model::findItem(doc, id);
    if (!at || !at->ancestors.empty() || at->container.kind != model::ContainerKind::Page) continue;
    std::optional<model::SpreadPartner> partner = model::spreadPartner(doc, at->container.index);
    if (!partner) continue;
    model::Rect bounds = model::itemBounds(at->item);
    double centre = bounds.x + bounds.width / 2;
    double width = doc["setup"]["width"].asNumber();
    // With a page 600 wide and the partner at +600, a centre at 630 has crossed, and the shift by
    // -600 brings it to 30 on the partner.
    bool crossed = (partner->dx < 0 && centre < 0) || (partner->dx > 0 && centre > width);
    if (!crossed) continue;
    std::string moving[] = {id};
    model::moveItems(draft, moving, -partner->dx, 0);
    Value item = model::getItem(draft.current(), id);
    draft.remove(at->path);
    const Value& target = draft.current()["pages"][partner->partnerIndex]["id"];
    model::addItem(draft, target.asStringView(), item);
  }
}

}  // namespace brisle::canvas
