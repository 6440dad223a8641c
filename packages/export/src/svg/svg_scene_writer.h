#pragma once

// Scene nodes as SVG elements. The writer collects the definitions that
// elements refer to (glyph outlines, gradients and clip paths, in order of
// first use) while it writes the body, so the document can put them first.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "brisle/export/export_svg.h"

namespace brisle::exporter {

class SvgSceneWriter {
 public:
  SvgSceneWriter(const typeset::HbFontRegistry& fonts, const model::AssetStore& assets,
                 bool placeholders)
      : fonts_(fonts), assets_(assets), placeholders_(placeholders) {}

  void writeNodes(const render::SceneNodes& nodes, std::string& out);

  // `prefix` and the next number of the counter shared by every id that is
  // not a glyph's, so ids stay unique across kinds.
  std::string nextId(std::string_view prefix);
  void addDefinition(const std::string& element) { definitions_ += element; }
  const std::string& definitions() const { return definitions_; }

 private:
  void writeNode(const render::SceneNode& node, std::string& out);
  void writeGroup(const render::GroupNode& group, std::string& out);
  void writePath(const render::PathNode& path, std::string& out);
  void writeGlyphs(const render::GlyphsNode& glyphs, std::string& out);
  void writeImage(const render::ImageNode& image, std::string& out);
  void writeLink(const render::LinkNode& link, std::string& out);
  void writePlaceholder(const render::PlaceholderNode& placeholder, std::string& out);

  // The fill attributes of a paint; a gradient becomes a definition.
  std::string paintAttributes(const render::Paint& paint);
  // The id of a glyph's outline definition, or "" for an empty outline.
  const std::string& glyphId(std::string_view fontId, std::uint32_t glyph);
  int unitsPerEm(std::string_view fontId);

  const typeset::HbFontRegistry& fonts_;
  const model::AssetStore& assets_;
  bool placeholders_;
  std::string definitions_;
  int counter_ = 0;
  std::map<std::pair<std::string, std::uint32_t>, std::string> glyphIds_;
  std::map<std::string, int, std::less<>> unitsPerEm_;
};

}  // namespace brisle::exporter
