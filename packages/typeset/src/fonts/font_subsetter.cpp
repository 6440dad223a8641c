/*
 * Hands HarfBuzz a set of glyph ids and copies the reduced face's bytes out. The input and the
 * blob are held by owning pointers, so an early return with an empty vector releases what exists
 * by then.
 */
#include "fonts/font_subsetter.h"

#include <hb-subset.h>

#include <memory>

namespace brisle::typeset {
namespace {

struct SubsetInputDeleter {
  void operator()(hb_subset_input_t* input) const { hb_subset_input_destroy(input); }
};
struct BlobDeleter {
  void operator()(hb_blob_t* blob) const { hb_blob_destroy(blob); }
};

}  // namespace

std::vector<std::uint8_t> FontSubsetter::subset(const FaceRecord& record,
                                                std::span<const std::uint32_t> glyphs) const {
  std::unique_ptr<hb_subset_input_t, SubsetInputDeleter> input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* glyphSet = hb_subset_input_glyph_set(input.get());
  // Glyph 0 is .notdef; adding it here covers callers that do not list it, and an empty list still
  // gives a set with one glyph.
  hb_set_add(glyphSet, 0);
  for (std::uint32_t glyph : glyphs)
    hb_set_add(glyphSet, glyph);
  hb_subset_input_set_flags(input.get(), hb_subset_input_get_flags(input.get()) |
                                             HB_SUBSET_FLAGS_RETAIN_GIDS |
                                             HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  HbFacePtr result(hb_subset_or_fail(record.hbFace.get(), input.get()));
  if (!result) return {};
  std::unique_ptr<hb_blob_t, BlobDeleter> blob(hb_face_reference_blob(result.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob.get(), &length);
  if (!data || length == 0) return {};
  // The data belongs to the blob, which is released on return, so the bytes are copied.
  return std::vector<std::uint8_t>(data, data + length);
}

}  // namespace brisle::typeset
