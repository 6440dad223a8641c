// Path data ("d" attributes) into absolute commands. The grammar is read
// the forgiving way viewers read it: the path ends at the first error and
// keeps the commands before it, and characters that belong to no token are
// skipped.

#include <limits>

#include "brisle/import/svg/svg_geometry.h"
#include "markup/css_number.h"

namespace brisle::import {
namespace {

using model::PathCommands;
using model::Point;

bool isSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isCommandLetter(char c) {
  switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
      return true;
    default:
      return false;
  }
}

// Setting bit 0x20 lower-cases an ASCII letter, so both forms of a command share a case.
int argumentCount(char command) {
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't':
      return 2;
    case 'h':
    case 'v':
      return 1;
    case 'c':
      return 6;
    case 's':
    case 'q':
      return 4;
    case 'a':
      return 7;
    default:
      return 0;
  }
}

// A cursor over the text. peek() moves past what belongs to no token but leaves the token itself,
// so calling it twice gives the same answer.
class PathTokens {
 public:
  explicit PathTokens(std::string_view text) : text_(text) {}

  enum class Next { End, Command, Number };

  // Skips separators and stray characters up to the next token.
  Next peek() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (isCommandLetter(c)) return Next::Command;
      if (!isSeparator(c) && readCssNumber(text_.substr(pos_))) return Next::Number;
      ++pos_;
    }
    return Next::End;
  }

  // Reads without a bounds check, so it may be called only after peek() has returned Command.
  char command() { return text_[pos_++]; }

  // A command letter in place of a number gives nothing and is not consumed; the parser then ends
  // the path.
  std::optional<double> number() {
    if (peek() != Next::Number) return std::nullopt;
    const std::optional<CssNumber> read = readCssNumber(text_.substr(pos_));
    pos_ += read->length;
    return read->value;
  }

  // Arc flags are single characters, so "01" is two flags.
  std::optional<double> flag() {
    // Only separators are skipped here, not stray characters as in peek(). In "a5 5 0 0110 20" the
    // flags are 0 and 1, and the number that follows is 10.
    while (pos_ < text_.size() && isSeparator(text_[pos_]))
      ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1'))
      return text_[pos_++] == '1' ? 1.0 : 0.0;
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Emits absolute commands while tracking the current point, the start of the subpath and the last
// control points, which the shorthand curves S and T depend on.
class PathBuilder {
 public:
  explicit PathBuilder(std::size_t maxCommands) : maxCommands_(maxCommands) {}

  // Counts emitted commands, so an arc uses up as many as it has cubics.
  bool full() const { return commands_.size() >= maxCommands_; }
  PathCommands take() { return std::move(commands_); }

  // One group of arguments of a command; `relative` for lower-case ones.
  void apply(char command, const double* v) {
    // Lower-case letters follow the capitals in ASCII. Absolute commands get a zero offset, so one
    // formula serves both: "l5 0" at (10, 10) goes to (15, 10).
    const bool relative = command >= 'a';
    const double ox = relative ? current_.x : 0;
    const double oy = relative ? current_.y : 0;
    const char upper = static_cast<char>(command & ~0x20);
    Point cubicControl = current_;
    Point quadControl = current_;
    switch (upper) {
      case 'M':
        // Also sets the subpath start, to which close() returns.
        current_ = start_ = {ox + v[0], oy + v[1]};
        commands_.push_back(model::moveTo(current_.x, current_.y));
        break;
      case 'L':
        lineTo({ox + v[0], oy + v[1]});
        break;
      case 'H':
        lineTo({ox + v[0], current_.y});
        break;
      case 'V':
        lineTo({current_.x, oy + v[0]});
        break;
      case 'C':
        cubicControl = {ox + v[2], oy + v[3]};
        cubicTo({ox + v[0], oy + v[1]}, cubicControl, {ox + v[4], oy + v[5]});
        break;
      case 'S': {
        // The mirrored control point applies only straight after C or S; otherwise the curve
        // starts from the current point. At (10, 0) with the last control at (8, 3) it is (12,
        // -3).
        const Point first = previous_ == Previous::Cubic ? reflect(lastCubicControl_) : current_;
        cubicControl = {ox + v[0], oy + v[1]};
        cubicTo(first, cubicControl, {ox + v[2], oy + v[3]});
        break;
      }
      case 'Q':
        quadControl = {ox + v[0], oy + v[1]};
        quadTo(quadControl, {ox + v[2], oy + v[3]});
        break;
      case 'T':
        // The derived control is stored below like an explicit one, so a run of T commands keeps
        // reflecting from one to the next.
        quadControl = previous_ == Previous::Quad ? reflect(lastQuadControl_) : current_;
        quadTo(quadControl, {ox + v[0], oy + v[1]});
        break;
      case 'A': {
        const Point end{ox + v[5], oy + v[6]};
        for (const model::PathCommand& piece : arcToCubics(current_.x, current_.y, v[0], v[1], v[2],
                                                           v[3] != 0, v[4] != 0, end.x, end.y))
          commands_.push_back(piece);
        // Set to the given end even when the arc produced no commands.
        current_ = end;
        break;
      }
      default:
        break;
    }
    // Any command outside the two curve families breaks the chain, so a later S or T has nothing
    // to mirror.
    previous_ = upper == 'C' || upper == 'S'   ? Previous::Cubic
                : upper == 'Q' || upper == 'T' ? Previous::Quad
                                               : Previous::Other;
    lastCubicControl_ = cubicControl;
    lastQuadControl_ = quadControl;
  }

  // The current point goes back to the subpath start, from which a following relative command is
  // measured: "M1 1 l4 0 z l0 2" ends at (1, 3).
  void close() {
    commands_.push_back(model::closePath());
    current_ = start_;
    previous_ = Previous::Other;
  }

 private:
  enum class Previous { Other, Cubic, Quad };

  Point reflect(Point control) const {
    return {2 * current_.x - control.x, 2 * current_.y - control.y};
  }
  void lineTo(Point end) {
    commands_.push_back(model::lineTo(end.x, end.y));
    current_ = end;
  }
  void cubicTo(Point c1, Point c2, Point end) {
    commands_.push_back(model::cubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y));
    current_ = end;
  }
  void quadTo(Point control, Point end) {
    commands_.push_back(model::quadTo(control.x, control.y, end.x, end.y));
    current_ = end;
  }

  std::size_t maxCommands_;
  PathCommands commands_;
  Point current_;
  Point start_;
  Point lastCubicControl_;
  Point lastQuadControl_;
  Previous previous_ = Previous::Other;
};

}  // namespace

// With the largest possible limit the flag carries no information, so it is dropped.
PathCommands parsePathData(std::string_view data) {
  bool truncated = false;
  return parsePathData(data, std::numeric_limits<std::size_t>::max(), truncated);
}

// The command letter outlives its group, so further numbers repeat it: "L1 2 3 4" draws two lines.
PathCommands parsePathData(std::string_view data, std::size_t maxCommands, bool& truncated) {
  truncated = false;
  PathTokens tokens(data);
  PathBuilder path(maxCommands);
  char command = 0;
  while (true) {
    const PathTokens::Next next = tokens.peek();
    if (next == PathTokens::Next::End) break;
    // Tested after the end check, so a path that just fills the limit is not marked as truncated;
    // only one with another token waiting is.
    if (path.full()) {
      truncated = true;
      break;
    }
    if (next == PathTokens::Next::Command) {
      command = tokens.command();
      if ((command | 0x20) == 'z') {
        path.close();
        continue;
      }
    } else if (command == 0 || (command | 0x20) == 'z') {
      // A number before any command, or straight after Z, is an error.
      break;
    }
    // Seven is the longest group, that of an arc. Entries are set only as far as arguments were
    // read, hence the completeness test before apply().
    double values[7];
    const int count = argumentCount(command);
    bool complete = true;
    for (int i = 0; i < count && complete; ++i) {
      const bool isFlag = (command | 0x20) == 'a' && (i == 3 || i == 4);
      const std::optional<double> value = isFlag ? tokens.flag() : tokens.number();
      if (value) values[i] = *value;
      complete = value.has_value();
    }
    // An incomplete group is dropped whole: "M0 0 L1 2 3" keeps the line to (1, 2) and ignores the
    // 3.
    if (!complete) break;
    path.apply(command, values);
    // Further groups after a moveto are linetos of the same relativity.
    if (command == 'M') command = 'L';
    if (command == 'm') command = 'l';
  }
  return path.take();
}

}  // namespace brisle::import
