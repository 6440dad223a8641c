#pragma once

// The resources of one content stream (a page, a page form, a transparency
// group or a soft mask). The objects themselves are shared by the whole
// document and their names come from document-wide counters, so a name
// means the same object on every page; this class only records which names
// a stream uses, to write its `Resources` dictionary.

#include <string>

#include "brisle/export/pdf_value.h"

namespace brisle::exporter {

class PdfResources {
 public:
  // Registering a name again replaces its object.
  void font(const std::string& name, PdfRef ref) { fonts_.set(name, ref); }
  void extGState(const std::string& name, PdfRef ref) { extGStates_.set(name, ref); }
  void xObject(const std::string& name, PdfRef ref) { xObjects_.set(name, ref); }
  void shading(const std::string& name, PdfRef ref) { shadings_.set(name, ref); }
  void colorSpace(const std::string& name, PdfRef ref) { colorSpaces_.set(name, ref); }

  bool empty() const;
  // `Font`, `ExtGState`, `XObject`, `Shading` and `ColorSpace`, in this
  // order, each only when it names something.
  PdfDict toDict() const;

 private:
  PdfDict fonts_;
  PdfDict extGStates_;
  PdfDict xObjects_;
  PdfDict shadings_;
  PdfDict colorSpaces_;
};

}  // namespace brisle::exporter
