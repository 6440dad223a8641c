// Content-stream operator lines.

#include <gtest/gtest.h>

#include "brisle/export/content_stream.h"
#include "brisle/model/color.h"

namespace brisle::exporter {
namespace {

using model::Matrix;

// The identity matrix writes nothing, so three calls give two lines. Scale members round to six
// decimals (0.1234567 gives .123457), offsets to four (1.234567 gives 1.2346).
TEST(ContentStream, MatrixMembersUseSixAndFourDigits) {
  ContentStream out;
  out.cm(Matrix{}).cm(Matrix{1, 0, 0, -1, 0, 792}).cm(Matrix{0.1234567, 0, 0, 1, 1.234567, 2});
  EXPECT_EQ(out.toString(), "1 0 0 -1 0 792 cm\n.123457 0 0 1 1.2346 2 cm\n");
}

TEST(ContentStream, PathsWriteOneCommandPerLineAndQuadraticsAsCubics) {
  ContentStream out;
  // Each cubic control point lies two thirds of the way from an end point to the quadratic's
  // control point. From (0, 0) by (3, 3) to (6, 0) that gives (2, 2) and (4, 2).
  out.path({model::moveTo(0, 0), model::quadTo(3, 3, 6, 0), model::lineTo(6, 6),
            model::cubicTo(1, 2, 3, 4, 5, 6.00001), model::closePath(), model::quadTo(0, 3, 3, 3)});
  EXPECT_EQ(out.toString(),
            "0 0 m\n"
            "2 2 4 2 6 0 c\n"
            "6 6 l\n"
            "1 2 3 4 5 6 c\n"
            "h\n"
            // after h the current point is the subpath's start (0, 0)
            "0 2 1 3 3 3 c\n");
}

TEST(ContentStream, RectanglesColoursAndChaining) {
  ContentStream out;
  out.save()
      .rect(1.5, 2, 100, 50.25)
      .fillColor(DeviceColor::rgb(1, 0.5, 0.33333))
      .strokeColor(DeviceColor::cmyk(0, 0.1, 0.2, 1))
      .fillColor(model::cmyk(0.5, 0, 0, 0))
      .strokeColor(model::rgb(0, 0, 1, 0.5))
      .op("f")
      .restore();
  // The alpha of 0.5 on the last stroke colour leaves no trace, since RG takes three numbers.
  EXPECT_EQ(out.toString(),
            "q\n1.5 2 100 50.25 re\n1 .5 .3333 rg\n0 .1 .2 1 K\n.5 0 0 0 k\n0 0 1 RG\nf\nQ\n");
  // One part per chained call.
  EXPECT_EQ(out.parts().size(), 8u);
}

TEST(ContentStream, EmptyStreamIsOneLineEnd) {
  EXPECT_EQ(ContentStream().toString(), "\n");
}

}  // namespace
}  // namespace brisle::exporter
