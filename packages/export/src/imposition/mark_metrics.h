#pragma once

// The measurements printer marks share with the crop marks of single pages.

namespace brisle::exporter::sheet_marks {

inline constexpr double OFFSET = 3;   // gap between the bleed edge and a mark
inline constexpr double LENGTH = 18;  // length of a crop, fold or cut mark
inline constexpr double MEDIA = 6;    // paper left beyond the marks

}  // namespace brisle::exporter::sheet_marks
