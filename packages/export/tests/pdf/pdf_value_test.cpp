// Numbers, names, strings and whole values in their exact PDF syntax.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "brisle/export/pdf_value.h"

namespace brisle::exporter {
namespace {

TEST(PdfNumbers, AreFixedShortestAndRoundHalvesUp) {
  struct Case {
    double value;
    int digits;
    const char* written;
  };
  // The digits are an upper limit, so trailing zeros go, as does the zero before the point. A
  // negative value that rounds to nothing loses its sign: -0.00001 gives 0. The last value is the
  // largest double below one half; adding 0.5 and taking the floor would wrongly make it 1.
  const Case cases[] = {
      {0.5, 4, ".5"},
      {-0.25, 4, "-.25"},
      {12.3400001, 4, "12.34"},
      {2.00004, 4, "2"},
      {-0.00001, 4, "0"},
      {1.5, 0, "2"},
      {-1.5, 0, "-1"},
      {0, 6, "0"},
      {-0.0, 6, "0"},
      {100, 4, "100"},
      {-3, 6, "-3"},
      {2.5, 0, "3"},  // halves go towards positive infinity
      {-2.5, 0, "-2"},
      {-0.5, 0, "0"},
      {0.125, 2, ".13"},
      {1234567.125, 2, "1234567.13"},
      {0.1 + 0.2, 6, ".3"},
      {0.49999999999999994, 0, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(num(c.value, c.digits), c.written) << c.value << " at " << c.digits;
  }
  // Too large for a 64-bit integer, and PDF has no exponent form, so the digits are written out.
  EXPECT_EQ(num(1e20, 6), "100000000000000000000");
}

TEST(PdfNumbers, ThatAreNotFiniteAreZero) {
  EXPECT_EQ(num(std::numeric_limits<double>::quiet_NaN()), "0");
  EXPECT_EQ(num(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(num(-std::numeric_limits<double>::infinity()), "0");
}

TEST(PdfNumbers, IgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  // Looks for a locale with a decimal comma and stops at the first one installed. If there is
  // none, the checks run under the current locale.
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, locale)) break;
  }
  EXPECT_EQ(num(12.5, 4), "12.5");
  EXPECT_EQ(serialize(PdfArray{0.25, 1e20}), "[.25 100000000000000000000]");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PdfNames, EscapeDelimitersAndBytesOutsidePrintableAscii) {
  // Escaping goes byte by byte, so é becomes #c3#a9. The number sign is escaped because it starts
  // an escape itself. The tilde and exclamation mark are the ends of the range left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"Catalog", "/Catalog"},
      {"A B", "/A#20B"},
      {"A#B", "/A#23B"},
      {"()<>[]{}/%", "/#28#29#3c#3e#5b#5d#7b#7d#2f#25"},
      {"Caf\xC3\xA9", "/Caf#c3#a9"},
      {"~!", "/~!"},
      {"", "/"},
  };
  for (const auto& [text, written] : cases)
    EXPECT_EQ(serialize(name(text)), written) << text;
}

TEST(PdfStrings, PrintableAsciiIsLiteralAndEverythingElseUtf16Hex) {
  // One character outside printable ASCII, even a tab, turns the whole string into UTF-16 hex
  // behind the byte order mark feff.
  const std::pair<const char*, const char*> cases[] = {
      {"Hello", "(Hello)"},
      {"", "()"},
      {"a\\b(c)d", "(a\\\\b\\(c\\)d)"},
      {"caf\xC3\xA9", "<feff00630061006600e9>"},
      {"a\tb", "<feff006100090062>"},
      {"line\n", "<feff006c0069006e0065000a>"},
      {"\xF0\x9F\x98\x80", "<feffd83dde00>"},  // an emoji stays a surrogate pair
  };
  for (const auto& [text, written] : cases)
    EXPECT_EQ(serialize(str(text)), written) << text;
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x41};
  // Raw bytes become hex without a byte order mark.
  EXPECT_EQ(serialize(str(std::span<const std::uint8_t>(bytes))), "<00ab41>");
}

TEST(PdfValues, SerialiseWithoutSeparatorsBetweenDictionaryEntries) {
  EXPECT_EQ(serialize(PdfDict{{"Type", name("Catalog")}, {"Pages", PdfRef{2}}}),
            "<</Type /Catalog/Pages 2 0 R>>");
  EXPECT_EQ(serialize(PdfValue()), "null");
  EXPECT_EQ(serialize(nullptr), "null");
  EXPECT_EQ(serialize(true), "true");
  EXPECT_EQ(serialize(false), "false");
  EXPECT_EQ(serialize(1.0 / 3.0), ".333333");
  EXPECT_EQ(serialize(raw("0 0 612 792")), "0 0 612 792");
  EXPECT_EQ(serialize(PdfArray{}), "[]");
  // An absent value in an array is written as null, since dropping it would shift the elements
  // after it.
  EXPECT_EQ(serialize(PdfArray{1, name("A"), PdfArray{str("x")}, PdfAbsent{}}),
            "[1 /A [(x)] null]");
  EXPECT_EQ(serialize(PdfDict{}), "<<>>");
}

TEST(PdfValues, AbsentEntriesAreLeftOutAndKeysKeepTheirOrder) {
  PdfDict dict{{"Title", PdfAbsent{}}, {"Creator", str("Brisle DTP")}, {"Author", PdfAbsent{}}};
  // Setting an existing key replaces its value in place, so Creator stays first.
  dict.set("Zeta", 1).set("Alpha", 2).set("Creator", str("Other"));
  EXPECT_EQ(serialize(dict), "<</Creator (Other)/Zeta 1/Alpha 2>>");
  // An explicit null is kept, unlike an absent value.
  EXPECT_EQ(serialize(PdfDict{{"Null", nullptr}}), "<</Null null>>");
}

}  // namespace
}  // namespace brisle::exporter
