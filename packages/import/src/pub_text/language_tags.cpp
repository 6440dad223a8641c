/*
 * Finds the language tag for a Windows language id by binary search in a constant table. The
 * entries must stay in rising order of id, or the search misses some of them. The array size is
 * part of the type and must grow with the list: with too few entries, the rest would be filled
 * with id 0 at the end, which breaks that order.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "pub_text/text_properties.h"

namespace brisle::import::quill {

namespace {

// Windows language ids and their tags, sorted by id.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 106> LANGUAGE_TAGS = {{
    {1025, "ar-SA"},  {1026, "bg-BG"},  {1027, "ca-ES"},  {1028, "zh-TW"},  {1029, "cs-CZ"},
    {1030, "da-DK"},  {1031, "de-DE"},  {1032, "el-GR"},  {1033, "en-US"},  {1034, "es-ES"},
    {1035, "fi-FI"},  {1036, "fr-FR"},  {1037, "he-IL"},  {1038, "hu-HU"},  {1039, "is-IS"},
    {1040, "it-IT"},  {1041, "ja-JP"},  {1042, "ko-KR"},  {1043, "nl-NL"},  {1044, "nb-NO"},
    {1045, "pl-PL"},  {1046, "pt-BR"},  {1047, "rm-CH"},  {1048, "ro-RO"},  {1049, "ru-RU"},
    {1050, "hr-HR"},  {1051, "sk-SK"},  {1052, "sq-AL"},  {1053, "sv-SE"},  {1054, "th-TH"},
    {1055, "tr-TR"},  {1056, "ur-PK"},  {1057, "id-ID"},  {1058, "uk-UA"},  {1059, "be-BY"},
    {1060, "sl-SI"},  {1061, "et-EE"},  {1062, "lv-LV"},  {1063, "lt-LT"},  {1065, "fa-IR"},
    {1066, "vi-VN"},  {1067, "hy-AM"},  {1069, "eu-ES"},  {1071, "mk-MK"},  {1078, "af-ZA"},
    {1079, "ka-GE"},  {1080, "fo-FO"},  {1081, "hi-IN"},  {1082, "mt-MT"},  {1086, "ms-MY"},
    {1087, "kk-KZ"},  {1089, "sw-KE"},  {1093, "bn-IN"},  {1094, "pa-IN"},  {1095, "gu-IN"},
    {1097, "ta-IN"},  {1098, "te-IN"},  {1099, "kn-IN"},  {1100, "ml-IN"},  {1102, "mr-IN"},
    {1106, "cy-GB"},  {1110, "gl-ES"},  {1122, "fy-NL"},  {1124, "fil-PH"}, {1134, "lb-LU"},
    {1142, "la"},     {1153, "mi-NZ"},  {2052, "zh-CN"},  {2055, "de-CH"},  {2057, "en-GB"},
    {2058, "es-MX"},  {2060, "fr-BE"},  {2064, "it-CH"},  {2067, "nl-BE"},  {2068, "nn-NO"},
    {2070, "pt-PT"},  {2077, "sv-FI"},  {2108, "ga-IE"},  {3076, "zh-HK"},  {3079, "de-AT"},
    {3081, "en-AU"},  {3082, "es-ES"},  {3084, "fr-CA"},  {4100, "zh-SG"},  {4103, "de-LU"},
    {4105, "en-CA"},  {4108, "fr-CH"},  {5127, "de-LI"},  {5129, "en-NZ"},  {5132, "fr-LU"},
    {6153, "en-IE"},  {7177, "en-ZA"},  {8201, "en-JM"},  {8202, "es-VE"},  {9226, "es-CO"},
    {10249, "en-BZ"}, {10250, "es-PE"}, {11273, "en-TT"}, {11274, "es-AR"}, {12297, "en-ZW"},
    {13321, "en-PH"}, {13322, "es-CL"}, {16393, "en-IN"}, {17417, "en-MY"}, {18441, "en-SG"},
    {21514, "es-US"},
}};

}  // namespace

// Returns an empty string for an id that is not in the table. Two ids can share a tag, as 1034 and
// 3082 do with "es-ES", so a tag does not lead back to one id.
std::string languageTag(std::uint32_t languageId) {
  const auto found = std::lower_bound(LANGUAGE_TAGS.begin(), LANGUAGE_TAGS.end(), languageId,
                                      [](const std::pair<std::uint16_t, std::string_view>& entry,
                                         std::uint32_t id) { return entry.first < id; });
  // The search stops at the first id that is not smaller, so 1064 lands on 1065 and must be turned
  // down here. The id is compared in its full 32 bits: 66569, which is 65536 + 1033, does not pass
  // for 1033.
  if (found == LANGUAGE_TAGS.end() || found->first != languageId) return {};
  return std::string(found->second);
}

}  // namespace brisle::import::quill
