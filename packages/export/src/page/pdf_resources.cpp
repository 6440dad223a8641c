/*
 * Gathers the named resources of one page or form by kind and turns them into its resource
 * dictionary.
 */
#include "brisle/export/pdf_resources.h"

namespace brisle::exporter {

bool PdfResources::empty() const {
  return fonts_.entries().empty() && extGStates_.entries().empty() && xObjects_.entries().empty() &&
         shadings_.entries().empty() && colorSpaces_.entries().empty();
}

PdfDict PdfResources::toDict() const {
  PdfDict dict;
  const std::pair<const char*, const PdfDict*> kinds[] = {{"Font", &fonts_},
                                                          {"ExtGState", &extGStates_},
                                                          {"XObject", &xObjects_},
                                                          {"Shading", &shadings_},
                                                          {"ColorSpace", &colorSpaces_}};
  // Kinds without names are left out, so unused resources give an empty dictionary; the fixed
  // table order keeps the key order the same from run to run.
  for (const auto& [key, names] : kinds) {
    if (!names->entries().empty()) dict.set(key, *names);
  }
  return dict;
}

}  // namespace brisle::exporter
