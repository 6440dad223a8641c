/*
 * Flows a story's paragraphs through a flat list of columns and records which line lands where.
 * StoryFlow::advance() takes the paragraphs in turn: ParagraphFlow sets one row by row from the
 * current state, and keepHint() and the keep-with-next rule then judge the result. Where a rule is
 * broken, the paragraph or the one before it is set again from its old starting state with a hint;
 * otherwise the end state becomes the start of the next paragraph. Lines wait in Progress until
 * takeLines() moves them out. Shaping, breaking and line setting go through LayoutCaches, so a
 * repeated attempt can reuse earlier work.
 */
#include "layout/story_flow.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "brisle/typeset/compose/prepared_composer.h"
#include "brisle/typeset/layout/table_layout.h"
#include "brisle/typeset/lines/line_setting.h"
#include "brisle/typeset/shaping/font_metrics.h"

namespace brisle::typeset {
namespace {

// Rounding allowance of every fitting comparison, in points.
constexpr double FIT_EPSILON = 0.01;
// Bounds the row loop of one paragraph; a paragraph that runs into it counts as incomplete, just
// as if the columns had run out.
constexpr std::size_t PARAGRAPH_ITERATIONS = 100000;

// Where the next row goes: an index into the flattened columns and a y in the coordinates of that
// column. atTop holds until a row has been set in the column.
struct FlowState {
  std::size_t col = 0;
  double y = 0;
  bool atTop = true;
};

// How to set a paragraph differently on another attempt: start in the next column, or move on just
// before the line with this index. Both can be set after several attempts.
struct KeepHints {
  bool nextColumn = false;
  std::optional<std::size_t> breakBeforeLine;
};

// The optimal composition being followed, line by line.
struct CompositionState {
  std::shared_ptr<const Composition> breaks;
  double width = 0;
  std::size_t next = 0;  // index of the next break to take
  std::size_t from = 0;  // where the line of that break starts
};

// A piece of text in one free interval of a row; slotIndex counts the intervals in the order they
// are filled.
struct RowLine {
  std::size_t start = 0;
  std::size_t end = 0;
  bool hyphenated = false;
  std::shared_ptr<const LineContent> content;
  FreeInterval slot;
  std::size_t slotIndex = 0;
};

// The lines at one height: a single one in a clear column, several side by side where obstacles
// split it. consumed, pendingEmpty and composition are what the flow takes over if the row is
// accepted. pendingEmpty means that a forced break was the paragraph's last character, so an empty
// line has yet to follow.
struct Row {
  std::vector<RowLine> lines;
  double height = 0;
  double baseline = 0;
  std::optional<CompositionState> composition;
  std::size_t consumed = 0;
  bool pendingEmpty = false;
};

// Blocked means that obstacles leave no usable interval at this height, though there may be one
// lower down. TooNarrow means that the indents use up the column's width, so going down cannot
// help.
enum class RowOutcome { Fits, TooNarrow, Blocked };

// When `complete` is false, `lines` holds the part that was placed and `reached` is the first
// position after it.
struct ParagraphResult {
  bool complete = false;
  std::vector<PlacedLine> lines;
  std::vector<bool> endsWithColumnOrFrameBreak;  // per line
  std::size_t reached = 0;
  FlowState entry;  // the state the flow was asked to start from
  bool startedAtTop = false;
  FlowState end;
  std::vector<std::size_t> oversizedFrames;  // frames whose first line passes their bottom
};

bool isColumnOrFrameBreak(const std::optional<char16_t>& breakChar) {
  return breakChar && (*breakChar == u'\u000B' || *breakChar == u'\u000C');
}

// Sets a single paragraph in one call of run(). It keeps references to the input and the prepared
// paragraph, so both must outlive it.
class ParagraphFlow {
 public:
  ParagraphFlow(LayoutCaches& caches, const HbFontRegistry& registry, const StoryFlowInput& input,
                const PreparedEntry& prepared, std::size_t para)
      : caches_(caches),
        registry_(registry),
        input_(input),
        columns_(input.columns),
        prepared_(*prepared.paragraph),
        serial_(prepared.serial),
        para_(para),
        direction_(paragraphDirection(prepared_)),
        tabs_(tabSettings(prepared_)),
        justify_(justification(prepared_.props)) {}

  ParagraphResult run(FlowState state, const KeepHints& hints) {
    ParagraphResult result;
    result.entry = state;
    // At the top already, a move would only leave an empty column behind.
    if (hints.nextColumn && !state.atTop) moveToNextColumn(state);
    result.startedAtTop = state.atTop;
    if (!state.atTop) state.y += prepared_.props.spaceBefore;

    std::size_t consumed = 0;
    std::size_t lineCount = 0;
    bool pendingEmpty = false;
    bool breakUsed = false;
    std::optional<CompositionState> composition;
    // The free intervals depend on the row's height, which is not known before its text is. The
    // paragraph's pitch is the first guess, and an accepted row hands its own height to the next.
    double triedHeight = prepared_.pitch;
    for (std::size_t iteration = 0; iteration < PARAGRAPH_ITERATIONS; ++iteration) {
      // At least one line is asked for, so an empty paragraph takes up a line too.
      if (consumed >= prepared_.len && lineCount > 0 && !pendingEmpty) {
        state.y += prepared_.props.spaceAfter;
        result.complete = true;
        result.reached = consumed;
        result.end = state;
        return result;
      }
      if (state.col >= columns_.size()) break;
      if (hints.breakBeforeLine && lineCount == *hints.breakBeforeLine && !breakUsed &&
          !state.atTop) {
        breakUsed = true;
        moveToNextColumn(state);
        composition.reset();
        continue;
      }
      const FlowColumn& column = columns_[state.col];
      const bool hasObstacles = !column.obstacles->empty();
      Row row;
      RowOutcome outcome =
          makeRow(state, triedHeight, consumed, lineCount, pendingEmpty, composition, row);
      // The row came out taller than the band searched for obstacles, so one may reach into its
      // lower part. A row probed at 12 that turns out 18 high is made again with 18, which can
      // narrow the intervals and change the breaks.
      if (outcome == RowOutcome::Fits && hasObstacles && row.height > triedHeight + FIT_EPSILON) {
        triedHeight = row.height;
        row = Row();
        outcome = makeRow(state, triedHeight, consumed, lineCount, pendingEmpty, composition, row);
      }
      const double bottom = column.y + column.height;
      if (outcome == RowOutcome::Blocked) {
        // The row goes below the obstacle if the tried height still fits above the column's
        // bottom, otherwise to the next column. A clearance that is not below the present y is
        // refused, or the loop would stay on the spot.
        const std::optional<double> clear = clearanceBelow(state.y, triedHeight, *column.obstacles);
        if (!clear || *clear <= state.y || *clear + triedHeight > bottom + FIT_EPSILON)
          moveToNextColumn(state);
        else
          state.y = *clear + FIT_EPSILON;
        continue;
      }
      const bool tooTall = state.y + row.height > bottom + FIT_EPSILON;
      // The first line of a chain is set even when it is taller than its
      // frame: it hangs out below the frame (which reports the overflow)
      // instead of leaving the frame empty and the text unseen. Later
      // frames keep the rule that a line must fit, so that text too large
      // for any frame still ends the chain rather than spreading one line
      // per frame.
      const bool oversizedFirst = tooTall && state.atTop && column.frame == 0 && column.index == 0;
      // The row is dropped and made again in the next column. Nothing of it has reached consumed,
      // pendingEmpty or composition yet, so the same text comes up again.
      if (outcome == RowOutcome::TooNarrow || (tooTall && !oversizedFirst)) {
        moveToNextColumn(state);
        continue;
      }
      if (oversizedFirst) result.oversizedFrames.push_back(column.frame);

      for (const RowLine& line : row.lines) {
        result.lines.push_back({setRowLine(line, row, state, lineCount), state.col});
        result.endsWithColumnOrFrameBreak.push_back(isColumnOrFrameBreak(line.content->breakChar));
        ++lineCount;
      }
      // Read before it is overwritten: the check below needs to know whether this row was made for
      // the empty line still due.
      const bool wasPending = pendingEmpty;
      consumed = row.consumed;
      pendingEmpty = row.pendingEmpty;
      composition = row.composition;
      triedHeight = row.height;
      const std::optional<char16_t> breakChar = row.lines.back().content->breakChar;
      const bool emptyAfterBreak = wasPending && row.lines.back().start == prepared_.len &&
                                   row.lines.back().end == prepared_.len;
      if (emptyAfterBreak && endsAtBreakOfColumn_) {
        // The empty line after a column or frame break that ends the
        // paragraph only carries the caret: the next paragraph starts at
        // the top of the column the break sent the text to.
        result.complete = true;
        // The state goes back without the row's height and without the space after, still at the
        // top of the column.
        result.reached = consumed;
        result.end = state;
        return result;
      }
      state.y += row.height;
      state.atTop = false;
      endsAtBreakOfColumn_ = false;
      // The break moves the text on however much room is left. If pendingEmpty is set, the break
      // was the paragraph's last character, and the flag lets the next row be recognised as its
      // empty line.
      if (breakChar && *breakChar == u'\u000B') {
        moveToNextColumn(state);
        composition.reset();
        endsAtBreakOfColumn_ = pendingEmpty;
      } else if (breakChar && *breakChar == u'\u000C') {
        moveToNextFrame(state);
        composition.reset();
        endsAtBreakOfColumn_ = pendingEmpty;
      }
    }
    // Comes here when the columns or the iterations have run out.
    result.complete = false;
    result.reached = consumed;
    result.end = state;
    return result;
  }

 private:
  // Past the last column `col` equals the number of columns, which run() and advance() read as no
  // room left.
  void moveToNextColumn(FlowState& state) const {
    state.col += 1;
    state.y = state.col < columns_.size() ? columns_[state.col].y : 0;
    state.atTop = true;
  }

  // Skips what remains of the current frame: with columns 0 to 2 in the first frame and 3 in the
  // second, a break in column 1 leads to column 3.
  void moveToNextFrame(FlowState& state) const {
    const std::size_t frame = columns_[state.col].frame;
    std::size_t col = state.col + 1;
    while (col < columns_.size() && columns_[col].frame == frame)
      ++col;
    state.col = col;
    state.y = col < columns_.size() ? columns_[col].y : 0;
    state.atTop = true;
  }

  // Optimal composition works from line widths known beforehand. Text with tabs, and columns with
  // obstacles, go to greedyBreak() instead.
  bool optimalApplies(const FlowColumn& column) const {
    return prepared_.props.composer == model::Composer::Optimal && !prepared_.hasTabs &&
           column.obstacles->empty();
  }

  // Takes the next break of the composition being followed. A new one is made when there is none,
  // when the column's width differs or when the line does not start where the last break ended. No
  // value means that the caller has to break greedily.
  std::optional<LineBreak> optimalBreak(const FlowColumn& column, std::size_t from,
                                        std::size_t line,
                                        std::optional<CompositionState>& composition) {
    if (!composition || composition->width != column.width || composition->from != from) {
      const int dropLines = prepared_.dropCap ? prepared_.dropCap->lines : 0;
      const std::size_t lineClass =
          std::min<std::size_t>(line, static_cast<std::size_t>(std::max(1, dropLines)));
      KeyBuilder key;
      key.add(serial_).add(column.width).add(lineClass).add(from).add(justify_ == Justify::Yes);
      const double width = column.width;
      auto breaks = caches_.compose.get(key.take(), [&] {
        OptimalOptions options;
        options.justify = justify_;
        options.hyphenWidth = hyphenWidthFunction(registry_, prepared_);
        // `i` counts from the start of this composition, so the line's number in the paragraph is
        // line + i.
        LineWidthFunction lineWidth = [this, line, width](std::size_t i) {
          const LineIndents indents = lineIndents(prepared_, line + i);
          return width - indents.start - indents.end;
        };
        // A result without breaks is cached as well, so a composition that cannot be made is not
        // tried again while the entry lasts.
        return std::make_shared<const Composition>(
            composeOptimal(prepared_, from, lineWidth, options));
      });
      composition = CompositionState{breaks, column.width, 0, from};
    }
    const Composition& breaks = *composition->breaks;
    if (!breaks || composition->next >= breaks->size()) return std::nullopt;
    const LineBreak found = (*breaks)[composition->next];
    composition->next += 1;
    // Lets the next call tell whether the text went on from here.
    composition->from = found.end;
    return found;
  }

  LineBreak greedyBreak(const FreeInterval& slot, std::size_t from, std::size_t line) const {
    WidthFunction width;
    // With tabs the width of a stretch depends on where the pen stands, hence the line's pen0.
    if (prepared_.hasTabs) {
      width = tabbedWidthFunction(prepared_, lineIndents(prepared_, line).pen0, tabs_);
    } else {
      width = naturalWidth(prepared_);
    }
    return breakGreedy(prepared_, from, slot.right - slot.left, width,
                       hyphenWidthFunction(registry_, prepared_));
  }

  // The key holds no width or position, so a line with the same start and end is built once even
  // if it lands in another column.
  std::shared_ptr<const LineContent> content(std::size_t start, std::size_t end, bool hyphenated) {
    KeyBuilder key;
    key.add(serial_).add(start).add(end).add(hyphenated);
    return caches_.content.get(key.take(), [&] {
      return std::make_shared<const LineContent>(
          lineContent(registry_, prepared_, start, end, hyphenated));
    });
  }

  // Fills the free intervals at state.y with lines. The flow's own values stay untouched and the
  // new ones go into `row`, which is why run() can drop a row and ask for another.
  RowOutcome makeRow(const FlowState& state, double height, std::size_t consumed,
                     std::size_t lineCount, bool pendingEmpty,
                     const std::optional<CompositionState>& composition, Row& row) {
    const FlowColumn& column = columns_[state.col];
    const LineIndents indents = lineIndents(prepared_, lineCount);
    const bool rtl = direction_ == Direction::Rtl;
    // The indents change sides with the direction. In a column from 0 to 200 with a start indent
    // of 20 and an end indent of 5, text runs from 20 to 195 when set left to right and from 5 to
    // 180 when set right to left.
    const double left = column.x + (rtl ? indents.end : indents.start);
    const double right = column.x + column.width - (rtl ? indents.start : indents.end);
    if (right - left <= 0.5) return RowOutcome::TooNarrow;

    std::vector<FreeInterval> slots;
    if (column.obstacles->empty()) {
      slots.push_back({left, right});
    } else {
      // The least width a gap beside obstacles must have: 10 point text asks for 20, and 5 point
      // text for 12 rather than 10.
      const double minimum = std::max(2 * prepared_.baseChar.fontSize, 12.0);
      slots = freeIntervals(left, right, state.y, state.y + height, *column.obstacles, minimum);
      if (slots.empty()) return RowOutcome::Blocked;
      if (rtl) std::reverse(slots.begin(), slots.end());
    }

    row.composition = composition;
    std::size_t position = consumed;
    std::size_t line = lineCount;
    bool pending = pendingEmpty;
    for (std::size_t s = 0; s < slots.size(); ++s) {
      // `line == 0` gives an empty paragraph its line, and `pending` gives the empty line after a
      // final break.
      const bool wantsLine = position < prepared_.len || pending || line == 0;
      if (!wantsLine) break;
      LineBreak chosen{prepared_.len, false};
      if (position < prepared_.len) {
        std::optional<LineBreak> optimal;
        if (optimalApplies(column)) optimal = optimalBreak(column, position, line, row.composition);
        if (optimal) {
          chosen = *optimal;
        } else {
          chosen = greedyBreak(slots[s], position, line);
          // A greedy break leaves the path of the optimal composition, so that must not be
          // followed any further.
          row.composition.reset();
        }
      }
      RowLine rowLine;
      rowLine.start = position;
      rowLine.end = chosen.end;
      rowLine.hyphenated = chosen.hyphenated;
      rowLine.content = content(position, chosen.end, chosen.hyphenated);
      rowLine.slot = slots[s];
      rowLine.slotIndex = s;
      const bool forced = rowLine.content->breakChar.has_value();
      // The empty line settles what was pending, and a forced break at the very end makes another
      // one due.
      if (rowLine.start == rowLine.end && rowLine.end == prepared_.len) pending = false;
      if (forced && rowLine.end == prepared_.len) pending = true;
      position = chosen.end;
      ++line;
      row.lines.push_back(std::move(rowLine));
      // Text after a forced break belongs below, even when this row has free intervals left.
      if (forced) break;
    }
    row.consumed = position;
    row.pendingEmpty = pending;

    // The largest values among the lines are used, so that text on both sides of an obstacle
    // shares a baseline.
    double ascent = 0;
    double descent = 0;
    double lineGap = 0;
    for (const RowLine& rowLine : row.lines) {
      ascent = std::max(ascent, rowLine.content->ascent);
      descent = std::max(descent, rowLine.content->descent);
      lineGap = std::max(lineGap, rowLine.content->lineGap);
    }
    row.height = lineHeight(ascent, descent, lineGap, prepared_.props.lineSpacing);
    // With y at 100, a height of 14 and a descent of 3 the baseline lies at 111.
    row.baseline = state.y + row.height - descent;
    snapToGrid(state, row);
    return RowOutcome::Fits;
  }

  // Moves the baseline down to the next grid line, measured on the page. With a grid from 36 in
  // steps of 12, a frame at 50 and a baseline at 40, the page position is 90, k is 5 and the
  // baseline moves by 6 to reach 96. The height grows by the same amount, so the rows below move
  // along. A baseline above the grid's start goes to its first line.
  void snapToGrid(const FlowState& state, Row& row) const {
    const std::optional<double>& pageY = input_.frames[columns_[state.col].frame].pageY;
    if (!input_.grid || !prepared_.props.alignToBaselineGrid || !pageY) return;
    const double b = *pageY + row.baseline;
    // The small allowance keeps a baseline that misses a grid line only by rounding from being
    // pushed down a whole step.
    const double k = std::ceil((b - input_.grid->start) / input_.grid->increment - 0.000001);
    const double shift = input_.grid->start + std::max(0.0, k) * input_.grid->increment - b;
    if (shift > 0) {
      row.baseline += shift;
      row.height += shift;
    }
  }

  // Sets a line at top 0 and moves the copy to the row: the cached setting
  // serves the line wherever it moves.
  LineLayout setRowLine(const RowLine& rowLine, const Row& row, const FlowState& state,
                        std::size_t line) {
    const FlowColumn& column = columns_[state.col];
    const bool lastLine = rowLine.end == prepared_.len || rowLine.content->breakChar.has_value();
    const LineAlign align = effectiveAlign(prepared_.props.align, direction_, lastLine);
    const LineIndents indents = lineIndents(prepared_, line);
    // Measured from the row's top, so that the key does not depend on how far down the column the
    // row is.
    const double baseline = row.baseline - state.y;
    const bool first = line == 0;

    KeyBuilder key;
    key.add(serial_)
        .add(rowLine.start)
        .add(rowLine.end)
        .add(rowLine.hyphenated)
        .add(column.index)
        .add(rowLine.slotIndex)
        .add(rowLine.slot.left)
        .add(rowLine.slot.right)
        .add(row.height)
        .add(baseline)
        .add(align)
        .add(indents.pen0)
        .add(first);
    const std::shared_ptr<const LineLayout>& set = caches_.lines.get(key.take(), [&] {
      LineGeometry geometry;
      geometry.para = para_;
      geometry.column = column.index;
      geometry.slot = rowLine.slotIndex;
      geometry.left = rowLine.slot.left;
      geometry.right = rowLine.slot.right;
      geometry.top = 0;
      geometry.height = row.height;
      geometry.baseline = baseline;
      geometry.direction = direction_;
      geometry.align = align;
      geometry.pen0 = indents.pen0;
      geometry.tabs = tabs_;
      const bool rtl = direction_ == Direction::Rtl;
      if (first && prepared_.marker) {
        // Turns the marker's offset into a distance from the text's edge: a start indent of 20 and
        // a marker offset of 2 give -18, so the marker starts 18 before the text. Right to left it
        // is mirrored, less the marker's own width.
        const double offset = indents.markerOffset - indents.start;
        geometry.markerX =
            rtl ? geometry.right - offset - prepared_.marker->width : geometry.left + offset;
      }
      if (first && prepared_.dropCap) {
        const DropCapLayout& dropCap = *prepared_.dropCap;
        const double x = rtl ? geometry.right + dropCap.width - dropCap.glyphWidth
                             : geometry.left - dropCap.width;
        geometry.dropCap = LineGeometry::DropCapPlacement{x, baseline + dropCap.baselineDrop};
      }
      return std::make_shared<const LineLayout>(
          setLine(registry_, prepared_, *rowLine.content, geometry));
    });
    // The cached line is shared, so a copy is changed. Its paragraph number is set anew because
    // paragraphs with the same content key share a prepared entry and with it the serial in the
    // line's key.
    LineLayout placed = *set;
    placed.para = para_;
    shiftLine(placed, 0, state.y);
    return placed;
  }

  LayoutCaches& caches_;
  const HbFontRegistry& registry_;
  const StoryFlowInput& input_;
  const std::vector<FlowColumn>& columns_;
  const PreparedParagraph& prepared_;
  std::uint64_t serial_;
  std::size_t para_;
  Direction direction_;
  TabSettings tabs_;
  Justify justify_;
  bool endsAtBreakOfColumn_ = false;
};

// Lines per flattened column, in the order the columns first appear.
std::vector<std::pair<std::size_t, std::size_t>> columnCounts(const ParagraphResult& result) {
  // Lines are in flow order, so comparing with the last entry is enough: lines in columns 4, 4, 4,
  // 5 give (4, 3) and (5, 1).
  std::vector<std::pair<std::size_t, std::size_t>> counts;
  for (const PlacedLine& line : result.lines) {
    if (counts.empty() || counts.back().first != line.column)
      counts.push_back({line.column, 1});
    else
      counts.back().second += 1;
  }
  return counts;
}

// Judges a finished paragraph that is split over columns and says how to set it again, or gives
// none if it may stay. One that started at the top of a column is not sent to the next, where it
// would have no better start.
std::optional<KeepHints> keepHint(const ParagraphResult& result,
                                  const model::ParagraphProps& props) {
  if (result.lines.empty()) return std::nullopt;
  const auto counts = columnCounts(result);
  if (counts.size() < 2) return std::nullopt;
  // A split the text itself asks for is left alone.
  for (bool breaks : result.endsWithColumnOrFrameBreak) {
    if (breaks) return std::nullopt;
  }
  const KeepHints nextColumn{true, std::nullopt};
  if (props.keepLinesTogether && !result.startedAtTop) return nextColumn;
  const std::size_t orphans = static_cast<std::size_t>(std::max(0, props.orphans));
  const std::size_t widows = static_cast<std::size_t>(std::max(0, props.widows));
  if (orphans > 1 && counts.front().second < orphans && !result.startedAtTop) return nextColumn;
  const std::size_t last = counts.back().second;
  if (widows > 1 && last < widows) {
    const std::size_t firstInLast = result.lines.size() - last;
    const std::size_t missing = widows - last;
    const std::size_t before = counts[counts.size() - 2].second;
    if (firstInLast > missing && before >= missing + std::max<std::size_t>(1, orphans))
      return KeepHints{false, firstInLast - missing};
    if (!result.startedAtTop) return nextColumn;
  }
  return std::nullopt;
}

// The hints a paragraph has been given so far; each is tried once.
struct TriedHints {
  bool nextColumn = false;
  std::set<std::size_t> breaks;

  // Adds a hint to those the paragraph already follows. False means that it was tried before and
  // the caller accepts the result as it is, which keeps the attempts finite. A new line to break
  // before replaces the earlier one.
  bool tryHint(const KeepHints& hint, KeepHints& merged) {
    if (hint.nextColumn) {
      if (nextColumn) return false;
      nextColumn = true;
      merged.nextColumn = true;
      return true;
    }
    if (!breaks.insert(*hint.breakBeforeLine).second) return false;
    merged.breakBeforeLine = hint.breakBeforeLine;
    return true;
  }
};

}  // namespace

// What advance() carries from step to step. Between steps `results` has one entry per finished
// paragraph, so its size is d; an overflow may put an incomplete one on top.
struct StoryFlow::Progress {
  std::vector<ParagraphResult> results;
  std::vector<KeepHints> hints;
  std::vector<TriedHints> tried;
  std::vector<bool> keptWithNext;
  FlowState state;
  std::size_t budget = 0;
  std::size_t d = 0;
  bool stopped = false;  // overflow or an exhausted budget
  bool overflow = false;
  model::TextPosition overflowAt;
  // Where takeLines() goes on: paragraph result and line within it.
  std::size_t takenResult = 0;
  std::size_t takenLine = 0;
  std::size_t released = 0;  // results whose lines were let go
};

StoryFlow::StoryFlow(LayoutCaches& caches, const HbFontRegistry& registry,
                     const StoryFlowInput& input)
    : caches_(caches), registry_(registry), input_(input), progress_(std::make_unique<Progress>()) {
  const std::size_t count = input.story->size();
  Progress& p = *progress_;
  p.hints.resize(count);
  p.tried.resize(count);
  p.keptWithNext.assign(count, false);
  p.state.y = input.columns.empty() ? 0 : input.columns[0].y;
  // A step costs one, repeated attempts included: ten paragraphs may take 80 steps.
  p.budget = 6 * count + 20;
}

StoryFlow::~StoryFlow() = default;

bool StoryFlow::done() const {
  const Progress& p = *progress_;
  return p.stopped || p.d >= input_.story->size() || p.budget == 0;
}

bool StoryFlow::overflow() const {
  return progress_->overflow;
}

model::TextPosition StoryFlow::overflowAt() const {
  return progress_->overflowAt;
}

void StoryFlow::reopen() {
  Progress& p = *progress_;
  if (!p.overflow) return;
  // The step that overflowed either found no column left or pushed the
  // paragraph it could not complete; nothing else of it was kept.
  if (p.results.size() > p.d) p.results.pop_back();
  // Gives back the step that the overflowing attempt used.
  ++p.budget;
  p.stopped = false;
  p.overflow = false;
  p.overflowAt = {};
}

void StoryFlow::releaseSettledLines(std::size_t column) {
  Progress& p = *progress_;
  // A paragraph is flowed again only when every one after it up to the
  // current one still waits to be kept with its next; the last paragraph
  // that does not ends that reach, so it and everything before it are
  // settled.
  std::size_t settled = p.d;
  while (settled > p.released) {
    const std::size_t d = settled - 1;
    if (!input_.story->paragraph(d).resolved->props.keepWithNext || p.keptWithNext[d]) break;
    --settled;
  }
  for (; p.released < settled; ++p.released) {
    std::vector<PlacedLine>& lines = p.results[p.released].lines;
    if (!lines.empty() && lines.back().column >= column) break;
    // Swapping with an empty vector lets go of the memory, which clear() would keep. takeLines()
    // finds nothing here afterwards, so lines still wanted must be taken first.
    std::vector<PlacedLine>().swap(lines);
  }
}

// Searches from the end and stops at the first line before `column`, so the cost follows the text
// in the columns asked about and not the length of the story. None if no line lies there.
std::optional<std::pair<model::TextPosition, model::TextPosition>> StoryFlow::placedFrom(
    std::size_t column) const {
  const Progress& p = *progress_;
  const PlacedLine* first = nullptr;
  const PlacedLine* last = nullptr;
  for (auto result = p.results.rbegin(); result != p.results.rend() - p.released; ++result) {
    const std::vector<PlacedLine>& lines = result->lines;
    auto line = lines.rbegin();
    for (; line != lines.rend() && line->column >= column; ++line) {
      if (!last) last = &*line;
      first = &*line;
    }
    if (line != lines.rend()) break;
  }
  if (!first) return std::nullopt;
  return std::make_pair(model::TextPosition{first->line.para, first->line.start},
                        model::TextPosition{last->line.para, last->line.end});
}

// Works in whole paragraphs, so the flow may already be well past `column` when it returns.
void StoryFlow::advance(std::size_t column) {
  const StoryInputs& paragraphs = *input_.story;
  Progress& p = *progress_;
  while (!done()) {
    // Between paragraphs, the lines before the current column are final
    // unless keep-with-next may still move the previous paragraph.
    if (p.state.col >= column &&
        (p.d == 0 || !paragraphs.paragraph(p.d - 1).resolved->props.keepWithNext ||
         p.keptWithNext[p.d - 1]))
      return;
    --p.budget;
    const std::size_t d = p.d;
    // The columns were used up before this paragraph began, so the overflow starts at its first
    // character.
    if (p.state.col >= input_.columns.size()) {
      p.overflow = true;
      p.overflowAt = {d, 0};
      p.stopped = true;
      return;
    }
    // Taken from the frame the paragraph starts in and used for all of it, even where it runs on
    // into other frames.
    const FieldValues& fields = input_.frames[input_.columns[p.state.col].frame].fields;
    const StoryParagraph& paragraph = paragraphs.paragraph(d);
    std::string key = paragraphKey(paragraph, fields);
    const PreparedEntry& prepared = caches_.prepared.get(key, [&] {
      PreparedEntry entry;
      entry.paragraph = std::make_shared<const PreparedParagraph>(
          prepareParagraph(registry_, paragraphInput(paragraph, fields, key)));
      entry.serial = caches_.nextSerial();
      return entry;
    });
    ParagraphResult result =
        ParagraphFlow(caches_, registry_, input_, prepared, d).run(p.state, p.hints[d]);
    // The part that was placed is kept for takeLines(), while d stays at this paragraph.
    if (!result.complete) {
      p.overflow = true;
      p.overflowAt = {d, result.reached};
      p.results.push_back(std::move(result));
      p.stopped = true;
      return;
    }
    // p.state is still the paragraph's starting point, so the next pass sets it again from there
    // with the merged hints.
    if (const std::optional<KeepHints> hint = keepHint(result, paragraph.resolved->props)) {
      if (p.tried[d].tryHint(*hint, p.hints[d])) continue;
    }
    // The previous paragraph is to stay with this one but ended in another column. Unless it began
    // at the top of a column it is sent to the next one, and both are set again. Several such
    // paragraphs in a row can be stepped back through one at a time, each of them once.
    if (d > 0 && paragraphs.paragraph(d - 1).resolved->props.keepWithNext &&
        !p.keptWithNext[d - 1]) {
      const ParagraphResult& previous = p.results[d - 1];
      if (!previous.lines.empty() && !result.lines.empty() &&
          result.lines.front().column != previous.lines.back().column && !previous.startedAtTop) {
        p.keptWithNext[d - 1] = true;
        p.hints[d - 1].nextColumn = true;
        p.tried[d - 1].nextColumn = true;
        // `previous` refers into results, so its entry state is copied before the pop.
        p.state = previous.entry;
        p.results.pop_back();
        p.d -= 1;
        continue;
      }
    }
    p.state = result.end;
    p.results.push_back(std::move(result));
    ++p.d;
  }
}

std::vector<std::size_t> StoryFlow::oversizedFrames() const {
  std::set<std::size_t> frames;
  for (const ParagraphResult& result : progress_->results)
    frames.insert(result.oversizedFrames.begin(), result.oversizedFrames.end());
  return {frames.begin(), frames.end()};
}

// Moves lines out from where the last call stopped, so a line is handed out once. Ask for no
// column beyond the one advance() was given, as later lines may still be set again.
std::vector<PlacedLine> StoryFlow::takeLines(std::size_t column) {
  Progress& p = *progress_;
  std::vector<PlacedLine> lines;
  while (p.takenResult < p.results.size()) {
    std::vector<PlacedLine>& from = p.results[p.takenResult].lines;
    while (p.takenLine < from.size() && from[p.takenLine].column < column)
      lines.push_back(std::move(from[p.takenLine++]));
    if (p.takenLine < from.size()) break;
    ++p.takenResult;
    p.takenLine = 0;
  }
  return lines;
}

StoryFlowResult flowStory(LayoutCaches& caches, const HbFontRegistry& registry,
                          const StoryFlowInput& input) {
  StoryFlow story(caches, registry, input);
  story.finish();
  StoryFlowResult flow;
  // The largest std::size_t lies above any column index, so all lines are taken.
  flow.lines = story.takeLines(static_cast<std::size_t>(-1));
  flow.overflow = story.overflow();
  flow.overflowAt = story.overflowAt();
  flow.oversizedFrames = story.oversizedFrames();
  return flow;
}

}  // namespace brisle::typeset
