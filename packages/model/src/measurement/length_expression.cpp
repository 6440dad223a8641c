/*
 * Evaluates what is typed into a measurement field, such as a sum of lengths or a relative change
 * like "+=2". The text is normalised, a leading relative operator is taken off, and the rest is
 * parsed as an expression. During parsing, lengths in points and bare numbers are kept apart; bare
 * numbers are given the field's unit only at the end. Failure at any stage yields an empty
 * optional, and no exception is used to report it.
 */
#include <cmath>

#include "brisle/model/measurement.h"
#include "measurement/length_lexing.h"

namespace brisle::model {

namespace {

// A partial result: a length in points plus a bare number that takes the
// field's unit at the end. `isLength` says whether any unit was involved,
// which decides what may be multiplied or divided.
struct Quantity {
  double length = 0;
  double bare = 0;
  bool isLength = false;
};

Quantity scaled(const Quantity& q, double factor) {
  return {q.length * factor, q.bare * factor, q.isLength};
}

// A bare part depends on the field's unit, which the parser does not know, so only pure lengths
// have a ratio it can compute.
bool isPureLength(const Quantity& q) {
  return q.isLength && q.bare == 0;
}

enum class Relative { None, Add, Subtract, Multiply, Divide };

// Lower case, trimmed, with the typographic operators and the decimal comma
// people type replaced by their ASCII forms.
std::string normalise(std::string_view input) {
  std::string text = measurement::asciiLower(measurement::trimSpace(input));
  std::string out;
  out.reserve(text.size());
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view rest = std::string_view(text).substr(i);
    // A comma counts as a decimal point only between two digits: "1,5" becomes "1.5", and likewise
    // "1,000" becomes "1.000".
    if (text[i] == ',' && i > 0 && isDigit(text[i - 1]) && i + 1 < text.size() &&
        isDigit(text[i + 1])) {
      out += '.';
    } else if (rest.starts_with("\u2212") || rest.starts_with("\u2013")) {
      out += '-';
      // These characters take three bytes in UTF-8. The loop's own increment skips one, so two
      // more are skipped here; the two-byte signs below need one.
      i += 2;
    } else if (rest.starts_with("\u00d7")) {
      out += '*';
      i += 1;
    } else if (rest.starts_with("\u00f7")) {
      out += '/';
      i += 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

Relative takeRelative(std::string_view& text) {
  // Order matters: the two-character forms must come before "*" and "/", or "*=2" would leave "=2"
  // behind. A lone "+" or "-" is absent because it is read as a sign, so "-5" is an absolute
  // value.
  static constexpr struct {
    std::string_view prefix;
    Relative op;
  } PREFIXES[] = {{"+=", Relative::Add},    {"-=", Relative::Subtract}, {"*=", Relative::Multiply},
                  {"/=", Relative::Divide}, {"*", Relative::Multiply},  {"/", Relative::Divide}};
  for (const auto& entry : PREFIXES) {
    if (text.starts_with(entry.prefix)) {
      text.remove_prefix(entry.prefix.size());
      return entry.op;
    }
  }
  return Relative::None;
}

// Recursive descent over
//   expression = term { ("+" | "-") term }
//   term       = factor { ("*" | "/") factor }
//   factor     = "(" expression ")" | ("-" | "+") factor | number [unit]
class ExpressionParser {
 public:
  explicit ExpressionParser(std::string_view text) : text_(text) {}

  // Succeeds only if the whole text is used up, so trailing characters make the input invalid.
  std::optional<Quantity> parseAll() {
    std::optional<Quantity> result = expression();
    skipSpaces();
    if (!result || pos_ != text_.size()) return std::nullopt;
    return result;
  }

 private:
  // Parentheses nest at most this deep, so pasted garbage cannot exhaust
  // the stack.
  static constexpr int MAX_DEPTH = 100;

  std::optional<Quantity> expression() {
    std::optional<Quantity> left = term();
    while (left) {
      char op = peek();
      if (op != '+' && op != '-') break;
      ++pos_;
      std::optional<Quantity> right = term();
      if (!right) return std::nullopt;
      double sign = op == '+' ? 1 : -1;
      // The two parts add up separately: "1p6 + 2" gives length 18 and bare 2. Looping rather than
      // recursing on the right groups from the left, so 10 - 4 - 3 is 3.
      left = Quantity{left->length + sign * right->length, left->bare + sign * right->bare,
                      left->isLength || right->isLength};
    }
    return left;
  }

  std::optional<Quantity> term() {
    std::optional<Quantity> left = factor();
    while (left) {
      char op = peek();
      if (op != '*' && op != '/') break;
      ++pos_;
      std::optional<Quantity> right = factor();
      if (!right) return std::nullopt;
      left = op == '*' ? product(*left, *right) : quotient(*left, *right);
    }
    return left;
  }

  static std::optional<Quantity> product(const Quantity& a, const Quantity& b) {
    // A length times a length would be an area. Otherwise the factor that is not a length scales
    // both parts of the other: "(1p0 + 2) * 3" gives length 36 and bare 6.
    if (a.isLength && b.isLength) return std::nullopt;
    return a.isLength ? scaled(a, b.bare) : scaled(b, a.bare);
  }

  static std::optional<Quantity> quotient(const Quantity& a, const Quantity& b) {
    if (!b.isLength) {
      if (b.bare == 0) return std::nullopt;
      return scaled(a, 1 / b.bare);
    }
    // Dividing lengths gives a bare number: 3p0 / 1p0 is 36 / 12 = 3, which can then act as a
    // factor or take the field's unit.
    if (isPureLength(a) && isPureLength(b) && b.length != 0) {
      return Quantity{0, a.length / b.length, false};
    }
    return std::nullopt;
  }

  std::optional<Quantity> factor() {
    char next = peek();
    if (next == '(') {
      // The early returns leave depth_ raised, which does no harm because a failure ends the whole
      // parse.
      if (++depth_ > MAX_DEPTH) return std::nullopt;
      ++pos_;
      std::optional<Quantity> inner = expression();
      if (!inner || peek() != ')') return std::nullopt;
      ++pos_;
      --depth_;
      return inner;
    }
    if (next == '-' || next == '+') {
      // Signs recurse as well, so a long run of them counts against the same limit.
      if (++depth_ > MAX_DEPTH) return std::nullopt;
      ++pos_;
      std::optional<Quantity> operand = factor();
      --depth_;
      if (!operand) return std::nullopt;
      return next == '-' ? scaled(*operand, -1) : *operand;
    }
    return measure();
  }

  std::optional<Quantity> measure() {
    std::optional<double> number = measurement::scanDecimal(text_, pos_);
    if (!number) return std::nullopt;
    skipSpaces();
    std::string_view unit = unitWord();
    if (unit.empty()) return Quantity{0, *number, false};
    // unitWord() takes the whole run of letters, so "pt" does not come this way. "1p6" is 1 * 12 +
    // 6 = 18 points.
    if (unit == "p") {
      // Picas and points only when the points follow the "p" directly.
      std::size_t unitEnd = pos_;
      std::optional<double> points = measurement::scanDecimal(text_, pos_);
      if (points && pos_ > unitEnd) return Quantity{*number * 12 + *points, 0, true};
      return std::nullopt;
    }
    std::optional<double> perUnit = measurement::unitWordPoints(unit);
    if (!perUnit) return std::nullopt;
    return Quantity{*number * *perUnit, 0, true};
  }

  // A run of letters, a double quote or "″"; empty when none is next.
  std::string_view unitWord() {
    std::size_t start = pos_;
    if (text_.substr(pos_).starts_with("\"")) {
      pos_ += 1;
    } else if (text_.substr(pos_).starts_with("\u2033")) {
      pos_ += 3;
    } else {
      while (pos_ < text_.size() && text_[pos_] >= 'a' && text_[pos_] <= 'z')
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  // Moves the cursor past blanks before looking, so a caller's ++pos_ consumes exactly the
  // character returned. NUL stands for the end.
  char peek() {
    skipSpaces();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  void skipSpaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
      ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Turns overflow to infinity, or a NaN, into a failed evaluation.
std::optional<double> finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// Returns points; current must be in points too and matters only for relative input.
std::optional<double> evaluateLength(std::string_view input, double current,
                                     std::string_view unit) {
  std::string normalised = normalise(input);
  std::string_view text = normalised;
  if (text.empty()) return std::nullopt;
  Relative relative = takeRelative(text);
  std::optional<Quantity> result = ExpressionParser(text).parseAll();
  if (!result) return std::nullopt;
  // An unknown field unit counts as 1, so bare numbers are then taken as points.
  double points = result->length + result->bare * pointsPerUnit(unit).value_or(1);
  switch (relative) {
    case Relative::None:
      return finite(points);
    case Relative::Add:
      return finite(current + points);
    case Relative::Subtract:
      return finite(current - points);
    case Relative::Multiply:
      // A factor must be a bare number and is used without the field's unit: "*=2" on 30 points
      // gives 60.
      if (result->isLength) return std::nullopt;
      return finite(current * result->bare);
    case Relative::Divide:
      if (result->isLength || result->bare == 0) return std::nullopt;
      return finite(current / result->bare);
  }
  return std::nullopt;
}

std::optional<double> evaluateField(std::string_view text, std::optional<double> current,
                                    std::string_view unit) {
  // Relative input has nothing to act on without a current value. The operator is removed only
  // from a local copy, since evaluateLength() normalises the original text again.
  if (!current) {
    std::string normalised = normalise(text);
    std::string_view rest = normalised;
    if (takeRelative(rest) != Relative::None) return std::nullopt;
  }
  // The 0 can't affect the result, because only absolute input gets here without a current value.
  return evaluateLength(text, current.value_or(0), unit);
}

}  // namespace brisle::model
