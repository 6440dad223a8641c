// Setting a line: tabs, alignment, justification, visual order, drop caps,
// list markers, decorations, grapheme boxes and carets.

#include <algorithm>
#include <cmath>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/compose/tabs.h"
#include "brisle/typeset/lines/line_setting.h"
#include "brisle/typeset/segmentation/bidi.h"
#include "brisle/typeset/segmentation/characters.h"
#include "brisle/typeset/shaping/shaping.h"
#include "grapheme_boxes.h"

namespace brisle::typeset {
namespace {

// Leaders keep this many ems of their segment clear at both ends of a gap.
constexpr double LEADER_MARGIN_EMS = 0.15;
// The largest distance between the end of one decoration and the start of the next at which both
// still become one, so that rounding in the positions does not split a line.
constexpr double DECORATION_JOIN = 0.01;

// Unicode White_Space, and the zero-width no-break space.
constexpr bool isWhiteSpace(char16_t u) {
  // No-break spaces count as well, so they hang at a line's end just as ordinary spaces do.
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

// Scripts whose letters join: spacing them out would break the joins.
bool isJoiningScript(const std::string& script) {
  return script == "Arab" || script == "Syrc" || script == "Mong" || script == "Nkoo";
}

// Holds a copy of the piece, because justification changes glyph advances while the LineContent is
// const. A hanging piece is placed but left out of the measured width, the stretching and the
// decorations.
struct Placed {
  LinePiece piece;
  double x = 0;
  bool hanging = false;
};

// Serves for one line: set() may be called once, since finish() moves the layout out. The
// constructor's arguments are held by reference and must outlive the setter.
class LineSetter {
 public:
  LineSetter(const HbFontRegistry& registry, const PreparedParagraph& prepared,
             const LineContent& content, const LineGeometry& geometry)
      : registry_(registry), prepared_(prepared), content_(content), geometry_(geometry) {}

  // The order matters. Hanging pieces must be known before widths are measured, justify() needs
  // the positions from layoutParts(), and runs are emitted only after the advances are final.
  LineLayout set() {
    placed_.reserve(content_.pieces.size());
    for (const LinePiece& piece : content_.pieces)
      placed_.push_back({piece, 0, false});
    markHanging();
    layoutParts();
    // A line with tabs is not justified, since stretching would push its parts off the positions
    // that the tab layout gave them.
    if (geometry_.align == LineAlign::Justify && !hasTab() && std::abs(free_) > 0.01) justify();
    placeTabs();
    for (const Placed& placed : placed_)
      emitPiece(placed);
    // Only the line that starts the paragraph carries the drop cap and the list marker.
    if (content_.start == 0) {
      emitDropCap();
      emitMarker();
    }
    return finish();
  }

 private:
  bool rtl() const { return geometry_.direction == Direction::Rtl; }
  const ShapedSegment& segmentOf(const LinePiece& piece) const {
    return prepared_.segments[piece.seg];
  }
  bool hasTab() const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [](const Placed& p) { return p.piece.kind == SegmentKind::Tab; });
  }

  // Walks back from the logical end and stops at the first piece with visible content; a tab stops
  // it too. It judges whole pieces, relying on lineContent() to cut at hangingStart. A field never
  // hangs, because what it shows is not the paragraph text at its offsets.
  void markHanging() {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
      const LinePiece& piece = it->piece;
      bool blank = piece.kind == SegmentKind::Break;
      if (piece.kind == SegmentKind::Text && !segmentOf(piece).field) {
        blank = std::all_of(prepared_.text.begin() + static_cast<std::ptrdiff_t>(piece.start),
                            prepared_.text.begin() + static_cast<std::ptrdiff_t>(piece.end),
                            isWhiteSpace);
      }
      if (!blank) break;
      it->hanging = true;
    }
  }

  // Parts between tabs, with their widths and decimal widths; then their
  // tab layout, free space and alignment offset, and the pieces placed.
  void layoutParts() {
    // There is always one part more than there are tabs. A tab at the line's end leaves an empty
    // last part, so the calls of back() below find an element.
    parts_.assign(1, {});
    for (std::size_t i = 0; i < placed_.size(); ++i) {
      if (placed_[i].piece.kind == SegmentKind::Tab) {
        tabPieces_.push_back(i);
        parts_.emplace_back();
      } else {
        parts_.back().push_back(i);
      }
    }
    std::vector<double> widths, decimals;
    const std::u16string& sep = geometry_.tabs.decimalSep;
    for (const std::vector<std::size_t>& part : parts_) {
      double width = 0, decimal = 0;
      bool sepFound = false;
      for (std::size_t index : part) {
        const Placed& placed = placed_[index];
        if (!placed.hanging) width += placed.piece.width;
        // `decimal` is the width up to the first separator: for "12.50" with "." it is the width
        // of "12". A part without a separator uses its whole visible width. Fields are not
        // searched, since their shown text is not in prepared_.text.
        if (sepFound) continue;
        std::u16string_view text(prepared_.text);
        text = text.substr(placed.piece.start, placed.piece.end - placed.piece.start);
        std::size_t at = sep.empty() ? std::u16string_view::npos : text.find(sep);
        if (at != std::u16string_view::npos && !segmentOf(placed.piece).field) {
          decimal +=
              prepared_.prefix[placed.piece.start + at] - prepared_.prefix[placed.piece.start];
          sepFound = true;
        } else {
          decimal += placed.piece.width;
        }
      }
      widths.push_back(width);
      decimals.push_back(sepFound ? decimal : width);
    }
    tabLayout_ = layoutTabs(widths, decimals, geometry_.pen0, geometry_.tabs);
    const double available = geometry_.right - geometry_.left;
    // With edges at 50 and 250, pen0 at 0 and a last part that starts at 120 and is 30 wide, the
    // natural width is 150 and 50 is free. Centering then shifts by 25, and aligning to the far
    // edge by 50. An overfull line gives a negative value.
    const double natural = tabLayout_.starts.back() + widths.back() - geometry_.pen0;
    free_ = available - natural;
    // Positions are measured from the side where the text starts, so left alignment in a
    // right-to-left line needs the shift that right alignment needs in a left-to-right one.
    if ((geometry_.align == LineAlign::Right && !rtl()) ||
        (geometry_.align == LineAlign::Left && rtl())) {
      offset_ = free_;
    } else if (geometry_.align == LineAlign::Center) {
      offset_ = free_ / 2;
    }

    for (std::size_t p = 0; p < parts_.size(); ++p) {
      // The full width includes hanging pieces, unlike the measured one. In a right-to-left line
      // this lets trailing blanks reach out beyond the text on the left instead of pushing it
      // inward.
      double full = 0;
      for (std::size_t index : parts_[p])
        full += placed_[index].piece.width;
      const double a = tabLayout_.starts[p] - geometry_.pen0 + offset_;
      placeInVisualOrder(parts_[p], rtl() ? geometry_.right - a - full : geometry_.left + a);
    }
  }

  // Pieces arrive in logical order and are laid side by side from x rightwards in the order their
  // bidi levels give.
  void placeInVisualOrder(const std::vector<std::size_t>& indices, double x) {
    std::vector<std::uint8_t> levels;
    for (std::size_t index : indices)
      levels.push_back(placed_[index].piece.level);
    for (std::size_t k : visualOrder(levels)) {
      Placed& placed = placed_[indices[k]];
      placed.x = x;
      x += placed.piece.width;
    }
  }

  // Shares the free width equally among the spaces: 12 over 4 spaces adds 3 to each, and a
  // negative amount narrows them. Without spaces, a positive amount goes between clusters instead.
  // Hanging pieces and fields offer no spaces.
  void justify() {
    std::vector<ShapedGlyph*> spaces;
    for (Placed& placed : placed_) {
      if (placed.hanging || placed.piece.kind != SegmentKind::Text || segmentOf(placed.piece).field)
        continue;
      for (ShapedGlyph& glyph : placed.piece.glyphs) {
        if (glyph.cluster >= 0 && isSpace(prepared_.text[static_cast<std::size_t>(glyph.cluster)]))
          spaces.push_back(&glyph);
      }
    }
    if (!spaces.empty()) {
      for (ShapedGlyph* glyph : spaces)
        glyph->ax += free_ / static_cast<double>(spaces.size());
    } else {
      if (free_ < 0) return;
      // Letter spacing: after every cluster but the visually last one.
      std::vector<std::pair<double, ShapedGlyph*>> ends;
      for (Placed& placed : placed_) {
        if (placed.hanging || placed.piece.kind != SegmentKind::Text ||
            isJoiningScript(segmentOf(placed.piece).script))
          continue;
        double pen = placed.x;
        std::vector<ShapedGlyph>& glyphs = placed.piece.glyphs;
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
          pen += glyphs[g].ax;
          // Glyphs of one cluster stay together, so a mark is not pulled away from its base.
          if (g + 1 == glyphs.size() || glyphs[g + 1].cluster != glyphs[g].cluster)
            ends.push_back({pen, &glyphs[g]});
        }
      }
      if (ends.empty()) return;
      auto rightmost = std::max_element(
          ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      // Space after the rightmost cluster would keep the text from reaching the edge. With three
      // clusters and 6 free, the other two get 3 each.
      ends.erase(rightmost);
      if (ends.empty()) return;
      for (auto& [pen, glyph] : ends)
        glyph->ax += free_ / static_cast<double>(ends.size());
    }
    // The advances have changed, so widths are summed again and the whole line is placed anew. It
    // can be placed as one group because a justified line has no tabs.
    double total = 0;
    for (Placed& placed : placed_) {
      placed.piece.width = 0;
      for (const ShapedGlyph& glyph : placed.piece.glyphs)
        placed.piece.width += glyph.ax;
      total += placed.piece.width;
    }
    std::vector<std::size_t> all(placed_.size());
    for (std::size_t i = 0; i < all.size(); ++i)
      all[i] = i;
    placeInVisualOrder(all, rtl() ? geometry_.right - total : geometry_.left + offset_);
  }

  void placeTabs() {
    // Gap t belongs to tab t. Gaps run from the text's starting side and are mirrored for
    // right-to-left lines: a gap from 20 to 60 with the right edge at 250 covers 190 to 230. The
    // box pushed here is the tab's caret area.
    for (std::size_t t = 0; t < tabPieces_.size() && t < tabLayout_.gaps.size(); ++t) {
      const TabGap& gap = tabLayout_.gaps[t];
      double from = gap.from - geometry_.pen0 + offset_;
      double to = gap.to - geometry_.pen0 + offset_;
      double left = rtl() ? geometry_.right - to : geometry_.left + from;
      double right = rtl() ? geometry_.right - from : geometry_.left + to;
      const LinePiece& piece = placed_[tabPieces_[t]].piece;
      layout_.graphemes.push_back({piece.start, piece.end, left, right, piece.level % 2 == 1});
      placed_[tabPieces_[t]].piece.glyphs.clear();
      placed_[tabPieces_[t]].piece.kind = SegmentKind::Tab;
      if (!gap.leader.empty() && right - left > 1)
        emitLeader(segmentOf(piece), gap.leader, left, right);
    }
  }

  void emitLeader(const ShapedSegment& tabSegment, const std::string& leader, double left,
                  double right) {
    std::u16string units = model::unicode::utf8ToUtf16(leader);
    char32_t first = units.empty() ? 0 : units[0];
    // Only the first character of the leader is repeated. One outside the basic plane comes as two
    // units: D834 and DD1E combine to U+1D11E.
    if (units.size() > 1 && units[0] >= 0xD800 && units[0] < 0xDC00)
      first = 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00);
    ShapedSegment segment = tabSegment;
    segment.tracking = 0;
    segment.level = 0;
    const char32_t cps[] = {first};
    const std::uint32_t clusters[] = {0};
    std::vector<ShapedGlyph> shaped =
        shapeSegment(registry_, segment, cps, clusters, AtParagraphStart::No, AtParagraphEnd::No);
    double advance = 0;
    for (const ShapedGlyph& glyph : shaped)
      advance += glyph.ax;
    // Without a positive advance, the loop below would not move forward.
    if (advance <= 0) return;
    const double margin = LEADER_MARGIN_EMS * segment.size;
    GlyphRun run = runFor(segment, 0);
    std::string copy;
    model::unicode::appendUtf8(copy, first);
    // Copies start at multiples of the advance counted from x 0, not from the gap, so equal
    // leaders line up from line to line. With left plus margin at 53.5 and an advance of 4, the
    // first copy stands at 56. The tiny tolerance keeps a last copy that fits exactly.
    for (double x = std::ceil((left + margin) / advance) * advance;
         x + advance <= right - margin + 0.000001; x += advance) {
      double pen = x;
      for (const ShapedGlyph& glyph : shaped) {
        run.glyphs.push_back({glyph.gid, pen + glyph.dx,
                              geometry_.baseline - glyph.dy - segment.baselineShift, glyph.ax, -1});
        pen += glyph.ax;
      }
      run.text += copy;
    }
    if (!run.glyphs.empty()) layout_.runs.push_back(std::move(run));
  }

  GlyphRun runFor(const ShapedSegment& segment, std::uint8_t level) const {
    GlyphRun run;
    run.fontId = segment.fontId;
    run.fontSize = segment.size;
    run.scaleX = segment.scaleX;
    run.color = segment.color;
    run.syntheticBold = segment.syntheticBold;
    run.syntheticItalic = segment.syntheticItalic;
    run.level = level;
    run.link = segment.link;
    return run;
  }

  // A field or a marker shows the segment's own code points, which are not in the paragraph text.
  std::string fieldText(const ShapedSegment& segment) const {
    std::string text;
    for (char32_t cp : segment.cps)
      model::unicode::appendUtf8(text, cp);
    return text;
  }

  // A glyph run at x on baseline; returns the run's width.
  void appendRun(const ShapedSegment& segment, const std::vector<ShapedGlyph>& glyphs, double x,
                 double baseline, std::uint8_t level, std::size_t start, std::size_t end,
                 std::string text) {
    // No run is ever stored without glyphs, because finish() sorts the runs by their first glyph.
    if (glyphs.empty()) return;
    GlyphRun run = runFor(segment, level);
    double pen = x;
    for (const ShapedGlyph& glyph : glyphs) {
      // A cluster of -1 marks a glyph without a place in the paragraph text; a field's glyphs get
      // it because their offsets do not refer to that text.
      std::int32_t cluster = segment.field || glyph.cluster < 0 ? -1 : glyph.cluster;
      run.glyphs.push_back({glyph.gid, pen + glyph.dx, baseline - glyph.dy - segment.baselineShift,
                            glyph.ax, cluster});
      pen += glyph.ax;
    }
    run.text = std::move(text);
    run.start = start;
    run.end = end;
    layout_.runs.push_back(std::move(run));
  }

  void emitPiece(const Placed& placed) {
    const LinePiece& piece = placed.piece;
    // placeTabs() has already given the tab its box and leader. A break draws nothing but gets a
    // box without width, so the caret can stand before it.
    if (piece.kind == SegmentKind::Tab) return;
    if (piece.kind == SegmentKind::Break) {
      layout_.graphemes.push_back(
          {piece.start, piece.end, placed.x, placed.x, piece.level % 2 == 1});
      return;
    }
    const ShapedSegment& segment = segmentOf(piece);
    std::string text =
        segment.field
            ? fieldText(segment)
            : model::unicode::utf16ToUtf8(
                  std::u16string_view(prepared_.text).substr(piece.start, piece.end - piece.start));
    appendRun(segment, piece.glyphs, placed.x, geometry_.baseline, piece.level, piece.start,
              piece.end, std::move(text));
    appendGraphemeBoxes(piece.glyphs, placed.x, piece.start, piece.end, piece.level % 2 == 1,
                        prepared_.graphemes, layout_.graphemes);
  }

  // lineContent() leaves the drop cap out of the line's pieces, so its segments are taken from the
  // paragraph. They get boxes here, which gives that text caret positions too. Segments are placed
  // from left to right, hence the reversal in right-to-left lines.
  void emitDropCap() {
    if (!geometry_.dropCap) return;
    std::vector<const ShapedSegment*> segments;
    for (const ShapedSegment& segment : prepared_.segments) {
      if (segment.dropCap) segments.push_back(&segment);
    }
    if (rtl()) std::reverse(segments.begin(), segments.end());
    double x = geometry_.dropCap->x;
    for (const ShapedSegment* segment : segments) {
      std::string text =
          model::unicode::utf16ToUtf8(std::u16string_view(prepared_.text)
                                          .substr(segment->start, segment->end - segment->start));
      appendRun(*segment, segment->glyphs, x, geometry_.dropCap->baseline, segment->level,
                segment->start, segment->end, std::move(text));
      appendGraphemeBoxes(segment->glyphs, x, segment->start, segment->end, segment->level % 2 == 1,
                          prepared_.graphemes, layout_.graphemes);
      for (const ShapedGlyph& glyph : segment->glyphs)
        x += glyph.ax;
    }
  }

  // The marker is not part of the paragraph text, so it adds no boxes and the caret cannot enter
  // it. It is drawn only if the geometry gives a position and the paragraph has a marker.
  void emitMarker() {
    if (!geometry_.markerX || !prepared_.marker) return;
    double x = *geometry_.markerX;
    for (const ShapedSegment& segment : prepared_.marker->segments) {
      appendRun(segment, segment.glyphs, x, geometry_.baseline, segment.level, 0, 0,
                fieldText(segment));
      layout_.runs.back().start = layout_.runs.back().end = 0;
      for (const ShapedGlyph& glyph : segment.glyphs)
        x += glyph.ax;
    }
  }

  // Extends a decoration of the same kind and color that ends where this one begins: one at 10
  // with width 20 and another starting at 30.005 become one. This relies on decorate() adding them
  // from left to right.
  void addDecoration(DecorationKind kind, double x, double width, double y, double thickness,
                     const model::Value& color) {
    for (Decoration& existing : layout_.decorations) {
      if (existing.kind == kind && std::abs(existing.x + existing.width - x) <= DECORATION_JOIN &&
          existing.color == color) {
        existing.width += width;
        existing.thickness = std::max(existing.thickness, thickness);
        return;
      }
    }
    layout_.decorations.push_back({kind, x, width, y, thickness, color});
  }

  void decorate() {
    std::vector<const Placed*> order;
    for (const Placed& placed : placed_) {
      if (!placed.hanging && placed.piece.kind == SegmentKind::Text && placed.piece.width != 0)
        order.push_back(&placed);
    }
    // Sorted by position because logical neighbors need not be visual ones in text of mixed
    // direction.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed* a, const Placed* b) { return a->x < b->x; });
    const double baseline = geometry_.baseline;
    for (const Placed* placed : order) {
      const ShapedSegment& segment = segmentOf(placed->piece);
      const double x = placed->x, width = placed->piece.width;
      // The highlight takes the height of the whole line's content, not of the piece, so text of
      // different sizes gets an even band. With baseline 100, ascent 12 and descent 4, it starts
      // at 88 and is 16 high.
      if (!segment.highlight.isNull()) {
        addDecoration(DecorationKind::Highlight, x, width, baseline - content_.ascent,
                      content_.ascent + content_.descent, segment.highlight);
      }
      if (segment.underline) {
        addDecoration(DecorationKind::Underline, x, width,
                      baseline - segment.underlinePos - segment.baselineShift +
                          segment.underlineThickness / 2,
                      segment.underlineThickness, segment.color);
      }
      if (segment.strikethrough) {
        addDecoration(
            DecorationKind::Strikethrough, x, width,
            baseline - segment.strikePos - segment.baselineShift + segment.strikeThickness / 2,
            segment.strikeThickness, segment.color);
      }
    }
  }

  LineLayout finish() {
    std::stable_sort(
        layout_.runs.begin(), layout_.runs.end(),
        [](const GlyphRun& a, const GlyphRun& b) { return a.glyphs[0].x < b.glyphs[0].x; });
    // Tab boxes were added before the other pieces and the drop cap's after them, so text order
    // has to be restored before carets are made.
    std::stable_sort(layout_.graphemes.begin(), layout_.graphemes.end(),
                     [](const GraphemeBox& a, const GraphemeBox& b) { return a.start < b.start; });
    // Each box gives a caret at its starting edge, the right one when it runs right to left, and
    // the last box adds one at its end. Boxes from 10 to 16 and 16 to 22 give carets at 10, 16 and
    // 22.
    for (const GraphemeBox& box : layout_.graphemes) {
      layout_.carets.push_back({box.start, box.rtl ? box.right : box.left});
    }
    // A line without boxes still gets one caret, placed where aligned text would begin.
    if (layout_.graphemes.empty()) {
      layout_.carets.push_back(
          {content_.start, rtl() ? geometry_.right - offset_ : geometry_.left + offset_});
    } else {
      const GraphemeBox& last = layout_.graphemes.back();
      layout_.carets.push_back({last.end, last.rtl ? last.left : last.right});
    }
    decorate();

    layout_.para = geometry_.para;
    layout_.start = content_.start;
    layout_.end = content_.end;
    layout_.column = geometry_.column;
    layout_.slot = geometry_.slot;
    layout_.x = geometry_.left;
    layout_.width = geometry_.right - geometry_.left;
    layout_.top = geometry_.top;
    layout_.height = geometry_.height;
    layout_.baseline = geometry_.baseline;
    layout_.ascent = content_.ascent;
    layout_.descent = content_.descent;
    layout_.direction = geometry_.direction;
    layout_.hyphenated = content_.hyphenated;
    return std::move(layout_);
  }

  const HbFontRegistry& registry_;
  const PreparedParagraph& prepared_;
  const LineContent& content_;
  const LineGeometry& geometry_;
  std::vector<Placed> placed_;
  std::vector<std::vector<std::size_t>> parts_;  // indices into placed_
  // Indices into placed_; tab t stands between parts t and t + 1.
  std::vector<std::size_t> tabPieces_;
  TabLayout tabLayout_;
  // Available width minus natural width, negative when the line is overfull.
  double free_ = 0;
  // Shift from the starting edge due to alignment; it stays 0 for justified lines.
  double offset_ = 0;
  LineLayout layout_;
};

}  // namespace

LineLayout setLine(const HbFontRegistry& registry, const PreparedParagraph& prepared,
                   const LineContent& content, const LineGeometry& geometry) {
  return LineSetter(registry, prepared, content, geometry).set();
}

}  // namespace brisle::typeset
