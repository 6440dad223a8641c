/*
 * Pins down which URLs checkExternalUrl accepts and which of two messages it gives for a refusal.
 * A table pairs each URL with its expected message, or with nullptr for acceptance, and one loop
 * runs them all. A second test probes the length limit from both sides.
 */
#include "lib/url_rule.h"

#include <gtest/gtest.h>

namespace brisle::host {
namespace {

// The messages are spelled out here, so a change of wording in the checker fails the tests.
constexpr const char* SCHEME = "only http(s) and mailto URLs can be opened";
constexpr const char* CHARACTERS = "URL contains characters that are not allowed";

TEST(ExternalUrl, SchemesAndCharacters) {
  struct Case {
    std::string url;
    const char* refusal;  // nullptr when accepted
  } cases[] = {
      {"https://example.org/a?b=c#d", nullptr},
      {"HTTPS://Example.org/", nullptr},
      {"http://x", nullptr},
      {"https://x", nullptr},
      {"mailto:", nullptr},
      {"mailto:someone@example.org", nullptr},
      {"https://example.org/{id}", nullptr},
      {"https://example.org/caf\xC3\xA9", nullptr},
      {"https://", SCHEME},
      {"http://", SCHEME},
      {"file:///etc/passwd", SCHEME},
      {"javascript:alert(1)", SCHEME},
      {"ftp://example.org", SCHEME},
      {" https://example.org", SCHEME},
      {"-https://example.org", SCHEME},
      {"", SCHEME},
      {"https://example.org/a b", CHARACTERS},
      {"https://example.org/a|b", CHARACTERS},
      {"https://example.org/a\tb", CHARACTERS},
      {"https://example.org/a\nb", CHARACTERS},
      {std::string("https://example.org/a\0b", 23), CHARACTERS},
      {"https://example.org/a\x7F", CHARACTERS},
      {"https://example.org/\"", CHARACTERS},
      {"https://example.org/<script>", CHARACTERS},
      {"https://example.org/a\\b", CHARACTERS},
      {"https://example.org/a^b", CHARACTERS},
      {"https://example.org/a`b", CHARACTERS},
      {"mailto:a@b.c?subject=x y", CHARACTERS},
      {"https://example.org/\xC2\x85", CHARACTERS},      // next line
      {"https://example.org/\xC2\xA0", CHARACTERS},      // no-break space
      {"https://example.org/\xC2\x9B", CHARACTERS},      // C1 control
      {"https://example.org/\xE2\x80\x8A", CHARACTERS},  // hair space
      {"https://example.org/\xE2\x80\xA8", CHARACTERS},  // line separator
      {"https://example.org/\xE3\x80\x80", CHARACTERS},  // ideographic space
      {"https://example.org/\xE2\x80\x8B", nullptr},     // zero width space is not white space
  };
  // The rows show that bytes above 0x7F are not refused as such: the sequences ending in 8A and 8B
  // differ in one byte, yet the hair space is refused and the zero width space passes. A leading
  // space gets the scheme message, not the character one.
  for (const Case& c : cases) {
    auto refusal = checkExternalUrl(c.url);
    if (c.refusal) {
      EXPECT_EQ(refusal, std::string(c.refusal)) << c.url;
    } else {
      EXPECT_EQ(refusal, std::nullopt) << c.url;
    }
  }
}

TEST(ExternalUrl, LengthIsBoundedInBytes) {
  std::string url = "https://example.org/";
  // The prefix takes 20 bytes, so this padding makes the URL exactly MAX_EXTERNAL_URL_BYTES long,
  // which is still accepted; one more byte is refused with the character message.
  url += std::string(MAX_EXTERNAL_URL_BYTES - url.size(), 'a');
  EXPECT_EQ(checkExternalUrl(url), std::nullopt);
  EXPECT_EQ(checkExternalUrl(url + "a"), std::string(CHARACTERS));
}

}  // namespace
}  // namespace brisle::host
