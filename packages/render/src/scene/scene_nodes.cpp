/*
 * Gives node kinds and placeholder reasons their lower-case names, with an empty name for a value
 * outside the enum, and walks a scene tree. The walk recurses through groups in painting order.
 */
#include "brisle/render/scene_nodes.h"

namespace brisle::render {

std::string_view sceneNodeKindName(SceneNodeKind kind) {
  switch (kind) {
    case SceneNodeKind::Group:
      return "group";
    case SceneNodeKind::Path:
      return "path";
    case SceneNodeKind::Glyphs:
      return "glyphs";
    case SceneNodeKind::Image:
      return "image";
    case SceneNodeKind::Link:
      return "link";
    case SceneNodeKind::Placeholder:
      return "placeholder";
  }
  return "";
}

std::string_view placeholderReasonName(PlaceholderReason reason) {
  switch (reason) {
    case PlaceholderReason::Empty:
      return "empty";
    case PlaceholderReason::Missing:
      return "missing";
    case PlaceholderReason::Svg:
      return "svg";
    case PlaceholderReason::Unsupported:
      return "unsupported";
  }
  return "";
}

void walkScene(const SceneNodes& nodes, const SceneVisitor& visit, const model::Matrix& matrix) {
  for (const SceneNode& node : nodes) {
    // Groups themselves aren't visited; their transform is applied inside the matrix of their
    // parents, so a visitor gets each leaf with its full matrix. Opacity and clips aren't passed
    // on.
    if (const GroupNode* group = node.group()) {
      walkScene(group->children, visit,
                group->transform ? model::multiply(matrix, *group->transform) : matrix);
    } else {
      visit(node, matrix);
    }
  }
}

}  // namespace brisle::render
