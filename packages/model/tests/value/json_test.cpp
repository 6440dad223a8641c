/*
 * Checks the JSON reader and writer against each other and against fixed texts. Numbers must take
 * the form JavaScript prints and read back to the identical double, and member order, escapes and
 * lone surrogates must survive a round trip. The rest covers what the reader drops or refuses:
 * prototype keys, malformed text, too deep nesting and invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brisle/model/json.h"

namespace brisle::model {
namespace {

TEST(Json, NumbersUseTheShortestJavaScriptForm) {
  struct Case {
    double number;
    const char* text;
  };
  // The exponent form starts at 1e21 for large numbers and below 0.000001 for small ones, so 1e20
  // is written out in full.
  const Case cases[] = {
      {0, "0"},
      {1, "1"},
      {-12, "-12"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {72.0 / 25.4, "2.834645669291339"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {123.456, "123.456"},
      {-0.0000012, "-0.0000012"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatJsonNumber(c.number), c.text) << c.text;
    EXPECT_EQ(parseJson(c.text).asNumber(), c.number) << c.text;
  }
}

// The writer tries only 15, 16 and 17 digits; the plain search from one
// digit up must find the same digits for any double.
TEST(Json, NumberFormHasTheDigitsOfTheFirstPrecisionThatReadsBack) {
  // Reduces a number's text to its bare digits, so that different notations compare equal:
  // "0.00125" and "1.25e-3" both give "125". Sign, point, exponent and zeros at either end are
  // dropped.
  auto significantDigits = [](const std::string& text) {
    std::string digits;
    for (char c : text.substr(0, text.find('e'))) {
      if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    }
    while (!digits.empty() && digits.back() == '0')
      digits.pop_back();
    return digits;
  };
  // Tries rising precision until the text reads back as the same double. Seventeen digits are
  // enough for any finite double, so the loop ends with a match.
  auto searchFromOneDigit = [](double number) {
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
      std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, number);
      if (std::strtod(buffer, nullptr) == number) break;
    }
    return std::string(buffer);
  };
  // The fixed seed makes each run test the same numbers. It must not be zero, because the shifts
  // and xors below would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    double number;
    std::memcpy(&number, &state, sizeof number);
    // Mix in short decimals, page-like sizes and subnormals.
    if (i % 3 == 1) number = static_cast<double>(state % 100000) / 1000.0;
    if (i % 3 == 2) number = static_cast<double>(state % 2000) * 72.0 / 25.4;
    // Multiples of the smallest subnormal. This comes last and so overrides the two choices above
    // when i fits both.
    if (i % 7 == 0) number = static_cast<double>(state % 100000) * 5e-324;
    // Random bits can form NaN or infinity, which JSON cannot express; whole numbers are left out
    // as well.
    if (!std::isfinite(number) || number == std::floor(number)) continue;
    const std::string text = formatJsonNumber(number);
    ASSERT_EQ(parseJson(text).asNumber(), number) << text;
    ASSERT_EQ(significantDigits(text), significantDigits(searchFromOneDigit(number))) << text;
  }
}

TEST(Json, RoundTripKeepsOrderAndEscapes) {
  const std::string text =
      R"({"b":1,"a":[true,false,null,"x\"\\\n\u0001é"],"c":{"d":-0.5,"e":"\u2028"}})";
  Value value = parseJson(text);
  EXPECT_EQ(value.members()[0].key, "b");
  // U+2028 and non-ASCII are written raw; controls escaped in lower-case hex.
  EXPECT_EQ(toJson(value),
            "{\"b\":1,\"a\":[true,false,null,\"x\\\"\\\\\\n\\u0001é\"],\"c\":{\"d\":-0.5,"
            "\"e\":\"\xE2\x80\xA8\"}}");
  EXPECT_EQ(parseJson(toJson(value)), value);
}

TEST(Json, SurrogatesSurviveARoundTrip) {
  // The escaped pair joins into one character of four UTF-8 bytes, whereas a lone half has no
  // valid UTF-8 form and must come out as an escape again.
  EXPECT_EQ(parseJson(R"("\ud83d\ude00")").asString(), "\xF0\x9F\x98\x80");
  Value lone = parseJson(R"(["\ud800","a\udc00b"])");
  EXPECT_EQ(toJson(lone), R"(["\ud800","a\udc00b"])");
}

TEST(Json, PrototypeKeysAreDroppedAtEveryDepth) {
  Value value =
      parseJson(R"({"__proto__":{"x":1},"a":{"constructor":2,"b":[{"prototype":3,"c":4}]}})");
  // A dropped key takes its whole value with it, and the object in the array is filtered too.
  EXPECT_EQ(toJson(value), R"({"a":{"b":[{"c":4}]}})");
  JsonReadOptions keep;
  keep.prototypeKeys = PrototypeKeys::Keep;
  EXPECT_TRUE(parseJson(R"({"__proto__":1})", keep).has("__proto__"));
}

TEST(Json, MalformedInputIsAnError) {
  // Among these are a leading zero, a bare decimal point, trailing commas, a raw line break in a
  // string, a second value after the first and an escape cut short.
  const char* bad[] = {"",         "{",   "[1,]",  "{\"a\" 1}",  "01",      "1.",  "-",   "\"\\x\"",
                       "\"a\nb\"", "tru", "[1] 2", "{\"a\":1,}", "\"\\ud8", "NaN", "'a'", "[1 2]"};
  for (const char* text : bad) {
    EXPECT_THROW(parseJson(text), JsonError) << text;
  }
  // The brackets balance, so depth alone can be the reason for refusal: 600 levels must fail with
  // a JsonError, while 200 must still parse.
  std::string deep(600, '[');
  EXPECT_THROW(parseJson(deep + std::string(600, ']')), JsonError);
  std::string fine(200, '[');
  EXPECT_NO_THROW(parseJson(fine + std::string(200, ']')));
}

TEST(Json, LossyUtf8DecodingReplacesMaximalSubparts) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF{}", "{}"},                                  // byte-order mark removed
      {"a\xFFz", "a\xEF\xBF\xBDz"},                              // invalid byte
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // valid 4-byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace brisle::model
