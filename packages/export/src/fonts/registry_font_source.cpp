// The font registry seen through the embedder's narrow interface.

#include "brisle/export/font_embedding.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::exporter {

namespace {

// Forwards each request to the registry by font id and keeps no font state of its own. It holds a
// reference, so the registry must outlive this object and whatever embedder owns it.
class RegistryFontSource final : public FontProgramSource {
 public:
  explicit RegistryFontSource(const typeset::HbFontRegistry& registry) : registry_(registry) {}

  int faceIndex(std::string_view fontId) const override { return registry_.record(fontId).index; }
  std::span<const std::uint8_t> fontBytes(std::string_view fontId) const override {
    return registry_.getBytes(fontId);
  }
  std::vector<std::uint8_t> subset(std::string_view fontId,
                                   std::span<const std::uint32_t> glyphs) const override {
    return registry_.subset(fontId, glyphs);
  }

 private:
  const typeset::HbFontRegistry& registry_;
};

}  // namespace

// The only way to obtain the adapter, whose class is local to this file; callers see just the
// FontProgramSource interface.
std::unique_ptr<FontProgramSource> registryFontSource(const typeset::HbFontRegistry& registry) {
  return std::make_unique<RegistryFontSource>(registry);
}

}  // namespace brisle::exporter
