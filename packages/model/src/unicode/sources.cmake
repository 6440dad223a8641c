# Unicode property tables, UTF helpers and grapheme clusters. The tables are
# generated from the Unicode Character Database at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BRISLE_UCD_DIR "/usr/share/unicode" CACHE PATH
  "Unicode Character Database (Debian's unicode-data package)")
set(_brisle_ucd_inputs
  "${BRISLE_UCD_DIR}/PropertyValueAliases.txt"
  "${BRISLE_UCD_DIR}/LineBreak.txt"
  "${BRISLE_UCD_DIR}/extracted/DerivedBidiClass.txt"
  "${BRISLE_UCD_DIR}/extracted/DerivedGeneralCategory.txt"
  "${BRISLE_UCD_DIR}/auxiliary/GraphemeBreakProperty.txt"
  "${BRISLE_UCD_DIR}/EastAsianWidth.txt"
  "${BRISLE_UCD_DIR}/Scripts.txt"
  "${BRISLE_UCD_DIR}/emoji/emoji-data.txt"
  "${BRISLE_UCD_DIR}/BidiMirroring.txt"
  "${BRISLE_UCD_DIR}/BidiBrackets.txt"
  "${BRISLE_UCD_DIR}/UnicodeData.txt")
set(_brisle_unicode_tables "${CMAKE_CURRENT_BINARY_DIR}/generated/unicode_tables.cpp")
add_custom_command(
  OUTPUT "${_brisle_unicode_tables}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/unicode/generate_tables.py"
    --ucd "${BRISLE_UCD_DIR}" --output "${_brisle_unicode_tables}"
  DEPENDS "${PROJECT_SOURCE_DIR}/scripts/unicode/generate_tables.py" ${_brisle_ucd_inputs}
  COMMENT "Generating Unicode property tables"
  VERBATIM)

list(APPEND PACKAGE_SOURCES
  "${_brisle_unicode_tables}"
  src/unicode/properties.cpp
  src/unicode/utf.cpp
  src/unicode/grapheme.cpp)
