// The native platform's raster facilities: libwebp, libjpeg-turbo and
// libpng. Like a browser, the decoder goes by the bytes' own signature
// rather than the MIME type it is given. Pictures above the pixel limit of
// the built-in decoders are refused before decoding.

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "brisle/import/images/decoded_image.h"
#include "images/platform_picture_decoder.h"

namespace brisle::import {
namespace {

using ByteSpan = std::span<const std::uint8_t>;

bool withinLimit(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= MAX_PICTURE_PIXELS;
}

std::optional<DecodedImage> decodeWebp(ByteSpan bytes) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return std::nullopt;
  if (!withinLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
    return std::nullopt;
  DecodedImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.data.resize(static_cast<std::size_t>(width) * height * 4);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.data.data(), image.data.size(),
                          width * 4))
    return std::nullopt;
  return image;
}

// libjpeg reports fatal errors through a callback that must not return; it
// jumps back to the decoding function, which holds only plain data between
// the setjmp and the jump.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

void jpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1);
}
void jpegQuiet(j_common_ptr, int) {}
void jpegNoMessage(j_common_ptr) {}

// Decodes into `image`, whose buffer is sized once the header is known.
bool decodeJpegInto(ByteSpan bytes, DecodedImage* image, std::vector<std::uint8_t>* row) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpegFail;
  errors.base.emit_message = jpegQuiet;
  errors.base.output_message = jpegNoMessage;
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = 1024L * 1024 * 1024;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !withinLimit(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  image->width = info.output_width;
  image->height = info.output_height;
  image->data.resize(static_cast<std::size_t>(image->width) * image->height * 4);
  row->resize(static_cast<std::size_t>(image->width) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW target = row->data();
    const JDIMENSION y = info.output_scanline;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    std::uint8_t* out = image->data.data() + static_cast<std::size_t>(y) * image->width * 4;
    for (std::size_t x = 0; x < image->width; ++x) {
      const std::uint8_t* in = row->data() + x * 4;
      if (cmyk) {
        // Adobe writes CMYK JPEGs inverted: the values are 255 minus the ink.
        const unsigned k = in[3];
        out[x * 4] = static_cast<std::uint8_t>((in[0] * k + 127) / 255);
        out[x * 4 + 1] = static_cast<std::uint8_t>((in[1] * k + 127) / 255);
        out[x * 4 + 2] = static_cast<std::uint8_t>((in[2] * k + 127) / 255);
        out[x * 4 + 3] = 255;
      } else {
        std::memcpy(out + x * 4, in, 4);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<DecodedImage> decodeJpeg(ByteSpan bytes) {
  DecodedImage image;
  std::vector<std::uint8_t> row;
  if (!decodeJpegInto(bytes, &image, &row)) return std::nullopt;
  return image;
}

std::optional<DecodedImage> decodePng(ByteSpan bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (!withinLimit(png.width, png.height)) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  DecodedImage image;
  image.width = png.width;
  image.height = png.height;
  image.data.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.data.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

class NativePictureDecoder final : public PictureDecoder {
 public:
  std::optional<DecodedImage> decode(ByteSpan bytes, std::string_view) override {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
      return decodeWebp(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
      return decodeJpeg(bytes);
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return decodePng(bytes);
    return std::nullopt;
  }
};

}  // namespace

PictureDecoder* platformPictureDecoder() {
  static NativePictureDecoder decoder;
  return &decoder;
}

}  // namespace brisle::import
