#include "brisle/render/item_kinds.h"

#include <map>
#include <memory>

namespace brisle::render {

namespace {

// Providers are held by shared pointers so that an unregister action can
// tell its own provider from a later replacement of the same kind.
std::map<std::string, std::shared_ptr<const ItemKindProvider>, std::less<>>& providers() {
  static std::map<std::string, std::shared_ptr<const ItemKindProvider>, std::less<>> table;
  return table;
}

}  // namespace

std::function<void()> registerItemKind(ItemKindProvider provider) {
  std::string kind = provider.kind;
  auto stored = std::make_shared<const ItemKindProvider>(std::move(provider));
  providers()[kind] = stored;
  std::weak_ptr<const ItemKindProvider> registered = stored;
  return [kind, registered] {
    auto found = providers().find(kind);
    if (found != providers().end() && found->second == registered.lock()) providers().erase(found);
  };
}

const ItemKindProvider* findItemKind(std::string_view kind) {
  auto found = providers().find(kind);
  return found == providers().end() ? nullptr : found->second.get();
}

}  // namespace brisle::render
