#pragma once

// The parts that make a PDF a PDF/X-4 file beside its pages: the output
// intent with the embedded output profile, XMP metadata identifying the
// standard and repeating the document information, and the information
// dictionary's Trapped and GTS_PDFXVersion keys. Page boxes (trim and bleed)
// and embedded fonts are what every export writes anyway; RGB content under
// a CMYK intent is tagged by the renderer (DefaultRGB).

#include <string>

#include "brisle/export/pdf_export_options.h"
#include "brisle/export/pdf_writer.h"

namespace brisle::exporter {

inline constexpr const char* PDFX_VERSION = "PDF/X-4";
inline constexpr const char* PDFX_FILE_VERSION = "1.6";

// What the metadata repeats of the information dictionary; dates in PDF
// form ("D:YYYYMMDDHHmmSSZ").
struct DocumentFacts {
  std::string title;
  std::string author;
  std::string creationDate;
  std::string modDate;
  std::string documentId;  // the publication's id: a stable XMP document id
};

void addPrintReadyParts(PdfWriter& writer, const PdfOutputIntent& intent,
                        const DocumentFacts& facts, PdfDict& catalog, PdfDict& info);

// "D:YYYYMMDDHHmmSSZ" → "YYYY-MM-DDTHH:mm:SSZ".
std::string xmpDate(const std::string& pdfDate);

}  // namespace brisle::exporter
