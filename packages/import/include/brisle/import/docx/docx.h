#pragma once

// Word documents (Office Open XML WordprocessingML, ".docx") as styled
// paragraphs for the text path. Word's styles are classified onto the
// publication's built-in paragraph styles rather than copied; direct
// character formatting, lists, alignment, direction, links, tabs and breaks
// become local properties and special characters. Tables are flattened into
// tab-separated paragraphs; pictures, equations and notes are dropped with a
// warning.
//
// The reader never throws. A package it cannot use yields no paragraphs and
// one warning saying why, which the text path turns into the import's
// refusal. Only the few XML parts it reads are inflated, and only after the
// declared sizes of every "word/" part have been checked against the limits
// below, so an archive that would inflate to gigabytes is refused before
// any of it is decompressed.

#include <cstdint>
#include <string_view>

#include "brisle/import/frame.h"
#include "brisle/import/text_import.h"

namespace brisle::import {

// Declared uncompressed sizes of the "word/" XML parts: one part, and all
// of them together.
inline constexpr std::uint64_t DOCX_MAX_PART_BYTES = 209715200;   // 200 MiB
inline constexpr std::uint64_t DOCX_MAX_TOTAL_BYTES = 419430400;  // 400 MiB

inline constexpr std::string_view WARNING_DOCX_TOO_LARGE =
    "DOCX is too large to import (over 200 MB of XML).";
inline constexpr std::string_view WARNING_DOCX_NOT_ZIP = "Not a valid DOCX (zip) file.";
inline constexpr std::string_view WARNING_DOCX_NO_DOCUMENT = "DOCX has no word/document.xml.";
inline constexpr std::string_view WARNING_DOCX_NO_BODY = "DOCX document has no body.";
inline constexpr std::string_view WARNING_DOCX_EQUATIONS = "Equations were not imported.";
inline constexpr std::string_view WARNING_DOCX_PICTURES =
    "Pictures and drawings inside the DOCX were not imported.";
inline constexpr std::string_view WARNING_DOCX_NOTES = "Footnotes/endnotes were not imported.";

// The media type that routes a file to this reader.
inline constexpr std::string_view DOCX_MIME_TYPE =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

TextConversion docxToParagraphs(ByteView bytes);

}  // namespace brisle::import
