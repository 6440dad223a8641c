// Decoding pictures for the Cairo surface: PNG through Cairo's own reader,
// JPEG through libjpeg into an opaque Cairo image. CMYK JPEGs are shown with
// the same naive conversion as CMYK colours.

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "brisle/render/cairo_surface.h"

namespace brisle::render {

namespace {

// Cairo's image surfaces cannot be larger in either direction.
constexpr int CAIRO_MAX_IMAGE_SIDE = 32767;

struct PngReader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes) {
  PngReader reader{bytes};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPngBytes, &reader);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  return image;
}

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

void jpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1);
}

void jpegIgnoreMessage(j_common_ptr) {}

// Writes one decoded row into Cairo's native-endian 0xXXRRGGBB pixels.
void storeRow(const JSAMPLE* row, int components, bool invertedCmyk, std::uint32_t* out,
              int width) {
  for (int x = 0; x < width; ++x) {
    const JSAMPLE* p = row + x * components;
    std::uint32_t r, g, b;
    if (components == 1) {
      r = g = b = p[0];
    } else if (components == 3) {
      r = p[0], g = p[1], b = p[2];
    } else {
      // Adobe writes CMYK inverted (255 = no ink); plain files the other
      // way round. r = (1 − c)(1 − k) in either case.
      std::uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
      if (!invertedCmyk) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    }
    out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
  }
}

cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegErrorExit;
  errors.base.output_message = jpegIgnoreMessage;
  // Everything that must be released after an error is reachable from
  // objects created before setjmp and not changed afterwards except through
  // this pointer-sized slot.
  cairo_surface_t* volatile image = nullptr;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    if (image) cairo_surface_destroy(image);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  bool invertedCmyk = cmyk && info.saw_Adobe_marker;
  if (cmyk)
    info.out_color_space = JCS_CMYK;
  else if (info.num_components == 1)
    info.out_color_space = JCS_GRAYSCALE;
  else
    info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  int width = static_cast<int>(info.output_width);
  int height = static_cast<int>(info.output_height);
  int components = info.output_components;
  if (width <= 0 || height <= 0 || width > CAIRO_MAX_IMAGE_SIDE || height > CAIRO_MAX_IMAGE_SIDE ||
      (components != 1 && components != 3 && components != 4)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&info);
    cairo_surface_destroy(image);
    return nullptr;
  }
  unsigned char* pixels = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(width * components), 1);
  while (info.output_scanline < info.output_height) {
    int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, row, 1);
    storeRow(row[0], components, invertedCmyk,
             reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride),
             width);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

CairoPicture::~CairoPicture() {
  cairo_surface_destroy(image_);
}

int CairoPicture::width() const {
  return cairo_image_surface_get_width(image_);
}
int CairoPicture::height() const {
  return cairo_image_surface_get_height(image_);
}

std::shared_ptr<const CairoPicture> decodeCairoPicture(std::span<const std::uint8_t> bytes,
                                                       std::string_view mime) {
  if (bytes.empty()) return nullptr;
  cairo_surface_t* image = nullptr;
  if (mime == "image/png")
    image = decodePng(bytes);
  else if (mime == "image/jpeg")
    image = decodeJpeg(bytes);
  if (!image) return nullptr;
  return std::make_shared<const CairoPicture>(image);
}

}  // namespace brisle::render
