#pragma once

// Helpers shared by the parts of scene building: item nodes, tables and
// text.

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"
#include "brisle/render/page_scene.h"
#include "brisle/render/scene_nodes.h"

namespace brisle::render {

model::PathCommands rectanglePath(double x, double y, double width, double height);

// The one rule for path nodes: the fill record becomes a paint over the
// width × height box, the stroke record a style, and a node is emitted only
// when at least one of them exists. A null record means "none".
void emitPathNode(SceneNodes& out, const model::PathCommands& path, FillRule rule,
                  const model::Value& fill, const model::Value& stroke, double width, double height,
                  const model::Value& swatchesOrDoc);

// Children translated by (x, y), at full opacity.
SceneNode translatedGroup(double x, double y, SceneNodes children);

// Cell fills, cell texts and borders of a table item, in item space.
void tableNodes(const model::Value& doc, const typeset::DocumentLayout* layout,
                const model::Value& table, SceneNodes& out);

}  // namespace brisle::render
