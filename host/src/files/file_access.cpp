/*
 * Decides which paths the editor may read, write or hand to the desktop, and words the refusals it
 * gets back. Reads and writes reduce the path to its normal form and use that form on disk, while
 * messages quote the path as it was given. Reading checks and extends the grants itself.
 * `writePermittedFile` checks no grant, so `mayWrite` has to be asked before it is called.
 */
#include "files/file_access.h"

#include <sys/stat.h>

#include <algorithm>

#include "files/atomic_write.h"
#include "files/scratch_directory.h"

namespace brisle::host {

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The text after the last "." of the last component; nullopt when it has none.
std::optional<std::string_view> extensionOf(std::string_view path) {
  // A dot in a folder name does not count: "/a.b/file" has no extension, while "/a/file." has an
  // empty one.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

std::string notGranted(const std::string& path) {
  return "Access to “" + path + "” was not granted (open it with File ▸ Open)";
}

}  // namespace

FileReadResult readGrantedFile(FileGrants& grants, const RecentFiles& recent,
                               const std::string& path) {
  auto normal = normalForm(path);
  if (!normal) return {{}, notGranted(path)};
  if (!grants.isGranted(*normal)) {
    // The list is loaded from disk only when no grant exists. Entries are compared by normal form,
    // so a stored "/a/./b" admits "/a/b". `normal` holds a value here, so an entry without a
    // normal form cannot match.
    std::vector<std::string> entries = recent.loadRecent();
    bool recentEntry = std::any_of(entries.begin(), entries.end(),
                                   [&](const std::string& e) { return normalForm(e) == normal; });
    if (!recentEntry) return {{}, notGranted(path)};
    // From here on the file stays readable and writable for this run, even after it drops off the
    // recent list.
    grants.grant(*normal);
  }
  ReadResult file = readWholeFile(*normal);
  if (file.error) return {{}, "Could not read “" + path + "”: " + *file.error};
  return {std::move(file.bytes), std::nullopt};
}

bool mayWrite(const FileGrants& grants, const std::string& path) {
  // Both checks normalise the path themselves, so any spelling may be passed.
  return grants.isGranted(path) || isInScratchDirectory(path);
}

std::optional<std::string> writePermittedFile(const std::string& path,
                                              const std::vector<std::uint8_t>& bytes) {
  auto fail = [&](const std::string& error) { return "Could not save “" + path + "”: " + error; };
  auto normal = normalForm(path);
  if (!normal) return fail("not an absolute path");
  // The scratch directory is made on demand and its owner and mode are checked before each write
  // into it. For other targets a missing folder is not created here.
  if (isInScratchDirectory(*normal)) {
    ScratchResult scratch = ensureScratchDirectory();
    if (scratch.error) return fail(*scratch.error);
  }
  if (auto error = writeFileAtomically(*normal, bytes)) return fail(*error);
  return std::nullopt;
}

OpenPathDecision checkOpenPath(const std::string& path) {
  auto normal = normalForm(path);
  auto extension = extensionOf(path);
  if (!normal || !extension || !equalsIgnoringAsciiCase(*extension, "pdf") ||
      !isInScratchDirectory(*normal)) {
    return {{}, std::string("only exported print PDFs can be opened")};
  }
  struct stat info {};
  // A directory named "x.pdf" is refused with the same message as a missing file.
  if (::stat(normal->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {{}, "“" + path + "” does not exist"};
  }
  return {*normal, std::nullopt};
}

std::string applySaveExtension(const std::string& chosenPath,
                               const std::vector<DialogFilter>& filters) {
  // With "pdf" as the wanted extension, "/a/x.PDF" stays as it is and "/a/x.txt" becomes
  // "/a/x.txt.pdf": a different extension is kept, not replaced.
  if (filters.empty() || filters.front().extensions.empty()) return chosenPath;
  const std::string& wanted = filters.front().extensions.front();
  auto extension = extensionOf(chosenPath);
  if (extension && equalsIgnoringAsciiCase(*extension, wanted)) return chosenPath;
  return chosenPath + "." + wanted;
}

}  // namespace brisle::host
