/*
 * Asks fontconfig for the installed faces and translates each pattern into a `ScannedFace` on
 * OpenType scales. The scan loads its own configuration, adds the standard directories, runs one
 * list query and passes each kept pattern to `faceFrom`. The fontconfig objects are owned by smart
 * pointers with matching destroy functions, and their text is copied into strings before they are
 * released.
 */
#include "fonts/fontconfig_scan.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "lib/utf8.h"

namespace brisle::host {

namespace {

std::vector<std::string> standardFontDirectories() {
  std::vector<std::string> directories = {"/usr/share/fonts/", "/usr/local/share/fonts/"};
  // Without a usable HOME only the two system-wide directories are returned.
  if (const char* home = std::getenv("HOME"); home && *home) {
    directories.push_back(std::string(home) + "/.fonts");
    directories.push_back(std::string(home) + "/.local/share/fonts");
  }
  return directories;
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Any slant other than the two named ones counts as "normal".
std::string slantName(int slant) {
  if (slant == FC_SLANT_ITALIC) return "italic";
  if (slant == FC_SLANT_OBLIQUE) return "oblique";
  return "normal";
}

// fontconfig widths are percentages; the editor wants the nine OpenType steps.
int stretchClass(int width) {
  static const int STEPS[] = {
      FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
      FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
      FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
  int best = 5;
  // The start value is larger than any real distance, so the first step always replaces it. The
  // strict comparison below keeps the narrower step on a tie: 175 lies 25 from both 150 and 200
  // and gives class 8, not 9.
  int bestDistance = 1 << 30;
  for (int i = 0; i < 9; ++i) {
    int distance = std::abs(STEPS[i] - width);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i + 1;
    }
  }
  return best;
}

// A variable face reports a range; the editor gets the value of its default
// instance, approximated by the regular value clamped into the range.
double numberOrRange(FcPattern* pattern, const char* object, double regular) {
  // The value may be stored as a number or as a range, so the getters are tried in turn. With a
  // regular value of 80, a range of 100 to 200 gives 100 and one of 40 to 200 gives 80. A property
  // that is absent gives the regular value too.
  double value = 0;
  if (FcPatternGetDouble(pattern, object, 0, &value) == FcResultMatch) return value;
  int integer = 0;
  if (FcPatternGetInteger(pattern, object, 0, &integer) == FcResultMatch) return integer;
  FcRange* range = nullptr;
  double begin = 0, end = 0;
  if (FcPatternGetRange(pattern, object, 0, &range) == FcResultMatch &&
      FcRangeGetDouble(range, &begin, &end)) {
    return regular < begin ? begin : regular > end ? end : regular;
  }
  return regular;
}

ScannedFace faceFrom(FcPattern* pattern) {
  ScannedFace face;
  FcChar8* text = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &text) == FcResultMatch; ++i) {
    ScannedFace::FamilyName family{reinterpret_cast<const char*>(text), ""};
    FcChar8* language = nullptr;
    // Names and languages are parallel lists, so the same `i` fetches the language of this name. A
    // missing one leaves the language empty, and `chosenFamily` then does not take the name for
    // English.
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &language) == FcResultMatch) {
      family.language = reinterpret_cast<const char*>(language);
    }
    face.families.push_back(std::move(family));
  }
  if (FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &text) == FcResultMatch) {
    face.postscriptName = reinterpret_cast<const char*>(text);
  }
  // The getter leaves its output untouched when the property is absent, so the initial value
  // serves as the default. Spacing and index below rely on the same behaviour.
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  face.style = slantName(slant);
  double weight = numberOrRange(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  // Fontconfig has its own weight scale: its regular 80 becomes 400 and its bold 200 becomes 700.
  face.weight = FcWeightToOpenType(static_cast<int>(weight));
  face.stretch = stretchClass(static_cast<int>(numberOrRange(pattern, FC_WIDTH, FC_WIDTH_NORMAL)));
  int spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
  face.monospaced = spacing == FC_MONO || spacing == FC_CHARCELL;
  // Without a file the path stays absent, and `buildFontList` drops the face.
  if (FcPatternGetString(pattern, FC_FILE, 0, &text) == FcResultMatch) {
    face.path = lossyUtf8(reinterpret_cast<const char*>(text));
  }
  int index = 0;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  // The low 16 bits number the face within its file; the high bits select a named instance.
  face.index = index & 0xFFFF;
  return face;
}

}  // namespace

std::vector<ScannedFace> scanSystemFonts() {
  // Declared first and so destroyed last, after the font set and query made below. This
  // configuration is not installed as the process's current one.
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                               &FcConfigDestroy);
  if (!config) return {};
  for (const std::string& directory : standardFontDirectories()) {
    if (isDirectory(directory)) {
      // The result is not checked: a directory that cannot be added leaves the rest of the scan in
      // place.
      FcConfigAppFontAddDir(config.get(), reinterpret_cast<const FcChar8*>(directory.c_str()));
    }
  }

  // A pattern without properties matches every font.
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> query(FcPatternCreate(),
                                                                &FcPatternDestroy);
  // Listed patterns carry only the properties named here, so anything `faceFrom` reads must be in
  // this list. The null pointer ends the arguments.
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_POSTSCRIPT_NAME, FC_SLANT, FC_WEIGHT, FC_WIDTH,
                       FC_SPACING, FC_FILE, FC_INDEX, nullptr),
      &FcObjectSetDestroy);
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set(
      FcFontList(config.get(), query.get(), objects.get()), &FcFontSetDestroy);
  std::vector<ScannedFace> faces;
  if (!set) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    // Named instances of a variable font share its file and face; the
    // editor lists the face once.
    int index = 0;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    // Index 0x00030000 is instance 3 of face 0 and is skipped; 0x00000001 is the second face of a
    // collection and is kept.
    if ((index >> 16) != 0) continue;
    faces.push_back(faceFrom(set->fonts[i]));
  }
  return faces;
}

}  // namespace brisle::host
