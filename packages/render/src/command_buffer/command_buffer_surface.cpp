/*
 * Records drawing calls as one flat list of numbers for a replayer, and paints nothing itself. A
 * drawing method writes an operation code and then its operands, with a count ahead of each list
 * of varying length, so a reader has to consume them in exactly the order written. Glyph outlines
 * enter the stream once, before their first use, and are then named by number. Picture files wait
 * in a separate store, and the stream carries only their numbers. A stack of matrix and alpha is
 * kept beside the stream and follows the same saves, restores and groups.
 */
#include "brisle/render/command_buffer_surface.h"

#include <array>

namespace brisle::render {

namespace {

// The most significant byte comes first: 0x01 0x2c reads as 300. The caller must have checked that
// the bytes are there, and length may be at most 4.
std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int length) {
  std::uint32_t value = 0;
  for (int i = 0; i < length; ++i)
    value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::pair<int, int> pngSize(std::span<const std::uint8_t> bytes) {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (bytes.size() < 24 || bigEndian(bytes, 12, 4) != 0x49484452u) return {0, 0};
  std::uint32_t width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
  // Sizes are returned as int, so anything above its largest value is refused instead of turning
  // negative.
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return {0, 0};
  return {static_cast<int>(width), static_cast<int>(height)};
}

// Walks the JPEG markers to the first start-of-frame.
std::pair<int, int> jpegSize(std::span<const std::uint8_t> bytes) {
  // Skips the two-byte start marker that pictureSize has already checked.
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xff) return {0, 0};
    std::uint8_t marker = bytes[at + 1];
    // A marker may be preceded by any number of 0xff fill bytes; stepping one byte keeps the last
    // of them as the marker's prefix.
    if (marker == 0xff) {
      ++at;
      continue;
    }
    // These markers stand alone, with no length after them, so reading one would misplace all that
    // follows.
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    std::uint32_t length = bigEndian(bytes, at + 2, 2);
    // The length counts its own two bytes, so a smaller value is malformed. A length of 16 moves
    // on by 18 with the marker included.
    if (length < 2) return {0, 0};
    // The three codes left out lie in the same range but do not begin a frame.
    bool startOfFrame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (startOfFrame) {
      // Marker, length, one precision byte, height and width take 2 + 2 + 1 + 2 + 2 = 9 bytes.
      if (at + 9 > bytes.size()) return {0, 0};
      int height = static_cast<int>(bigEndian(bytes, at + 5, 2));
      int width = static_cast<int>(bigEndian(bytes, at + 7, 2));
      if (width == 0 || height == 0) return {0, 0};
      return {width, height};
    }
    at += 2 + length;
  }
  return {0, 0};
}

}  // namespace

// The kind is decided from the leading bytes alone, not from a declared type. A size of {0, 0}
// means that none could be read.
std::pair<int, int> pictureSize(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {0x89, 'P',  'N',  'G',
                                                                '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= PNG_SIGNATURE.size() &&
      std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), bytes.begin()))
    return pngSize(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
    return jpegSize(bytes);
  return {0, 0};
}

std::pair<std::uint32_t, bool> CommandBufferGlyphs::number(std::string_view fontId,
                                                           std::uint32_t glyphId) {
  std::string key(fontId);
  // The separator keeps pairs apart that would otherwise run together, such as font "a1" with
  // glyph 2 and font "a" with glyph 12.
  key += '\0';
  key += std::to_string(glyphId);
  auto found = numbers_.find(key);
  if (found != numbers_.end()) return {found->second, false};
  // Numbers run from 0 without gaps in order of first use. The flag returned with a new one tells
  // the caller that the outline still has to be written.
  auto next = static_cast<std::uint32_t>(numbers_.size());
  numbers_.emplace(std::move(key), next);
  return {next, true};
}

// The bytes are copied, so the caller's buffer may go away afterwards. The number returned is the
// index in pictures_.
std::uint32_t CommandBufferPictures::file(std::span<const std::uint8_t> bytes,
                                          std::string_view mime) {
  BufferPicture picture;
  picture.bytes.assign(bytes.begin(), bytes.end());
  picture.mime = std::string(mime);
  pictures_.push_back(std::move(picture));
  return static_cast<std::uint32_t>(pictures_.size() - 1);
}

void CommandBufferPictures::release(std::uint32_t number) {
  // Swapping with an empty buffer hands the memory back, which clearing need not do. The entry
  // itself stays, because removing it would shift the numbers of later pictures.
  if (number < pictures_.size()) model::Bytes().swap(pictures_[number].bytes);
}

std::shared_ptr<const SurfacePicture> fileBufferPicture(CommandBufferPictures& pictures,
                                                        std::span<const std::uint8_t> bytes,
                                                        std::string_view mime) {
  // Measured before filing, so a picture of unreadable size takes up no number.
  auto [width, height] = pictureSize(bytes);
  if (width == 0 || height == 0) return nullptr;
  return std::make_shared<BufferPictureHandle>(pictures.file(bytes, mime), width, height);
}

// The state stack starts with one entry, which restore and endGroup never remove.
CommandBufferSurface::CommandBufferSurface(CommandBufferGlyphs& glyphs,
                                           CommandBufferPictures& pictures)
    : glyphs_(glyphs), pictures_(pictures), state_(1) {}

void CommandBufferSurface::matrix(const model::Matrix& m) {
  commands_.insert(commands_.end(), {m.a, m.b, m.c, m.d, m.e, m.f});
}

void CommandBufferSurface::color(const RgbaColor& c) {
  commands_.insert(commands_.end(), {c.r, c.g, c.b, c.a});
}

void CommandBufferSurface::path(const model::PathCommands& path) {
  // The count leads, then each command gives its code and its points. Two commands of one point
  // each take 1 + 2 × 3 = 7 numbers.
  number(static_cast<double>(path.size()));
  for (const model::PathCommand& command : path) {
    number(static_cast<double>(command.op));
    for (int point = 0; point < model::pathOperandCount(command.op); ++point) {
      number(command.points[static_cast<std::size_t>(point)].x);
      number(command.points[static_cast<std::size_t>(point)].y);
    }
  }
}

void CommandBufferSurface::save() {
  state_.push_back(state_.back());
  op(BufferOp::Save);
}

void CommandBufferSurface::restore() {
  // An unbalanced restore is ignored, as a 2D context ignores it.
  if (state_.size() <= 1) return;
  state_.pop_back();
  op(BufferOp::Restore);
}

void CommandBufferSurface::transform(const model::Matrix& m) {
  // The product is kept for this side only; the stream gets the single step m.
  state_.back().matrix = model::multiply(state_.back().matrix, m);
  op(BufferOp::Transform);
  matrix(m);
}

void CommandBufferSurface::setTransform(const model::Matrix& m) {
  state_.back().matrix = m;
  op(BufferOp::SetTransform);
  matrix(m);
}

void CommandBufferSurface::multiplyAlpha(double alpha) {
  state_.back().alpha *= alpha;
  op(BufferOp::MultiplyAlpha);
  number(alpha);
}

void CommandBufferSurface::clip(const model::PathCommands& commands, FillRule rule) {
  op(BufferOp::Clip);
  number(static_cast<double>(rule));
  path(commands);
}

void CommandBufferSurface::fill(const model::PathCommands& commands, FillRule rule,
                                const SurfacePaint& paint) {
  op(BufferOp::Fill);
  number(static_cast<double>(rule));
  number(static_cast<double>(paint.type));
  // The geometry takes four numbers for a solid or linear paint and three for a radial one, so the
  // type has to be written ahead of it.
  switch (paint.type) {
    case PaintType::Solid:
      color(paint.color);
      break;
    case PaintType::Linear:
      commands_.insert(commands_.end(), {paint.x0, paint.y0, paint.x1, paint.y1});
      break;
    case PaintType::Radial:
      commands_.insert(commands_.end(), {paint.cx, paint.cy, paint.r});
      break;
  }
  if (paint.type != PaintType::Solid) {
    number(static_cast<double>(paint.stops.size()));
    // Each stop takes five numbers, so a linear paint with two stops puts 4 + 1 + 10 = 15 between
    // its type and the path.
    for (const SurfaceStop& stop : paint.stops) {
      number(stop.offset);
      color(stop.color);
    }
  }
  path(commands);
}

void CommandBufferSurface::stroke(const model::PathCommands& commands, const SurfaceStroke& style) {
  op(BufferOp::Stroke);
  color(style.color);
  number(style.width);
  number(static_cast<double>(style.join));
  number(static_cast<double>(style.cap));
  // A count of 0 stands for a solid line.
  number(static_cast<double>(style.dash.size()));
  commands_.insert(commands_.end(), style.dash.begin(), style.dash.end());
  path(commands);
}

void CommandBufferSurface::drawGlyphs(const SurfaceGlyphRun& run) {
  // Numbers are gathered in a first pass because a definition is an operation of its own and must
  // not land among the operands of the Glyphs operation. The second pass then writes seven numbers
  // per glyph.
  std::vector<std::uint32_t> numbers;
  numbers.reserve(run.glyphs.size());
  for (const SurfaceGlyph& glyph : run.glyphs) {
    auto [glyphNumber, isNew] = glyphs_.number(run.fontId, glyph.glyphId);
    if (isNew) {
      op(BufferOp::DefineGlyph);
      number(glyphNumber);
      path(*glyph.outline);
    }
    numbers.push_back(glyphNumber);
  }
  op(BufferOp::Glyphs);
  color(run.color);
  number(run.boldStrokeWidth);
  number(static_cast<double>(run.glyphs.size()));
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    number(numbers[i]);
    matrix(run.glyphs[i].matrix);
  }
}

void CommandBufferSurface::drawPicture(const SurfacePicture& picture, const model::Rect& rect) {
  const auto* handle = dynamic_cast<const BufferPictureHandle*>(&picture);
  if (!handle) return;  // decoded by another surface: nothing this replayer knows
  op(BufferOp::Picture);
  number(handle->number());
  commands_.insert(commands_.end(), {rect.x, rect.y, rect.width, rect.height});
}

std::shared_ptr<const SurfacePicture> CommandBufferSurface::decodePicture(
    std::span<const std::uint8_t> bytes, std::string_view mime) {
  return fileBufferPicture(pictures_, bytes, mime);
}

void CommandBufferSurface::beginGroup() {
  State inner = state_.back();
  // Alpha starts again at 1 inside the group, while the matrix carries on from outside.
  inner.alpha = 1;
  state_.push_back(inner);
  op(BufferOp::BeginGroup);
}

void CommandBufferSurface::endGroup(double opacity) {
  // Saves and groups share one stack, so they must be closed in the reverse of the order they were
  // opened.
  if (state_.size() <= 1) return;
  state_.pop_back();
  op(BufferOp::EndGroup);
  number(opacity);
}

}  // namespace brisle::render
