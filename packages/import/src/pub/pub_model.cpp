/*
 * Builds a PubModel from an opened PubFile. ModelBuilder first sorts Publisher's own working pages
 * from the real ones, then reads the drawing layer and the text, settles the page size, and builds
 * the shapes of each page in drawing order. Text chains, pictures, colours and fonts follow, since
 * they depend on the shapes or the text already read. A failure in the drawing layer, the text or
 * the pictures is reported and leaves that part empty, while the rest of the model is still built.
 */
#include "brisle/import/pub/pub_model.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <span>
#include <tuple>
#include <utility>

namespace brisle::import {

namespace {

using model::Value;

// 512 MiB. readPictures uses this or what is left of the decoding budget, whichever is smaller.
constexpr std::uint64_t PICTURE_BUDGET_CAP = 512ull << 20;

// The slot names Publisher gives an eight-colour scheme.
constexpr const char* EIGHT_SLOT_NAMES[] = {
    "Main",     "Accent 1",  "Accent 2",           "Accent 3",
    "Accent 4", "Hyperlink", "Followed hyperlink", "Accent 5"};

// Red is the lowest byte of a palette entry: 0x00FF8000 gives r = 0, g = 128/255 (about 0.5) and b
// = 1. A slot that is out of range or has no colour keeps PubColor's default channels but still
// carries its slot number.
PubColor paletteColor(const PubContents& contents, std::size_t slot) {
  PubColor color;
  color.schemeSlot = static_cast<std::uint16_t>(slot);
  if (slot < contents.palette.size() && contents.palette[slot]) {
    const std::uint32_t raw = *contents.palette[slot];
    color.r = (raw & 0xFF) / 255.0;
    color.g = ((raw >> 8) & 0xFF) / 255.0;
    color.b = ((raw >> 16) & 0xFF) / 255.0;
  }
  return color;
}

// A scheme colour of the text as the runs carry it: the slot with the RGB
// it stands for; null for a slot the palette does not have.
Value textSchemeColor(const PubContents& contents, std::uint32_t value) {
  // The upper 16 bits are ignored, so 0x00010002 selects slot 2.
  const std::size_t slot = value & 0xFFFF;
  if (slot >= contents.palette.size()) return nullptr;
  const PubColor color = paletteColor(contents, slot);
  return Value::object(
      {{"space", "scheme"},
       {"slot", static_cast<double>(slot)},
       {"fallback", Value::object({{"r", color.r}, {"g", color.g}, {"b", color.b}})}});
}

// Drawing order: the position of each sequence in a depth-first walk of
// every drawing; the first shape with a number wins.
void indexDrawingOrder(const DrawingShape& shape, std::map<std::uint32_t, std::size_t>& order,
                       std::size_t& position) {
  if (shape.sequence) order.emplace(*shape.sequence, position);
  // A shape without a sequence still uses up a position. The counter is passed by reference, so
  // the numbering runs on through children and siblings.
  ++position;
  for (const DrawingShape& child : shape.children)
    indexDrawingOrder(child, order, position);
}

// Gathers the pictures shown by a shape, its fill, its table cells and its children. A fill's
// image id counts only while the fill type is "image". The set makes a picture used in several
// places appear once.
void collectImageIds(const PubShape& shape, std::set<std::uint32_t>& ids) {
  if (shape.imageId) ids.insert(*shape.imageId);
  if (shape.fill.type == "image" && shape.fill.imageId) ids.insert(*shape.fill.imageId);
  for (const auto& row : shape.cells) {
    for (const PubTableCell& cell : row) {
      if (cell.fill.type == "image" && cell.fill.imageId) ids.insert(*cell.fill.imageId);
    }
  }
  for (const PubShape& child : shape.children)
    collectImageIds(child, ids);
}

void collectImageIds(const std::vector<PubShape>& shapes, std::set<std::uint32_t>& ids) {
  for (const PubShape& shape : shapes)
    collectImageIds(shape, ids);
}

// The pointer refers into contents.pages and holds only while that vector is left unchanged. It is
// null when no ordinary page exists.
const PubPage* firstOrdinaryPage(const PubContents& contents) {
  for (const PubPage& page : contents.pages) {
    if (page.kind == PubPageKind::Ordinary) return &page;
  }
  return nullptr;
}

// Publisher keeps pages of its own after the publication's pages: first the
// scratch area, whose origin lies half a page above the first page's (it
// surrounds the pages), then working pages such as the one holding the
// objects that sit inline in text. Files of these versions give them the
// same kind value as the real pages, so without this they would become
// blank or cluttered extra pages. The page list is cut at the scratch area;
// the pages after it are inline-object pages when they hold inline objects
// (which carry their size there), else scratch or empty pages.
void separateWorkingPages(PubContents& contents, std::uint32_t pageHeightEmu,
                          std::map<std::uint32_t, std::uint32_t>& inlineObjects) {
  // One point of slack around the expected height.
  constexpr double TOLERANCE_EMU = EMU_PER_POINT;
  std::size_t first = contents.pages.size();
  std::size_t scratch = contents.pages.size();
  for (std::size_t i = 0; i < contents.pages.size(); ++i) {
    const PubPage& page = contents.pages[i];
    if (page.kind != PubPageKind::Ordinary) continue;
    if (first == contents.pages.size()) {
      // Without an origin for the first ordinary page there is nothing to measure against, so all
      // pages keep the kind they were read with.
      if (!page.originX || !page.originY) return;
      first = i;
      continue;
    }
    const PubPage& firstPage = contents.pages[first];
    // With a first page at y = 1,000,000 and a page height of 10,000,000 EMU, the scratch area is
    // expected at y = -4,000,000. It must also start to the left of the first page, which keeps a
    // page in the same column from matching.
    const double expectedY = static_cast<double>(*firstPage.originY) - pageHeightEmu / 2.0;
    if (page.originX && page.originY && *page.originX < *firstPage.originX &&
        std::abs(*page.originY - expectedY) <= TOLERANCE_EMU) {
      scratch = i;
      break;
    }
  }
  // Without a scratch area there is no point to cut at, and every page stays as it is.
  if (scratch == contents.pages.size()) return;
  contents.pages[scratch].kind = PubPageKind::Scratch;
  for (std::size_t i = scratch + 1; i < contents.pages.size(); ++i) {
    PubPage& page = contents.pages[i];
    if (page.kind != PubPageKind::Ordinary) continue;
    bool holdsInlineObjects = false;
    for (std::uint32_t sequence : page.shapeSequences) {
      const auto chunk = contents.chunks.find(sequence);
      if (chunk == contents.chunks.end() || contents.shapes.count(sequence) == 0) continue;
      // Block 15 of a shape's chunk is read as its inline object id. One shape with such an id is
      // enough to make the whole page an inline page. emplace leaves any entry that openPubFile
      // has already made for the id.
      const PubBlock* id = field(chunk->second.blocks, 15);
      if (id == nullptr || !id->isScalar()) continue;
      inlineObjects.emplace(id->value, sequence);
      holdsInlineObjects = true;
    }
    page.kind = holdsInlineObjects            ? PubPageKind::Inline
                : page.shapeSequences.empty() ? PubPageKind::Empty
                                              : PubPageKind::Scratch;
  }
}

// The page height as the page setup will find it.
std::uint32_t pageHeightEmu(const PubContents& contents) {
  // A height counts only together with a width: the contents' own pair is tried first, then that
  // of the first layout, then A4.
  if (contents.pageWidthEmu && contents.pageHeightEmu) return *contents.pageHeightEmu;
  if (!contents.layouts.empty() && contents.layouts.front().pageWidthEmu &&
      contents.layouts.front().pageHeightEmu)
    return *contents.layouts.front().pageHeightEmu;
  return A4_HEIGHT_EMU;
}

// Builds one model and is then used up, because build() moves the result out. It works on the
// caller's PubFile directly: page kinds, a missing page size and further inline objects are
// written back into it.
class ModelBuilder {
 public:
  ModelBuilder(PubFile& file, ImportReportBuilder& report, ImportBudget& budget)
      : file_(file), contents_(file.contents), report_(report), budget_(budget) {}

  // The order of the steps matters. Working pages are separated before the text is read, because
  // the text looks up inline objects, and before the pages are built, because each kind is handled
  // differently. The drawing layer must be read before buildPages, which makes the shape builder
  // from it. Pictures come after the shapes that name them, and fonts after the text that may
  // supply them.
  PubModel build() {
    model_.publisherVersion = file_.publisherVersion;
    separateWorkingPages(contents_, pageHeightEmu(contents_), file_.inlineObjects);
    readDrawing();
    readText();
    // The page size first: the shapes are placed against it.
    model_.page = pubPageSetup(contents_, report_);
    // Writes the chosen page size back so that later steps find one in the contents. If either
    // value is missing, both are replaced, and fractions of an EMU are cut off.
    if (!contents_.pageWidthEmu || !contents_.pageHeightEmu) {
      contents_.pageWidthEmu = static_cast<std::uint32_t>(model_.page.widthPt * EMU_PER_POINT);
      contents_.pageHeightEmu = static_cast<std::uint32_t>(model_.page.heightPt * EMU_PER_POINT);
    }
    buildPages();
    if (model_.pages.empty()) {
      report_.add(ReportSeverity::Dropped, "document.noPages", "No pages were found.");
    }
    // There is no builder, and so no chain to order, when the drawing layer was absent or could
    // not be read.
    if (builder_) orderChains();
    readPictures();
    readColorsAndFonts();
    model_.meta = readDocumentProperties(file_.container, report_);
    return std::move(model_);
  }

 private:
  void readDrawing() {
    // openPubFile has already reported why there are no bytes.
    if (!file_.drawingBytes) return;
    try {
      layer_ = readDrawingLayer(*file_.drawingBytes, report_);
    } catch (const std::exception& error) {
      report_.add(ReportSeverity::Dropped, "escher.failed",
                  std::string("The drawing layer could not be read: ") + error.what());
      // layer_ stays empty, so no shape builder is made and the pages come out without shapes.
      return;
    }
    // The counter is not reset between drawings, so a position is unique across the whole layer.
    std::size_t position = 0;
    for (const Drawing& drawing : layer_->drawings) {
      for (const DrawingShape& shape : drawing.shapes)
        indexDrawingOrder(shape, drawingOrder_, position);
    }
  }

  void readText() {
    const PubContents& contents = contents_;
    const std::map<std::uint32_t, std::uint32_t>& inlineObjects = file_.inlineObjects;
    // The lambdas hold references to contents_ and file_.inlineObjects, which must outlive the
    // read. An object id without a known shape gives nullopt; otherwise the result is the shape's
    // sequence number as text.
    PubTextContext context{
        [&contents](std::uint32_t slot) { return textSchemeColor(contents, slot); },
        [&inlineObjects](std::uint32_t objectId) -> std::optional<std::string> {
          const auto found = inlineObjects.find(objectId);
          if (found == inlineObjects.end()) return std::nullopt;
          return std::to_string(found->second);
        },
        report_, budget_};
    try {
      // The result goes into a local first, so if the read throws, the model's stories and styles
      // stay empty instead of half filled.
      PubText text = readQuillText(file_.textBytes, context);
      model_.stories = std::move(text.stories);
      model_.paragraphStyles = std::move(text.paragraphStyles);
      model_.charStyles = std::move(text.charStyles);
      model_.defaultParagraphStyleId = std::move(text.defaultParagraphStyleId);
      textFonts_ = std::move(text.fonts);
    } catch (const std::exception& error) {
      report_.add(ReportSeverity::Dropped, "text.failed",
                  std::string("The text could not be read: ") + error.what());
    }
  }

  // The shapes of one page in drawing order; shapes the drawing layer does
  // not know come last, and ties keep the page's own order.
  std::vector<PubShape> buildShapes(const PubPage& page, const ShapePlacement& placement) {
    std::vector<PubShape> shapes;
    if (!builder_) return shapes;
    constexpr std::size_t LAST = std::numeric_limits<std::size_t>::max();
    // Each entry is drawing position, place in the page's list, sequence. If the page lists 7, 9,
    // 4 and the drawing layer has 7 at position 5, 4 at position 2 and no 9, the sorted order is
    // 4, 7, 9. The place in the list is unique, so the sequence never decides.
    std::vector<std::tuple<std::size_t, std::size_t, std::uint32_t>> order;
    order.reserve(page.shapeSequences.size());
    for (std::size_t i = 0; i < page.shapeSequences.size(); ++i) {
      const std::uint32_t sequence = page.shapeSequences[i];
      const auto found = drawingOrder_.find(sequence);
      order.emplace_back(found == drawingOrder_.end() ? LAST : found->second, i, sequence);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [drawn, listed, sequence] : order) {
      // One sequence may yield several shapes or none; whatever it yields stays together in the
      // output.
      if (auto built = builder_->buildShape(sequence, placement)) {
        for (PubShape& shape : *built)
          shapes.push_back(std::move(shape));
      }
    }
    return shapes;
  }

  void buildPages() {
    // Made here and not in the constructor, because it needs the drawing layer and the page size,
    // which build() has set by now.
    if (layer_) builder_.emplace(*layer_, contents_, report_, budget_);
    const PubPage* firstOrdinary = firstOrdinaryPage(contents_);
    // Looks up masters among the source pages and not in the model, so a page may come before its
    // master in the list.
    std::map<std::uint32_t, const PubPage*> bySequence;
    for (const PubPage& page : contents_.pages)
      bySequence.emplace(page.sequence, &page);
    for (const PubPage& page : contents_.pages) {
      switch (page.kind) {
        case PubPageKind::Master: {
          PubModelMaster master;
          master.id = std::to_string(page.sequence);
          master.name = page.description.empty() ? page.name : page.description;
          master.shapes = buildShapes(page, {});
          model_.masters.push_back(std::move(master));
          break;
        }
        case PubPageKind::Ordinary: {
          PubModelPage out;
          out.id = std::to_string(page.sequence);
          // Taken before the page is added, so it equals the index the page will have in
          // model_.pages. Masters and working pages do not count.
          const std::size_t index = model_.pages.size();
          if (page.masterSequence) {
            const auto master = bySequence.find(*page.masterSequence);
            // The target must exist and be a master page. Otherwise the page is kept without a
            // master and the report says so.
            if (master != bySequence.end() && master->second->kind == PubPageKind::Master) {
              out.masterId = std::to_string(*page.masterSequence);
            } else {
              report_.add(ReportSeverity::Approx, "page.master.unknown",
                          "A page refers to a master page that is missing.", index);
            }
          }
          ShapePlacement placement;
          placement.pageIndex = index;
          out.shapes = buildShapes(page, placement);
          model_.pages.push_back(std::move(out));
          break;
        }
        case PubPageKind::Inline: {
          ShapePlacement placement;
          placement.inlineObject = true;
          for (PubShape& shape : buildShapes(page, placement)) {
            // Copied out first, so that the key does not depend on a shape that is being moved in
            // the same call.
            std::string id = shape.id;
            model_.inlineShapes.emplace(std::move(id), std::move(shape));
          }
          break;
        }
        case PubPageKind::Scratch: {
          ShapePlacement placement;
          // Shapes on a scratch page are shifted into the coordinates of the first ordinary page.
          // A scratch page whose origin lies 72 points further left gets an x offset of -72. If
          // any of the four origin values is missing, the default offset stays.
          if (firstOrdinary != nullptr && page.originX && page.originY && firstOrdinary->originX &&
              firstOrdinary->originY) {
            placement.offsetXPt =
                (static_cast<double>(*page.originX) - *firstOrdinary->originX) / EMU_PER_POINT;
            placement.offsetYPt =
                (static_cast<double>(*page.originY) - *firstOrdinary->originY) / EMU_PER_POINT;
          }
          for (PubShape& shape : buildShapes(page, placement))
            model_.scratch.push_back(std::move(shape));
          break;
        }
        case PubPageKind::Empty:
          break;
      }
    }
  }

  // Runs after buildPages, when the builder has been given the shapes of every page. The indexes
  // are then written to masters, pages, inline shapes and scratch shapes alike.
  void orderChains() {
    const auto indexes = builder_->finishChains();
    for (PubModelMaster& master : model_.masters) {
      applyChainIndexes(master.shapes, indexes);
      if (master.left) applyChainIndexes(master.left->shapes, indexes);
    }
    for (PubModelPage& page : model_.pages)
      applyChainIndexes(page.shapes, indexes);
    for (auto& [id, shape] : model_.inlineShapes) {
      // applyChainIndexes works on a list, so the single shape is moved into a list of one and
      // back again.
      std::vector<PubShape> one;
      one.push_back(std::move(shape));
      applyChainIndexes(one, indexes);
      shape = std::move(one.front());
    }
    applyChainIndexes(model_.scratch, indexes);
  }

  // Only the pictures the publication shows are decoded; the scratch area
  // is not imported, so its pictures are not.
  void readPictures() {
    if (!layer_ || !file_.drawingBytes) return;
    std::set<std::uint32_t> used;
    for (const PubModelMaster& master : model_.masters) {
      collectImageIds(master.shapes, used);
      if (master.left) collectImageIds(master.left->shapes, used);
    }
    for (const PubModelPage& page : model_.pages)
      collectImageIds(page.shapes, used);
    for (const auto& [id, shape] : model_.inlineShapes)
      collectImageIds(shape, used);
    // With no picture in use, the delay stream is neither read nor charged.
    if (used.empty()) return;

    // Read before the picture allowance is worked out, because its size is charged to the same
    // DecodedBytes counter.
    const auto delay = readOptionalStream(file_.container, PUB_DELAY_STREAM, report_, budget_);
    PictureStoreBudget pictures;
    pictures.bytes =
        std::min<std::uint64_t>(PICTURE_BUDGET_CAP, budget_.remaining(BudgetCounter::DecodedBytes));
    const std::uint64_t granted = pictures.bytes;
    try {
      model_.images = decodePictures(
          *file_.drawingBytes,
          delay ? std::span<const std::uint8_t>(*delay) : std::span<const std::uint8_t>(), report_,
          used, pictures);
    } catch (const std::exception& error) {
      report_.add(ReportSeverity::Dropped, "image.failed",
                  std::string("Pictures could not be read: ") + error.what());
    }
    // Runs after a failed decode as well, so what was used up to then is still charged. With 100
    // granted and 70 left, 30 is taken. The min keeps the unsigned subtraction from wrapping if
    // more is left than was granted.
    budget_.take(BudgetCounter::DecodedBytes, granted - std::min(granted, pictures.bytes));
  }

  void readColorsAndFonts() {
    const std::size_t slots = contents_.palette.size();
    // A slot without a colour is still added, so the index in schemeColors equals the slot number.
    for (std::size_t slot = 0; slot < slots; ++slot)
      model_.schemeColors.push_back({schemeColorName(slot, slots), paletteColor(contents_, slot)});

    // The font list found with the text takes precedence. The contents' font records are used only
    // when that list is empty, and those without a name are left out.
    if (!textFonts_.empty()) {
      model_.fonts = std::move(textFonts_);
    } else {
      for (const PubFontRecord& font : contents_.fonts) {
        if (!font.name.empty()) model_.fonts.push_back(font.name);
      }
    }
    // Counted over the contents' records whichever list supplied the names, and reported as a
    // single entry.
    const auto embedded =
        std::count_if(contents_.fonts.begin(), contents_.fonts.end(),
                      [](const PubFontRecord& f) { return f.embeddedEotBytes > 0; });
    if (embedded > 0) {
      report_.add(ReportSeverity::Dropped, "font.embedded",
                  std::to_string(embedded) +
                      " embedded font(s) (EOT) were not imported; install the fonts instead.");
    }
  }

  PubFile& file_;
  // Refers to file_.contents, so a change made through either is seen by both.
  PubContents& contents_;
  ImportReportBuilder& report_;
  ImportBudget& budget_;
  PubModel model_;
  std::optional<DrawingLayer> layer_;
  // Built from *layer_ and declared after it, so it is destroyed before the layer.
  std::optional<ShapeBuilder> builder_;
  // Sequence number to drawing position, as filled by indexDrawingOrder; buildShapes sorts by it.
  std::map<std::uint32_t, std::size_t> drawingOrder_;
  std::vector<std::string> textFonts_;
};

}  // namespace

// The fixed names apply only to a palette of exactly eight: slot 1 of 8 is "Accent 1". Any other
// size gets a number counted from one, so slot 8 of 12 is "Scheme colour 9".
std::string schemeColorName(std::size_t slot, std::size_t slotCount) {
  if (slotCount == std::size(EIGHT_SLOT_NAMES) && slot < slotCount) return EIGHT_SLOT_NAMES[slot];
  return "Scheme colour " + std::to_string(slot + 1);
}

// Changes `file` as it works, so the file's contents should not be taken afterwards as they were
// read.
PubModel buildPubModel(PubFile& file, ImportReportBuilder& report, ImportBudget& budget) {
  return ModelBuilder(file, report, budget).build();
}

}  // namespace brisle::import
