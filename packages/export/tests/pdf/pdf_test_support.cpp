/*
 * Runs shell commands on files in a private folder and takes finished PDF bytes apart by plain
 * text search. A test writes through TempDir, passes the path to run and inspects the exit code
 * and output. xrefOffsets and objectText work on the bytes alone, one through the table and the
 * other by searching. Unreadable files and broken zlib data throw, while a table or object that is
 * not found gives an empty result.
 */
#include "pdf_test_support.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <sys/wait.h>
#include <zlib.h>

namespace brisle::exporter::testing {

std::string asText(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> inflateBytes(std::span<const std::uint8_t> compressed) {
  z_stream stream{};
  inflateInit(&stream);
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 65536> buffer;
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  // Truncated data ends the loop with a status other than Z_STREAM_END and throws below instead of
  // returning a partial result.
  while (status == Z_OK) {
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    status = inflate(&stream, Z_NO_FLUSH);
    // next_out marks the end of the fresh bytes, so a partly filled buffer adds only what was
    // written.
    out.insert(out.end(), buffer.data(), stream.next_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("not a complete zlib stream");
  return out;
}

TempDir::TempDir() {
  std::random_device random;
  // Two random numbers keep test processes running side by side out of each other's folders.
  path_ = std::filesystem::temp_directory_path() /
          ("brisle-export-test-" + std::to_string(random()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload is used because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name,
                                     std::span<const std::uint8_t> bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // The stream closes on return, so the file is complete before a command reads it.
  return file;
}

CommandResult run(const std::string& commandLine) {
  CommandResult result;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), read);
  }
  const int status = pclose(pipe);
  // A command ended by a signal has no exit code and reports -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool haveProgram(const std::string& program) {
  return run("command -v " + program).exitCode == 0;
}

std::map<int, std::size_t> xrefOffsets(std::string_view file) {
  std::map<int, std::size_t> offsets;
  const std::size_t startxref = file.rfind("startxref\n");
  if (startxref == std::string_view::npos) return offsets;
  const std::size_t xref = std::stoul(std::string(file.substr(startxref + 10, 20)));
  if (file.substr(xref, 5) != "xref\n") return offsets;
  std::size_t pos = xref + 5;
  const std::size_t lineEnd = file.find('\n', pos);
  const std::string header(file.substr(pos, lineEnd - pos));
  const int count = std::stoi(header.substr(header.find(' ') + 1));
  pos = lineEnd + 1;
  // Entries are exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a space,
  // then the letter at index 17. Free entries are left out.
  for (int number = 0; number < count; ++number, pos += 20) {
    const std::string entry(file.substr(pos, 20));
    if (entry[17] == 'n') offsets[number] = std::stoul(entry.substr(0, 10));
  }
  return offsets;
}

std::optional<std::string> objectText(std::string_view file, int number) {
  const std::string opening = std::to_string(number) + " 0 obj\n";
  // The leading line end stops object 1 from matching inside "11 0 obj".
  std::size_t start = file.find("\n" + opening);
  if (start == std::string_view::npos) return std::nullopt;
  start += 1 + opening.size();
  const std::size_t end = file.find("endobj\n", start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(file.substr(start, end - start));
}

}  // namespace brisle::exporter::testing
