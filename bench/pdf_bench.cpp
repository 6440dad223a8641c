// PDF export kernels: decoding a large PNG, writing a page's worth of
// content-stream numbers, and assembling a file with many objects.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "brisle/export/content_stream.h"
#include "brisle/export/pdf_writer.h"
#include "brisle/export/png_decode.h"

namespace {

using namespace brisle::exporter;

// Writes the value most significant byte first, the order PNG uses for its integers: 512 becomes
// 0, 0, 2, 0. The shift is signed so that the loop can end when it reaches -8.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(value >> shift));
}

// The length field counts the data alone, not the type or the CRC. Exactly four characters are
// read from the type, so a shorter name would be read past its end.
void putChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putU32(out, 0);  // the decoder does not check CRCs
}

// A photo-sized RGBA picture with Paeth-filtered rows of smooth gradients.
std::vector<std::uint8_t> largePng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t(height) * (1 + 4 * width));
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each row starts with its filter type, 4 for Paeth, which is the extra byte per row in the
    // reserve above. The bytes that follow are residuals: the decoder adds a prediction from the
    // left, upper and upper-left neighbours to each, so every row exercises the unfiltering.
    rows.push_back(4);
    for (std::uint32_t x = 0; x < width; ++x) {
      rows.insert(rows.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 200});
    }
  }
  std::vector<std::uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<std::uint8_t> header;
  putU32(header, width);
  putU32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", deflateBytes(rows));
  putChunk(png, "IEND", {});
  return png;
}

void BM_DecodePngRgba(benchmark::State& state) {
  const auto side = static_cast<std::uint32_t>(state.range(0));
  const auto png = largePng(side, side);
  for (auto _ : state)
    benchmark::DoNotOptimize(decodePng(png));
  // Throughput counts decoded pixels at four bytes each, not the compressed input: 512 by 512
  // gives 1,048,576 bytes per iteration.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_DecodePngRgba)->Arg(512)->Arg(2048);

void BM_ContentStreamPaths(benchmark::State& state) {
  brisle::model::PathCommands path;
  for (int i = 0; i < 1000; ++i) {
    path.push_back(brisle::model::cubicTo(i * 0.37, i * 1.1, i + 0.5, i - 0.25, i * 2.0, i / 3.0));
  }
  for (auto _ : state) {
    // A new stream for each iteration, as a reused one would gather the paths of earlier
    // iterations. The path holds 1,000 curves of six coordinates, so 6,000 numbers are written
    // each time.
    ContentStream out;
    out.path(path);
    benchmark::DoNotOptimize(out.toString());
  }
}
BENCHMARK(BM_ContentStreamPaths);

void BM_FinishManyObjects(benchmark::State& state) {
  PdfWriter writer;
  for (int i = 0; i < 10000; ++i) {
    writer.add(PdfDict{{"Type", name("Annot")},
                       {"Rect", PdfArray{i * 0.5, i * 0.25, i + 10.125, i + 20.0625}},
                       {"A", PdfDict{{"S", name("URI")}, {"URI", str("https://example.org/")}}}});
  }
  const PdfRef root = writer.add(PdfDict{{"Type", name("Catalog")}});
  // The objects are added once, before the timing, and the same writer is finished in every
  // iteration, so finish() has to leave it fit to be finished again.
  for (auto _ : state)
    benchmark::DoNotOptimize(writer.finish({root, std::nullopt}));
}
BENCHMARK(BM_FinishManyObjects);

}  // namespace
