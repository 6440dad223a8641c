/*
 * Expands vector assets into scene nodes through a registered function and keeps the results in a
 * process-wide cache. A lookup returns the cached picture while the asset's bytes are the same,
 * and otherwise runs the expander, counts the commands of its result and stores it. The cache is
 * bounded by the number of entries and by their summed commands, with the least recently used
 * dropped first. Registering or removing an expander empties it, since the pictures came from the
 * previous one.
 */
#include "brisle/render/vector_pictures.h"

#include <map>
#include <string>
#include <utility>

namespace brisle::render {

namespace {

struct CachedPicture {
  model::SharedBytes bytes;
  std::shared_ptr<const VectorPicture> picture;  // null: nothing to draw
  std::size_t commands = 0;
  std::size_t lastUse = 0;
};

// The commands total must stay equal to the sum over the cached entries, so code that adds or
// erases an entry adjusts it too. The clock is a counter of uses, not a time.
struct Registry {
  std::shared_ptr<const VectorPictureExpander> expander;
  std::map<std::string, CachedPicture, std::less<>> cache;
  std::size_t commands = 0;
  std::size_t clock = 0;
  bool expanding = false;

  void forget() {
    cache.clear();
    commands = 0;
  }

  // Drops the least recently used entries until both bounds hold.
  void trim() {
    // A picture that exceeds the command bound by itself pushes out the other entries and then its
    // own. The caller still gets it, because vectorPicture holds its own pointer.
    while (!cache.empty() &&
           (cache.size() > MAX_CACHED_VECTOR_PICTURES || commands > MAX_CACHED_VECTOR_COMMANDS)) {
      auto oldest = cache.begin();
      for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse) oldest = it;
      commands -= oldest->second.commands;
      cache.erase(oldest);
    }
  }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Measures the weight of a picture for the cache bound. A group with a clip of 5 commands around
// one path of 4 counts 1 + 4 + 5 = 10; a node that is neither group nor path counts 1, whatever
// its content.
std::size_t commandCount(const SceneNodes& nodes) {
  std::size_t count = 0;
  for (const SceneNode& node : nodes) {
    if (const GroupNode* group = node.group()) {
      count += 1 + commandCount(group->children) + (group->clip ? group->clip->path.size() : 0);
    } else if (const PathNode* path = node.path()) {
      count += path->path.size();
    } else {
      ++count;
    }
  }
  return count;
}

}  // namespace

// The returned function removes this expander alone: once another has been registered, the
// pointers differ and it does nothing. It holds a weak pointer so that keeping it around does not
// keep the expander alive.
std::function<void()> setVectorPictureExpander(VectorPictureExpander expander) {
  Registry& state = registry();
  auto stored = std::make_shared<const VectorPictureExpander>(std::move(expander));
  state.expander = stored;
  state.forget();
  std::weak_ptr<const VectorPictureExpander> registered = stored;
  return [registered] {
    Registry& current = registry();
    if (current.expander && current.expander == registered.lock()) {
      current.expander.reset();
      current.forget();
    }
  };
}

void forgetVectorPictures() {
  registry().forget();
}

std::shared_ptr<const VectorPicture> vectorPicture(std::string_view assetId,
                                                   const model::SharedBytes& bytes) {
  Registry& state = registry();
  if (!state.expander || !*state.expander || !bytes || state.expanding) return nullptr;
  auto found = state.cache.find(assetId);
  if (found != state.cache.end() && found->second.bytes == bytes) {
    found->second.lastUse = ++state.clock;
    return found->second.picture;
  }
  // The expander may build scenes of its own; a picture inside them that
  // asks for an expansion again is left a placeholder.
  std::shared_ptr<const VectorPictureExpander> expander = state.expander;
  state.expanding = true;
  std::optional<VectorPicture> expanded;
  // The flag has to be cleared on a throw as well, or later lookups would return null for good.
  // Nothing is cached then, so the next lookup tries again.
  try {
    expanded = (*expander)(assetId, *bytes);
  } catch (...) {
    state.expanding = false;
    throw;
  }
  state.expanding = false;
  CachedPicture entry;
  entry.bytes = bytes;
  // A missing result or one without a positive size is stored as a null picture with 0 commands,
  // so the same bytes are not expanded again on each lookup.
  if (expanded && expanded->width > 0 && expanded->height > 0) {
    entry.commands = commandCount(expanded->nodes);
    entry.picture = std::make_shared<const VectorPicture>(std::move(*expanded));
  }
  entry.lastUse = ++state.clock;
  std::shared_ptr<const VectorPicture> picture = entry.picture;
  // The expander may have been replaced while it ran; its result is then
  // not kept.
  if (state.expander != expander) return picture;
  if (found != state.cache.end()) {
    state.commands -= found->second.commands;
    state.cache.erase(found);
  }
  state.commands += entry.commands;
  state.cache.emplace(std::string(assetId), std::move(entry));
  state.trim();
  return picture;
}

}  // namespace brisle::render
