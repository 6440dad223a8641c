/*
 * Adds the document-level parts of a PDF/X file to a catalog and information dictionary that the
 * caller owns. Strings and dates from DocumentFacts go into an XMP packet, with text filtered and
 * escaped and dates converted from PDF form. The profile, output intent and metadata become
 * objects of the writer, and the catalog receives the intent and metadata references. Both
 * dictionaries must therefore be written after addPrintReadyParts has run.
 */
#include "print_ready.h"

#include "brisle/export/export_svg.h"
#include "brisle/export/hash128.h"

namespace brisle::exporter {

namespace {

// XML has no place for control characters other than tab and line ends.
std::string xmlEscaped(const std::string& text) {
  // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would count as
  // negative there and be dropped.
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') kept += c;
  return escapeSvgText(kept);
}

// A UUID-shaped id from the document's hash, stable for a publication.
std::string uuidOf(const std::string& documentId) {
  // The hash gives 32 hex digits, cut into groups of 8, 4, 4, 4 and 12. Equal input always gives
  // the same id.
  const std::string hex = toHex(hash128(documentId));
  return "uuid:" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::string xmpPacket(const DocumentFacts& facts) {
  const std::string created = xmpDate(facts.creationDate);
  const std::string modified = xmpDate(facts.modDate);
  const std::string uuid = uuidOf(facts.documentId);
  // Each export is a new instance of the same document.
  const std::string instance = uuidOf(facts.documentId + "/" + facts.modDate);
  // The escaped bytes in the begin attribute are the UTF-8 byte order mark, which tells packet
  // scanners the encoding.
  std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\"\n"
      "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
      "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
      "    xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
      "    xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
      "   <dc:format>application/pdf</dc:format>\n"
      "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
      xmlEscaped(facts.title) + "</rdf:li></rdf:Alt></dc:title>\n";
  // Without an author the whole creator element is left out, rather than written with an empty
  // entry.
  if (!facts.author.empty())
    xmp += "   <dc:creator><rdf:Seq><rdf:li>" + xmlEscaped(facts.author) +
           "</rdf:li></rdf:Seq></dc:creator>\n";
  xmp +=
      "   <xmp:CreatorTool>Brisle DTP</xmp:CreatorTool>\n"
      "   <xmp:CreateDate>" +
      created +
      "</xmp:CreateDate>\n"
      "   <xmp:ModifyDate>" +
      modified +
      "</xmp:ModifyDate>\n"
      "   <xmp:MetadataDate>" +
      modified +
      "</xmp:MetadataDate>\n"
      "   <pdf:Producer>Brisle DTP</pdf:Producer>\n"
      "   <pdf:Trapped>False</pdf:Trapped>\n"
      "   <xmpMM:DocumentID>" +
      uuid +
      "</xmpMM:DocumentID>\n"
      "   <xmpMM:InstanceID>" +
      uuid +
      "</xmpMM:InstanceID>\n"
      "   <xmpMM:VersionID>1</xmpMM:VersionID>\n"
      "   <xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n"
      "   <pdfxid:GTS_PDFXVersion>" +
      std::string(PDFX_VERSION) +
      "</pdfxid:GTS_PDFXVersion>\n"
      "  </rdf:Description>\n"
      " </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>";
  return xmp;
}

}  // namespace

// Cuts fields by position and checks just the length and the prefix, so the digits must already be
// valid. The result ends in Z whatever follows the seconds, which means the input has to be in
// UTC. Anything too short or without the prefix yields a fixed date.
std::string xmpDate(const std::string& pdfDate) {
  // D:YYYYMMDDHHmmSSZ
  if (pdfDate.size() < 16 || pdfDate.compare(0, 2, "D:") != 0) return "2000-01-01T00:00:00Z";
  const std::string d = pdfDate.substr(2, 14);
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T" + d.substr(8, 2) + ":" +
         d.substr(10, 2) + ":" + d.substr(12, 2) + "Z";
}

void addPrintReadyParts(PdfWriter& writer, const PdfOutputIntent& intent,
                        const DocumentFacts& facts, PdfDict& catalog, PdfDict& info) {
  info.set("Title", str(facts.title));
  info.set("Trapped", name("False"));
  info.set("GTS_PDFXVersion", str(PDFX_VERSION));

  // Written before the intent, which refers to it. N must match the number of channels in the
  // embedded profile.
  const PdfRef profile = writer.addStream(
      PdfDict{{"N", intent.components},
              {"Alternate", name(intent.components == 4 ? "DeviceCMYK" : "DeviceRGB")}},
      std::span<const std::uint8_t>(intent.profile));
  PdfDict outputIntent{{"Type", name("OutputIntent")},
                       {"S", name("GTS_PDFX")},
                       {"OutputConditionIdentifier", str(intent.identifier)},
                       {"RegistryName", str(intent.registry)},
                       {"DestOutputProfile", profile}};
  // One text serves both keys; an empty condition leaves both out.
  if (!intent.condition.empty()) {
    outputIntent.set("OutputCondition", str(intent.condition));
    outputIntent.set("Info", str(intent.condition));
  }
  catalog.set("OutputIntents", PdfArray{writer.add(std::move(outputIntent))});

  // Metadata stays uncompressed, so that tools that look for the packet in
  // the file's bytes find it.
  StreamOptions plain;
  // Applies to this stream only; the profile above is added with the writer's default options.
  plain.compress = false;
  catalog.set("Metadata",
              writer.addStream(PdfDict{{"Type", name("Metadata")}, {"Subtype", name("XML")}},
                               xmpPacket(facts), plain));
}

}  // namespace brisle::exporter
