/*
 * Turns the outline text of glyphs into path commands and keeps the result per font and glyph,
 * along with the units per em of each font. A first request fetches the text from the fonts and
 * parses it; later ones are answered from the map. A glyph with an empty outline is remembered as
 * having nothing to draw, whereas a failed fetch is tried again next time.
 */
#include <cctype>
#include <exception>

#include "brisle/render/paint_caches.h"

namespace brisle::render {

namespace {

// Reads a plain decimal ("-12", "3.5", ".25") and moves past it; the outline
// text never holds exponents. False when no digits are there.
bool readNumber(std::string_view text, std::size_t& at, double& value) {
  while (at < text.size() && (text[at] == ',' || text[at] == ' '))
    ++at;
  std::size_t start = at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  double whole = 0;
  bool digits = false;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    whole = whole * 10 + (text[at++] - '0');
    digits = true;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    double scale = 0.1;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
      // Each digit counts a tenth of the one before: "3.25" is 3 + 2 * 0.1 + 5 * 0.01.
      whole += (text[at++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) {
    at = start;
    return false;
  }
  // The sign waits until here because in "-0.5" the whole part is 0 and could not carry it.
  value = negative ? -whole : whole;
  return true;
}

}  // namespace

// Every command needs its own letter, so "M0 0L10 0Z" gives a move, a line and a close. An unknown
// letter, or a number where a letter is due, ends the parse and returns the commands read so far.
model::PathCommands parseGlyphOutline(std::string_view outline) {
  model::PathCommands commands;
  std::size_t at = 0;
  while (at < outline.size()) {
    char letter = outline[at++];
    if (letter == ' ' || letter == ',') continue;
    model::PathOp op;
    switch (letter) {
      case 'M':
        op = model::PathOp::MoveTo;
        break;
      case 'L':
        op = model::PathOp::LineTo;
        break;
      case 'Q':
        op = model::PathOp::QuadTo;
        break;
      case 'C':
        op = model::PathOp::CubicTo;
        break;
      case 'Z':
        commands.push_back(model::closePath());
        continue;
      default:
        return commands;
    }
    model::PathCommand command;
    command.op = op;
    for (int point = 0; point < model::pathOperandCount(op); ++point) {
      // A command that lacks a number is dropped whole, so no path holds a half-filled point.
      if (!readNumber(outline, at, command.points[point].x) ||
          !readNumber(outline, at, command.points[point].y))
        return commands;
    }
    commands.push_back(command);
  }
  return commands;
}

int GlyphCache::unitsPerEm(std::string_view fontId) {
  auto found = unitsPerEm_.find(fontId);
  if (found != unitsPerEm_.end()) return found->second;
  int units = 1000;
  try {
    units = fonts_.record(fontId).info.unitsPerEm;
  } catch (const std::exception&) {
    // A face the registry does not list is measured at the common 1000.
  }
  // glyphMatrix divides by this value, so it must stay above zero.
  if (units <= 0) units = 1000;
  unitsPerEm_.emplace(std::string(fontId), units);
  return units;
}

const model::PathCommands* GlyphCache::path(std::string_view fontId, std::uint32_t glyphId) {
  std::string key(fontId);
  // The separator keeps keys apart: without it, font "A1" with glyph 2 and font "A" with glyph 12
  // would both be "A12".
  key += '\0';
  key += std::to_string(glyphId);
  auto found = paths_.find(key);
  // An entry without a value is a glyph known to be blank, which is not the same as one not looked
  // up yet.
  if (found != paths_.end()) return found->second ? &*found->second : nullptr;
  std::string outline;
  try {
    outline = fonts_.glyphPath(fontId, glyphId);
  } catch (const std::exception&) {
    return nullptr;  // not remembered: the face may be registered later
  }
  std::optional<model::PathCommands> commands;
  if (!outline.empty()) commands = parseGlyphOutline(outline);
  auto& stored = paths_.emplace(std::move(key), std::move(commands)).first->second;
  return stored ? &*stored : nullptr;
}

}  // namespace brisle::render
