#pragma once

// The intermediate publication model of a Publisher file: everything the
// import read, joined up, but still in Publisher's terms. The structure
// ("Contents"), the text stream and the drawing layer each describe part of
// an object; this model is where they meet: pages and masters hold their
// shapes in drawing order, text frames name their stories, pictures name
// their decoded images, and the colour scheme, fonts and page setup sit
// beside them.
//
// Building the model decides what is on which page and nothing about the
// publication; turning it into one (styles, swatches, items, stories) is
// the mapper's work, which can therefore be tested from hand-made models
// without any file bytes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/pub/document_properties.h"
#include "brisle/import/pub/page_setup.h"
#include "brisle/import/pub/pub_file.h"
#include "brisle/import/pub/pub_text.h"
#include "brisle/import/pub_drawing/escher_pictures.h"
#include "brisle/import/pub_drawing/escher_shapes.h"
#include "brisle/import/report.h"
#include "brisle/model/value.h"

namespace brisle::import {

// One colour of the colour scheme; `color.schemeSlot` is the palette slot
// and its RGB the fallback (black for an empty slot).
struct PubSchemeColor {
  std::string name;  // "Main", "Accent 1", ... or "Scheme colour {n}"
  PubColor color;
};

// A ruler guide: axis "x" is a vertical line at x = position, "y" a
// horizontal one; points.
struct PubGuide {
  std::string axis;
  double position = 0;
};

// The left-hand side of a two-page master.
struct PubMasterSide {
  std::vector<PubShape> shapes;
  std::vector<PubGuide> guides;
};

struct PubModelMaster {
  std::string id;  // the page chunk's sequence number
  std::string name;
  std::vector<PubShape> shapes;  // in drawing order
  std::optional<PubMasterSide> left;
  std::vector<PubGuide> guides;
};

struct PubModelPage {
  std::string id;  // the page chunk's sequence number
  std::optional<std::string> masterId;
  std::vector<PubShape> shapes;  // in drawing order
  std::vector<PubGuide> guides;
  bool suppressFolio = false;
};

struct PubModel {
  std::string publisherVersion;  // "2002+"
  PubDocumentProperties meta;
  PubPageSetup page;
  std::vector<PubSchemeColor> schemeColors;  // one per palette slot
  std::vector<std::string> fonts;
  std::vector<std::string> embeddedFonts;  // always empty: embedded fonts are reported
  std::vector<PubModelMaster> masters;
  std::vector<PubModelPage> pages;
  // By Publisher story id. A scheme text colour is {space: "scheme", slot,
  // fallback: {r, g, b}} with the palette slot and its RGB (0..1).
  std::map<std::uint32_t, PubStory> stories;
  model::Value paragraphStyles = model::Value::object();
  model::Value charStyles = model::Value::object();
  std::optional<std::string> defaultParagraphStyleId;
  std::map<std::uint32_t, DecodedPicture> images;  // by image id (1-based store index)
  // Shapes that live inside text, by shape id; empty when there are none.
  std::map<std::string, PubShape> inlineShapes;
  // Shapes of the scratch area; empty when there are none.
  std::vector<PubShape> scratch;
};

// "Main", "Accent 1", ... for a palette of 8 slots, else "Scheme colour "
// and the 1-based slot.
std::string schemeColorName(std::size_t slot, std::size_t slotCount);

// Builds the model of an opened file: text, shapes, pages and masters,
// chain order, pictures, page setup, colours, fonts and document
// properties. Problems are reported; nothing here refuses the file.
PubModel buildPubModel(PubFile& file, ImportReportBuilder& report, ImportBudget& budget);

}  // namespace brisle::import
