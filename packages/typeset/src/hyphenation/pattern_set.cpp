#include "brisle/typeset/hyphenation/pattern_set.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::typeset {

namespace unicode = brisle::model::unicode;

namespace {

constexpr std::uint32_t FORMAT_VERSION = 1;
constexpr std::uint16_t BOUNDARY_SYMBOL = 0;
// A letter outside the set's alphabet: no pattern contains it.
constexpr std::uint16_t NO_SYMBOL = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint32_t NO_NODE = 0;  // the root is never anybody's child
constexpr std::size_t MAX_VECTOR_LENGTH = 256;
// Sets with at most this many letters get the two-letter table (256 KB at most).
constexpr std::size_t MAX_PAIR_TABLE_ALPHABET = 255;
// TeX's smallest fragments: no break after the first letter nor before the last.
constexpr std::size_t LEFT_MIN = 2;
constexpr std::size_t RIGHT_MIN = 2;

// Reads the byte form front to back; every read checks what remains.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t u32() {
    need(4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | bytes_[offset_ + i];
    offset_ += 4;
    return value;
  }

  // Unsigned LEB128 of at most five bytes, fitting 32 bits.
  std::uint32_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      need(1);
      const std::uint8_t byte = bytes_[offset_++];
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        if (value > std::numeric_limits<std::uint32_t>::max()) fail("number out of range");
        return static_cast<std::uint32_t>(value);
      }
    }
    fail("number too long");
  }

  std::span<const std::uint8_t> take(std::size_t count) {
    need(count);
    auto part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
  }

  std::size_t remaining() const { return bytes_.size() - offset_; }

  [[noreturn]] static void fail(const std::string& what) {
    throw HyphenationDataError("damaged hyphenation patterns: " + what);
  }

 private:
  void need(std::size_t count) const {
    if (count > remaining()) fail("truncated");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Counts read from the header bound the allocations they cause: every node
// and every alphabet letter takes at least one byte.
void checkCount(std::uint32_t count, std::size_t perItem, const ByteReader& reader) {
  if (count > reader.remaining() / perItem) ByteReader::fail("count exceeds the data");
}

// Decodes one exception line such as "as-so-ciate".
bool parseExceptionWord(std::string_view line, std::u32string& word,
                        std::vector<std::uint8_t>& after) {
  word.clear();
  after.clear();
  std::size_t offset = 0;
  while (offset < line.size()) {
    const auto decoded = unicode::decodeUtf8(line, offset);
    offset += decoded.length;
    if (decoded.cp == U'-') {
      if (word.empty() || (!after.empty() && after.back() == word.size())) return false;
      after.push_back(static_cast<std::uint8_t>(word.size()));
    } else {
      word.push_back(unicode::simpleLowercase(decoded.cp));
    }
    if (word.size() > MAX_HYPHENATED_WORD_LENGTH) return false;
  }
  return !word.empty() && (after.empty() || after.back() < word.size());
}

}  // namespace

PatternSet PatternSet::fromBytes(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  const auto magic = reader.take(4);
  if (std::memcmp(magic.data(), "BHYP", 4) != 0) ByteReader::fail("not a pattern set");
  if (reader.u32() != FORMAT_VERSION) ByteReader::fail("unknown format version");
  const std::uint32_t alphabetSize = reader.u32();
  const std::uint32_t nodeCount = reader.u32();
  const std::uint32_t vectorCount = reader.u32();
  const std::uint32_t exceptionBytes = reader.u32();

  PatternSet set;
  if (alphabetSize >= NO_SYMBOL) ByteReader::fail("alphabet too large");
  checkCount(alphabetSize, 1, reader);
  set.alphabet_.reserve(alphabetSize);
  char32_t letter = 0;
  for (std::uint32_t i = 0; i < alphabetSize; ++i) {
    const std::uint32_t step = reader.varint();
    if (step == 0 || step > 0x10FFFF - letter) ByteReader::fail("alphabet out of order");
    letter += step;
    set.alphabet_.push_back(letter);
  }

  if (nodeCount == 0) ByteReader::fail("no root node");
  checkCount(nodeCount, 3, reader);
  set.nodeSymbols_.resize(nodeCount);
  set.firstChild_.resize(nodeCount + std::size_t{1});
  set.nodeVectors_.resize(nodeCount);
  // Breadth-first order: the children of node i follow those of node i - 1,
  // so the child counts alone place them, and summing to nodeCount - 1 with
  // every child after its parent makes the nodes a tree.
  std::uint64_t nextChild = 1;
  for (std::uint32_t node = 0; node < nodeCount; ++node) {
    set.nodeSymbols_[node] =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(reader.varint(), NO_SYMBOL));
    if (set.nodeSymbols_[node] > alphabetSize) ByteReader::fail("symbol out of range");
    const std::uint32_t children = reader.varint();
    set.firstChild_[node] = static_cast<std::uint32_t>(nextChild);
    nextChild += children;
    if (nextChild > nodeCount || (children > 0 && set.firstChild_[node] <= node)) {
      ByteReader::fail("malformed trie");
    }
    set.nodeVectors_[node] = reader.varint();
    if (set.nodeVectors_[node] > vectorCount) ByteReader::fail("vector out of range");
  }
  if (nextChild != nodeCount) ByteReader::fail("malformed trie");
  set.firstChild_[nodeCount] = nodeCount;
  for (std::uint32_t node = 0; node < nodeCount; ++node) {
    for (std::uint32_t c = set.firstChild_[node] + 1; c < set.firstChild_[node + 1]; ++c) {
      if (set.nodeSymbols_[c] <= set.nodeSymbols_[c - 1]) ByteReader::fail("children unsorted");
    }
  }

  checkCount(vectorCount, 3, reader);
  set.vectorStarts_.reserve(vectorCount + std::size_t{1});
  set.vectorStarts_.push_back(0);
  for (std::uint32_t v = 0; v < vectorCount; ++v) {
    const std::uint32_t length = reader.varint();
    if (length < 2 || length > MAX_VECTOR_LENGTH) ByteReader::fail("vector length");
    const auto vector = reader.take(length);
    if (std::any_of(vector.begin() + 1, vector.end(), [](std::uint8_t d) { return d > 9; })) {
      ByteReader::fail("digit out of range");
    }
    set.vectorBytes_.insert(set.vectorBytes_.end(), vector.begin(), vector.end());
    set.vectorStarts_.push_back(static_cast<std::uint32_t>(set.vectorBytes_.size()));
  }

  const auto exceptionText = reader.take(exceptionBytes);
  if (reader.remaining() != 0) ByteReader::fail("trailing bytes");
  std::string_view text(reinterpret_cast<const char*>(exceptionText.data()), exceptionText.size());
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    Exception entry;
    if (!parseExceptionWord(text.substr(0, end), entry.word, entry.after)) {
      ByteReader::fail("malformed exception");
    }
    set.exceptions_.push_back(std::move(entry));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  std::stable_sort(set.exceptions_.begin(), set.exceptions_.end(),
                   [](const Exception& a, const Exception& b) { return a.word < b.word; });
  set.exceptionLengths_.assign(MAX_HYPHENATED_WORD_LENGTH + 1, false);
  for (const Exception& entry : set.exceptions_)
    set.exceptionLengths_[entry.word.size()] = true;

  set.asciiSymbols_.assign(128, NO_SYMBOL);
  set.asciiSymbols_['.'] = BOUNDARY_SYMBOL;
  for (std::size_t i = 0; i < set.alphabet_.size() && set.alphabet_[i] < 128; ++i) {
    set.asciiSymbols_[set.alphabet_[i]] = static_cast<std::uint16_t>(i + 1);
  }
  set.rootChildren_.assign(alphabetSize + std::size_t{1}, NO_NODE);
  for (std::uint32_t c = set.firstChild_[0]; c < set.firstChild_[1]; ++c) {
    set.rootChildren_[set.nodeSymbols_[c]] = c;
  }
  // Every word position starts a walk; most walks end within two letters,
  // so resolving the first two steps by table saves most of the scanning.
  if (alphabetSize <= MAX_PAIR_TABLE_ALPHABET) {
    const std::size_t stride = alphabetSize + std::size_t{1};
    set.pairChildren_.assign(stride * stride, NO_NODE);
    for (std::uint32_t first = set.firstChild_[0]; first < set.firstChild_[1]; ++first) {
      for (std::uint32_t second = set.firstChild_[first]; second < set.firstChild_[first + 1];
           ++second) {
        set.pairChildren_[set.nodeSymbols_[first] * stride + set.nodeSymbols_[second]] = second;
      }
    }
  }
  // What a step reads of a node side by side, one cache line instead of
  // three; the symbols stay apart, so scanning a node's children reads a
  // short run of them.
  set.nodes_.resize(nodeCount);
  for (std::uint32_t node = 0; node < nodeCount; ++node) {
    set.nodes_[node] = {set.firstChild_[node], set.firstChild_[node + 1], set.nodeVectors_[node]};
  }
  std::vector<std::uint32_t>().swap(set.firstChild_);
  std::vector<std::uint32_t>().swap(set.nodeVectors_);
  return set;
}

std::uint16_t PatternSet::symbolOf(char32_t lowerCaseLetter) const {
  if (lowerCaseLetter < 128) return asciiSymbols_[lowerCaseLetter];
  auto it = std::lower_bound(alphabet_.begin(), alphabet_.end(), lowerCaseLetter);
  if (it == alphabet_.end() || *it != lowerCaseLetter) return NO_SYMBOL;
  return static_cast<std::uint16_t>(it - alphabet_.begin() + 1);
}

std::uint32_t PatternSet::child(std::uint32_t node, std::uint16_t symbol) const {
  // Children are few and sorted; a linear scan beats a binary search here.
  const std::uint32_t end = nodes_[node].childEnd;
  for (std::uint32_t c = nodes_[node].firstChild; c < end; ++c) {
    if (nodeSymbols_[c] >= symbol) return nodeSymbols_[c] == symbol ? c : NO_NODE;
  }
  return NO_NODE;
}

const PatternSet::Exception* PatternSet::findException(std::u32string_view word) const {
  if (!exceptionLengths_[word.size()]) return nullptr;
  auto it = std::lower_bound(
      exceptions_.begin(), exceptions_.end(), word,
      [](const Exception& e, std::u32string_view w) { return std::u32string_view(e.word) < w; });
  return it != exceptions_.end() && it->word == word ? &*it : nullptr;
}

void PatternSet::hyphenationOffsets(std::u16string_view word, std::size_t minWordLength,
                                    std::vector<std::size_t>& offsets) const {
  offsets.clear();
  // The word framed by boundary marks, as symbols, and where each of its
  // letters starts in UTF-16 units.
  std::array<char32_t, MAX_HYPHENATED_WORD_LENGTH> lower;
  std::array<std::uint16_t, MAX_HYPHENATED_WORD_LENGTH + 2> framed;
  std::array<std::uint16_t, MAX_HYPHENATED_WORD_LENGTH + 1> unitOffsets;
  std::size_t letters = 0;
  for (std::size_t i = 0; i < word.size();) {
    if (letters == MAX_HYPHENATED_WORD_LENGTH) return;
    const auto decoded = unicode::codePointAt(word, i);
    unitOffsets[letters] = static_cast<std::uint16_t>(i);
    lower[letters++] = unicode::simpleLowercase(decoded.cp);
    i += decoded.length;
  }
  unitOffsets[letters] = static_cast<std::uint16_t>(word.size());
  if (letters < minWordLength || letters < LEFT_MIN + RIGHT_MIN) return;

  if (const Exception* exception = findException({lower.data(), letters})) {
    for (std::uint8_t after : exception->after)
      offsets.push_back(unitOffsets[after]);
    return;
  }

  const std::size_t framedLength = letters + 2;
  framed[0] = BOUNDARY_SYMBOL;
  for (std::size_t i = 0; i < letters; ++i)
    framed[i + 1] = symbolOf(lower[i]);
  framed[framedLength - 1] = BOUNDARY_SYMBOL;

  // values[k] is the inter-letter value before framed[k].
  std::array<std::uint8_t, MAX_HYPHENATED_WORD_LENGTH + 3> values;
  const std::size_t valueCount = framedLength + 1;
  std::fill_n(values.begin(), valueCount, std::uint8_t{0});
  const std::size_t stride = alphabet_.size() + 1;
  // The walks from the word's positions are independent and their second
  // steps come from a table: fetch those nodes for all walks before the
  // first one needs its own.
  if (!pairChildren_.empty()) {
    for (std::size_t start = 0; start + 1 < framedLength; ++start) {
      if (framed[start] == NO_SYMBOL || framed[start + 1] == NO_SYMBOL) continue;
      __builtin_prefetch(&nodes_[pairChildren_[framed[start] * stride + framed[start + 1]]]);
    }
  }
  for (std::size_t start = 0; start < framedLength; ++start) {
    const std::uint16_t first = framed[start];
    if (first == NO_SYMBOL) continue;
    std::uint32_t node = rootChildren_[first];
    for (std::size_t k = start + 1; node != NO_NODE; ++k) {
      if (const std::uint32_t vector = nodes_[node].vector) {
        const std::uint8_t* bytes = vectorBytes_.data() + vectorStarts_[vector - 1];
        const std::uint8_t* end = vectorBytes_.data() + vectorStarts_[vector];
        // A damaged set may claim digits beyond the word; they are dropped.
        std::size_t at = start + bytes[0];
        for (const std::uint8_t* d = bytes + 1; d < end && at < valueCount; ++d, ++at) {
          values[at] = std::max(values[at], *d);
        }
      }
      if (k == framedLength || framed[k] == NO_SYMBOL) break;
      node = k == start + 1 && !pairChildren_.empty() ? pairChildren_[first * stride + framed[k]]
                                                      : child(node, framed[k]);
    }
  }

  // A break after letter p - 1 of the word is the value before framed[p + 1].
  for (std::size_t p = LEFT_MIN; p + RIGHT_MIN <= letters; ++p) {
    if (values[p + 1] % 2 == 1) offsets.push_back(unitOffsets[p]);
  }
}

std::u16string PatternHyphenator::operator()(std::u16string_view word) const {
  std::vector<std::size_t> offsets;
  patterns->hyphenationOffsets(word, minWordLength, offsets);
  std::u16string marked;
  marked.reserve(word.size() + offsets.size());
  std::size_t copied = 0;
  for (std::size_t offset : offsets) {
    marked.append(word.substr(copied, offset - copied));
    marked.push_back(hyphen);
    copied = offset;
  }
  marked.append(word.substr(copied));
  return marked;
}

Hyphenator makePatternHyphenator(std::shared_ptr<const PatternSet> patterns, char16_t hyphen,
                                 std::size_t minWordLength) {
  return PatternHyphenator{std::move(patterns), hyphen, minWordLength};
}

}  // namespace brisle::typeset
