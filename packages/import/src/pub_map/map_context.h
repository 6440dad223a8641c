#pragma once

// The state one mapping run shares between its stages: the model and the
// report, the swatches of the scheme colours, the style ids, the assets
// made so far, and what story building needs to know about the frames the
// shapes became. Every stage reads what earlier stages left here; nothing
// outlives one mapPublication call.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/pub/pub_model.h"
#include "brisle/import/report.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"

namespace brisle::import::pubmap {

inline constexpr double MAX_COORDINATE = 100000;
inline constexpr double MAX_SIZE = 100000;

// A number inside [lo, hi]; a non-finite one takes the default.
inline double clampNumber(double value, double lo, double hi, double fallback) {
  if (!std::isfinite(value)) return fallback;
  return value < lo ? lo : value > hi ? hi : value;
}
inline double coordinate(double value) {
  return clampNumber(value, -MAX_COORDINATE, MAX_COORDINATE, 0);
}
inline double extent(double value) {
  return clampNumber(value, 0, MAX_SIZE, 0);
}
inline double fraction(double value, double fallback = 1) {
  return clampNumber(value, 0, 1, fallback);
}
// Degrees in [0, 360).
double normalizeAngle(double degrees);

// Without leading and trailing spaces, tabs and line ends (titles and
// alternative texts).
std::string trimmed(std::string_view text);

// Records by id in the order they were first set, built into one object
// at the end, so that adding a record does not copy all the others (a
// file may have tens of thousands of table cells, each with a story).
class RecordTable {
 public:
  void set(const std::string& id, model::Value record) {
    const auto [found, inserted] = index_.try_emplace(id, members_.size());
    if (inserted) {
      members_.push_back(model::Member{id, std::move(record)});
    } else {
      members_[found->second].value = std::move(record);
    }
  }
  const model::Value* find(const std::string& id) const {
    const auto found = index_.find(id);
    return found == index_.end() ? nullptr : &members_[found->second].value;
  }
  std::vector<model::Member>& members() { return members_; }
  model::Value build() const { return model::Value::object(members_); }

 private:
  std::vector<model::Member> members_;
  std::map<std::string, std::size_t> index_;
};

// A text frame made from a shape, remembered for story building.
struct FrameRecord {
  std::string frameId;
  std::string storyId;   // the publication story of its chain part
  std::string chainKey;  // the master id, or "page"
  std::optional<std::uint32_t> pubStoryId;
  std::uint32_t chainIndex = 0;
  std::size_t order = 0;  // order of appearance
  std::string containerId;
  bool onPage = false;
  double innerX = 0;  // the frame's inner top-left corner, page coordinates
  double innerY = 0;
  bool built = false;  // its story was built
};

// A table whose cells wait for their story.
struct TableRecord {
  std::string tableId;
  std::string chainKey;
  std::optional<std::uint32_t> pubStoryId;
  std::string containerId;
  std::vector<std::vector<std::string>> cellStoryIds;  // rows × columns
  std::vector<std::vector<bool>> merged;               // covered by another cell's span
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cellTextOrder;  // open cells in text order
  double x = 0;
  double y = 0;
  bool built = false;
};

// Where the items of the shape being mapped go.
struct Target {
  std::string containerId;               // page id, master id or master id + "#left"
  std::string chainKey;                  // the master id, or "page"
  std::optional<std::size_t> pageIndex;  // for report entries
};

struct MapContext {
  MapContext(const PubModel& m, ImportReportBuilder& r) : model(m), report(r) {}

  const PubModel& model;
  ImportReportBuilder& report;

  model::Value swatches = model::Value::array();
  std::map<std::size_t, std::string> slotSwatch;         // scheme slot → swatch id
  std::map<std::string, std::string> paragraphStyleIds;  // Publisher id → publication id
  std::map<std::string, std::string> characterStyleIds;
  model::Value paragraphStyles = model::Value::object();
  model::Value characterStyles = model::Value::object();

  model::AssetStore assets;
  RecordTable assetRecords;
  std::map<std::uint32_t, std::optional<std::string>> imageAssets;  // image id → asset id

  // Items added to containers after the shape walk (inline objects).
  std::map<std::string, std::vector<model::Value>> extraItems;
  RecordTable stories;
  std::vector<FrameRecord> frames;
  // (Publisher story, chain key) → the publication story of that part.
  std::map<std::pair<std::uint32_t, std::string>, std::string> chainStories;
  std::vector<TableRecord> tables;
  std::set<std::string> mappedShapeIds;  // Publisher shape ids already mapped
  std::set<std::string> pageFrameIds;    // text frames on document pages
  std::set<std::uint32_t> usedStories;
  std::size_t cellAllowance = 50000;
  std::map<std::string, std::size_t> languageChars;
  std::vector<model::Value> inlineObjects;

  void approx(std::string_view code, std::string_view message,
              std::optional<std::size_t> page = std::nullopt) {
    report.add(ReportSeverity::Approx, code, message, page);
  }
  void dropped(std::string_view code, std::string_view message,
               std::optional<std::size_t> page = std::nullopt) {
    report.add(ReportSeverity::Dropped, code, message, page);
  }
  void info(std::string_view code, std::string_view message,
            std::optional<std::size_t> page = std::nullopt) {
    report.add(ReportSeverity::Info, code, message, page);
  }
};

// --- Stages, in the order mapPublication runs them --------------------------

// The publication's `setup`.
model::Value mapPageSetup(const PubPageSetup& page, ImportReportBuilder& report);
// Horizontal guides at the row boundaries of the layout guides.
std::vector<model::Value> rowGuides(const PubPageSetup& page, const model::Value& setup);

// Black and white from the defaults, then one swatch per scheme colour.
void mapSwatches(MapContext& context);
// A colour of the model: a swatch reference or tint when it matches its
// scheme slot's swatch, else RGB; below full opacity a plain colour with
// alpha.
model::Value mapColor(MapContext& context, const PubColor& color, double opacity = 1,
                      std::optional<std::size_t> page = std::nullopt);
// A text colour record as the text reader left it: RGB or {space "scheme",
// slot, fallback}.
model::Value mapTextColor(MapContext& context, const model::Value& color);

void mapStyles(MapContext& context);
// The publication's default paragraph style id.
std::string defaultParagraphStyle(const MapContext& context);

// The fields every item shares: name, rotation, flips, opacity, hidden,
// locked, wrap and alternative text.
model::Value withCommon(MapContext& context, model::Value item, const PubShape& shape,
                        const Target& target);

// The item turned by `rotation` degrees and mirrored by the flips about
// `centre`; a group passes it on to its children and keeps the angle.
model::Value transformItem(const model::Value& item, double centreX, double centreY,
                           double rotation, bool flipH, bool flipV);
// The item and its descendants moved by (dx, dy).
model::Value shiftItem(const model::Value& item, double dx, double dy);

// Maps the shapes of one container in order into `items`.
void mapShapes(MapContext& context, const std::vector<PubShape>& shapes, const Target& target,
               std::vector<model::Value>& items);
// One shape's items (several for fills, borders and shaped text boxes).
std::vector<model::Value> mapShape(MapContext& context, const PubShape& shape, const Target& target,
                                   int depth = 0);

model::Value mapFill(MapContext& context, const PubFill& fill, std::optional<std::size_t> page);
model::Value mapStroke(MapContext& context, const std::optional<PubLine>& line,
                       std::optional<std::size_t> page);
std::string mapArrowhead(std::string_view arrow);
model::Value mapGeometry(MapContext& context, const PubGeometry& geometry, double width,
                         double height, std::optional<std::size_t> page);

// The asset id of an image, made on first use; nothing when the image is
// missing or of a kind the publication cannot hold.
std::optional<std::string> imageAsset(MapContext& context, std::uint32_t imageId);
// A recoloured copy of a picture's asset (bitmaps become PNG); nothing
// when the picture cannot be decoded here.
std::optional<std::string> recoloredImageAsset(MapContext& context, std::uint32_t imageId,
                                               const PubColor& color);
// A copy of a picture's asset in one colour where it is drawn (its alpha
// kept): the picture's shadow.
std::optional<std::string> silhouetteImageAsset(MapContext& context, std::uint32_t imageId,
                                                const PubColor& color);

std::vector<model::Value> mapTable(MapContext& context, const PubShape& shape,
                                   const Target& target);

// Stories of the frames and tables, including inline objects; the
// publication's `stories` in `context.stories`.
void buildStories(MapContext& context);

// Paragraph and run conversion. Property records are Publisher's
// (`leftIndentPt`, `sizePt`, ...); `leftIndent` is the paragraph's left
// indent after inheritance, which tab stop positions are measured from.
model::Value mapParagraphProps(MapContext& context, const model::Value& props, double leftIndent);
model::Value mapCharProps(MapContext& context, const model::Value& props);
// The nearest `key` of a Publisher paragraph style's `section` ("para" or
// "char") along its based-on chain; null when no style in the chain sets it.
const model::Value* styleProperty(const MapContext& context, const std::string& pubStyleId,
                                  std::string_view section, std::string_view key);
// The left indent of a Publisher paragraph style along its based-on chain.
std::optional<double> styleLeftIndent(const MapContext& context, const std::string& pubStyleId);
model::Value mapParagraph(MapContext& context, const model::Value& paragraph);

// Inline objects of one mapped paragraph of a frame's first part: maps the
// shapes, places them in the frame's corner and records them.
model::Value placeParagraphInlines(MapContext& context, const model::Value& source,
                                   model::Value mapped, std::size_t paraIndex,
                                   const std::string& storyId, const FrameRecord* frame,
                                   const TableRecord* table);

}  // namespace brisle::import::pubmap
