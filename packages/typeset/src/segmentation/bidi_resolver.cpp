/*
 * Resolves the embedding levels of one paragraph by the Unicode Bidirectional Algorithm. Isolates
 * are matched first, since explicit levels and run sequences both rely on the matches; explicit
 * levels then split the text into isolating run sequences, and each sequence goes through the
 * weak, bracket, neutral and implicit rules in that order. Working classes change from rule to
 * rule while the initial ones stay intact for later lookups. Characters that rule X9 removes keep
 * their place in the arrays, but are left out of the sequences and get a level at the very end.
 */
#include "segmentation/bidi_resolver.h"

#include <algorithm>
#include <vector>

namespace brisle::typeset::bidi {

namespace {

using BC = BidiClass;

bool isIsolateInitiator(BC c) {
  return c == BC::LRI || c == BC::RLI || c == BC::FSI;
}

// Nothing is really deleted, so indices stay aligned with the input; code that looks at neighbours
// has to skip these characters itself.
bool isRemovedByX9(BC c) {
  return c == BC::RLE || c == BC::LRE || c == BC::RLO || c == BC::LRO || c == BC::PDF ||
         c == BC::BN;
}

// Neutral and isolate formatting characters, as rules N1 and N2 see them.
bool isNeutralOrIsolate(BC c) {
  return c == BC::B || c == BC::S || c == BC::WS || c == BC::ON || isIsolateInitiator(c) ||
         c == BC::PDI;
}

// Strong direction for N0-N2: numbers count as right to left.
BC strongDirection(BC c) {
  switch (c) {
    case BC::L:
      return BC::L;
    case BC::R:
    case BC::AL:
    case BC::EN:
    case BC::AN:
      return BC::R;
    // ON stands for "no direction" here, which the bracket search tests for.
    default:
      return BC::ON;
  }
}

BC directionOfLevel(std::uint8_t level) {
  return (level & 1) ? BC::R : BC::L;
}

// Bracket pairs compare canonical equivalents alike: U+2329/U+232A are
// U+3008/U+3009.
char32_t canonicalBracket(char32_t cp) {
  if (cp == 0x2329) return 0x3008;
  if (cp == 0x232A) return 0x3009;
  return cp;
}

// Works for a single run, because types_ is rewritten on the way. The spans are views: the
// caller's arrays must outlive the object and have equal lengths.
class ParagraphResolver {
 public:
  ParagraphResolver(std::span<const char32_t> cps, std::span<const BidiClass> classes,
                    std::uint8_t paragraphLevel, std::span<std::uint8_t> levels)
      : cps_(cps),
        initial_(classes),
        types_(classes.begin(), classes.end()),
        levels_(levels),
        paragraphLevel_(paragraphLevel),
        matchingPdi_(cps.size(), NONE),
        matchedPdi_(cps.size(), false) {}

  void run() {
    matchIsolates();
    explicitLevels();
    // sos and eos compare explicit levels, before any sequence is resolved.
    explicit_.assign(levels_.begin(), levels_.end());
    // The sequences are built once, before the first is resolved, while levels_ still holds the
    // explicit levels that define the runs.
    for (const std::vector<std::size_t>& sequence : isolatingRunSequences()) {
      resolveSequence(sequence);
    }
    // Removed characters follow the character before them.
    for (std::size_t i = 0; i < cps_.size(); ++i) {
      // Going forwards lets several removed characters in a row all copy the level of the last
      // kept one.
      if (isRemovedByX9(initial_[i])) levels_[i] = i == 0 ? paragraphLevel_ : levels_[i - 1];
    }
  }

 private:
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  // BD9: the PDI that closes each isolate initiator.
  void matchIsolates() {
    // A PDI closes the innermost open initiator. In RLI, a, LRI, b, PDI the PDI at 4 closes the
    // LRI at 2, and the RLI at 0 keeps NONE. A PDI with nothing open stays unmatched.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < cps_.size(); ++i) {
      if (isIsolateInitiator(initial_[i])) {
        open.push_back(i);
      } else if (initial_[i] == BC::PDI && !open.empty()) {
        matchingPdi_[open.back()] = i;
        matchedPdi_[i] = true;
        open.pop_back();
      }
    }
  }

  // X1-X8.
  void explicitLevels() {
    struct Status {
      std::uint8_t level;
      BC override;  // ON for none
      bool isolate;
    };
    std::vector<Status> stack;
    // Every push has a higher level than the entry below it and none exceeds MAX_DEPTH, so this
    // capacity suffices.
    stack.reserve(MAX_DEPTH + 2);
    stack.push_back({paragraphLevel_, BC::ON, false});
    // Initiators too deep to push are counted instead. Their closing characters lower the count
    // rather than pop, which keeps the stack paired with the entries really pushed.
    std::size_t overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;

    // The next odd level for right to left, the next even one for left to right: from 0 these are
    // 1 and 2, from 1 they are 3 and 2.
    const auto nextLevel = [&](bool rtl) {
      const std::uint8_t current = stack.back().level;
      return static_cast<std::uint8_t>(rtl ? (current + 1) | 1 : (current + 2) & ~1);
    };
    // An override replaces the working class only; initial_ still shows isolates, marks and
    // removed characters for what they are.
    const auto applyOverride = [&](std::size_t i) {
      levels_[i] = stack.back().level;
      if (stack.back().override != BC::ON) types_[i] = stack.back().override;
    };

    for (std::size_t i = 0; i < cps_.size(); ++i) {
      BC type = initial_[i];
      switch (type) {
        case BC::RLE:
        case BC::LRE:
        case BC::RLO:
        case BC::LRO: {
          const bool rtl = type == BC::RLE || type == BC::RLO;
          const std::uint8_t level = nextLevel(rtl);
          levels_[i] = stack.back().level;
          if (level <= MAX_DEPTH && overflowIsolates == 0 && overflowEmbeddings == 0) {
            const BC override = type == BC::RLO ? BC::R : (type == BC::LRO ? BC::L : BC::ON);
            stack.push_back({level, override, false});
          } else if (overflowIsolates == 0) {
            // Inside an overflowing isolate embeddings aren't counted, matching the PDF case,
            // which closes nothing there.
            ++overflowEmbeddings;
          }
          break;
        }
        case BC::RLI:
        case BC::LRI:
        case BC::FSI: {
          // The initiator takes the level outside the isolate, so this must come before the push.
          // Its PDI gets the same level after the pop, which lets the sequence continue across the
          // isolate.
          applyOverride(i);
          bool rtl = type == BC::RLI;
          if (type == BC::FSI) {
            // An FSI looks for its direction up to its own PDI, or to the paragraph's end if it
            // has none; with no strong character found it acts as LRI.
            const std::size_t end = matchingPdi_[i] == NONE ? cps_.size() : matchingPdi_[i];
            rtl = firstStrongLevel(initial_.subspan(i + 1, end - i - 1), true).value_or(0) == 1;
          }
          const std::uint8_t level = nextLevel(rtl);
          if (level <= MAX_DEPTH && overflowIsolates == 0 && overflowEmbeddings == 0) {
            ++validIsolates;
            stack.push_back({level, BC::ON, true});
          } else {
            ++overflowIsolates;
          }
          break;
        }
        case BC::PDI:
          if (overflowIsolates > 0) {
            --overflowIsolates;
          } else if (validIsolates > 0) {
            // Closing an isolate also closes the embeddings left open inside it, pushed or
            // overflowing. validIsolates above 0 guarantees that the loop meets an isolate entry.
            overflowEmbeddings = 0;
            while (!stack.back().isolate)
              stack.pop_back();
            stack.pop_back();
            --validIsolates;
          }
          applyOverride(i);
          break;
        case BC::PDF:
          levels_[i] = stack.back().level;
          if (overflowIsolates > 0) {
            // inside an overflowing isolate: nothing to close
          } else if (overflowEmbeddings > 0) {
            --overflowEmbeddings;
          } else if (!stack.back().isolate && stack.size() >= 2) {
            // A PDF can't reach out of the isolate it stands in, and the paragraph's own entry at
            // the bottom is never popped.
            stack.pop_back();
          }
          break;
        case BC::B:
          levels_[i] = paragraphLevel_;
          break;
        case BC::BN:
          levels_[i] = stack.back().level;
          break;
        default:
          applyOverride(i);
          break;
      }
    }
  }

  // X10 (BD13): level runs chained across isolates, removed characters
  // left out.
  std::vector<std::vector<std::size_t>> isolatingRunSequences() const {
    // With levels 0 0 1 0 0 for L, RLI, R, PDI, L the runs are {0, 1}, {2} and {3, 4}, and the
    // sequences {0, 1, 3, 4} and {2}. The text around an isolate is thus resolved as if its
    // content were a single neutral gap.
    std::vector<std::vector<std::size_t>> runs;
    for (std::size_t i = 0; i < cps_.size(); ++i) {
      if (isRemovedByX9(initial_[i])) continue;
      if (runs.empty() || levels_[runs.back().back()] != levels_[i]) {
        runs.emplace_back();
      }
      runs.back().push_back(i);
    }
    // Which run starts at a given PDI.
    std::vector<std::size_t> runStartingAt(cps_.size(), NONE);
    for (std::size_t r = 0; r < runs.size(); ++r)
      runStartingAt[runs[r].front()] = r;

    std::vector<std::vector<std::size_t>> sequences;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const std::size_t first = runs[r].front();
      if (initial_[first] == BC::PDI && matchedPdi_[first]) continue;  // continues a sequence
      std::vector<std::size_t> sequence = runs[r];
      for (;;) {
        const std::size_t last = sequence.back();
        // An empty isolate needs no chaining: its initiator and PDI are neighbours at one level
        // and already share a run.
        if (!isIsolateInitiator(initial_[last]) || matchingPdi_[last] == NONE) break;
        const std::size_t next = runStartingAt[matchingPdi_[last]];
        if (next == NONE) break;
        sequence.insert(sequence.end(), runs[next].begin(), runs[next].end());
      }
      sequences.push_back(std::move(sequence));
    }
    return sequences;
  }

  // Reads explicit_ because levels_ may already have been raised by a sequence resolved earlier.
  std::uint8_t levelBefore(std::size_t index) const {
    for (std::size_t i = index; i-- > 0;) {
      if (!isRemovedByX9(initial_[i])) return explicit_[i];
    }
    return paragraphLevel_;
  }

  std::uint8_t levelAfter(std::size_t index) const {
    // A sequence that ends in an initiator found no PDI to continue from, so its end is compared
    // with the paragraph level, not with the isolate's content.
    if (isIsolateInitiator(initial_[index])) return paragraphLevel_;
    for (std::size_t i = index + 1; i < cps_.size(); ++i) {
      if (!isRemovedByX9(initial_[i])) return explicit_[i];
    }
    return paragraphLevel_;
  }

  void resolveSequence(const std::vector<std::size_t>& seq) {
    // One level holds for the whole sequence, since chained runs share it. The higher side decides
    // each border: a level 1 sequence after level 0 text starts with sos R.
    const std::uint8_t level = levels_[seq.front()];
    const BC sos = directionOfLevel(std::max(level, levelBefore(seq.front())));
    const BC eos = directionOfLevel(std::max(level, levelAfter(seq.back())));
    const std::size_t n = seq.size();
    // Positions count within the sequence, so k - 1 and k + 1 can lie on either side of a whole
    // isolate.
    const auto type = [&](std::size_t k) -> BC& { return types_[seq[k]]; };

    // W1: marks take the type of what they follow; after isolates, ON.
    for (std::size_t k = 0; k < n; ++k) {
      if (type(k) != BC::NSM) continue;
      if (k == 0) {
        type(k) = sos;
      } else {
        // The character before is already resolved, so a row of marks passes the same type along.
        const BC before = type(k - 1);
        type(k) = isIsolateInitiator(before) || before == BC::PDI ? BC::ON : before;
      }
    }
    // W2 and W3: European numbers after Arabic letters are Arabic numbers.
    BC lastStrong = sos;
    for (std::size_t k = 0; k < n; ++k) {
      const BC t = type(k);
      if (t == BC::L || t == BC::R || t == BC::AL) lastStrong = t;
      if (t == BC::EN && lastStrong == BC::AL) type(k) = BC::AN;
    }
    // Only now may AL merge into R; earlier, W2 could no longer tell which numbers follow Arabic
    // letters.
    for (std::size_t k = 0; k < n; ++k) {
      if (type(k) == BC::AL) type(k) = BC::R;
    }
    // W4: a single separator between two numbers of one kind joins them.
    for (std::size_t k = 1; k + 1 < n; ++k) {
      // Both neighbours must be numbers, so EN CS EN becomes three EN, while two separators in a
      // row stay as they are.
      const BC t = type(k), before = type(k - 1), after = type(k + 1);
      if (t == BC::ES && before == BC::EN && after == BC::EN) {
        type(k) = BC::EN;
      } else if (t == BC::CS && before == after && (before == BC::EN || before == BC::AN)) {
        type(k) = before;
      }
    }
    // W5: terminators next to European numbers become numbers.
    for (std::size_t k = 0; k < n;) {
      if (type(k) != BC::ET) {
        ++k;
        continue;
      }
      // The run is taken as a whole, so in ET ET EN both terminators become numbers, not just the
      // nearer one. Numbers that W2 made AN don't attract them.
      std::size_t end = k;
      while (end < n && type(end) == BC::ET)
        ++end;
      const bool nextToNumber =
          (k > 0 && type(k - 1) == BC::EN) || (end < n && type(end) == BC::EN);
      if (nextToNumber) {
        for (std::size_t j = k; j < end; ++j)
          type(j) = BC::EN;
      }
      k = end;
    }
    // W6: remaining separators and terminators are neutral.
    for (std::size_t k = 0; k < n; ++k) {
      const BC t = type(k);
      if (t == BC::ES || t == BC::ET || t == BC::CS) type(k) = BC::ON;
    }
    // W7: European numbers in left-to-right context are L.
    lastStrong = sos;
    // Runs after W5 so that terminators turned into EN become L together with their number.
    for (std::size_t k = 0; k < n; ++k) {
      const BC t = type(k);
      if (t == BC::L || t == BC::R) lastStrong = t;
      if (t == BC::EN && lastStrong == BC::L) type(k) = BC::L;
    }

    // Brackets come before the other neutrals, which can then use a resolved bracket as a strong
    // neighbour.
    resolveBrackets(seq, sos, level);

    // N1 and N2: neutrals between two like directions take it, others the
    // embedding direction.
    const BC embedding = directionOfLevel(level);
    for (std::size_t k = 0; k < n;) {
      if (!isNeutralOrIsolate(type(k))) {
        ++k;
        continue;
      }
      std::size_t end = k;
      while (end < n && isNeutralOrIsolate(type(end)))
        ++end;
      const BC before = k == 0 ? sos : strongDirection(type(k - 1));
      const BC after = end == n ? eos : strongDirection(type(end));
      // Numbers count as R here: R WS EN gives the space R even at level 0. Between R and L the
      // sides differ, and at level 0 the space becomes L.
      const BC resolved = before == after ? before : embedding;
      for (std::size_t j = k; j < end; ++j)
        type(j) = resolved;
      k = end;
    }

    // I1 and I2.
    for (std::size_t k = 0; k < n; ++k) {
      const BC t = type(k);
      // Levels only go up, to the parity the type needs: from 0, R goes to 1 and numbers to 2;
      // from 1, R stays and L or numbers go to 2.
      std::uint8_t& l = levels_[seq[k]];
      if ((l & 1) == 0) {
        if (t == BC::R) {
          l += 1;
        } else if (t == BC::AN || t == BC::EN) {
          l += 2;
        }
      } else if (t == BC::L || t == BC::EN || t == BC::AN) {
        l += 1;
      }
    }
  }

  // N0: paired brackets take the direction of what they enclose, or of the
  // context before them.
  void resolveBrackets(const std::vector<std::size_t>& seq, BC sos, std::uint8_t level) {
    constexpr std::size_t MAX_OPEN_BRACKETS = 63;  // BD16
    struct Open {
      char32_t closing;
      std::size_t position;
    };
    std::vector<Open> open;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const std::size_t n = seq.size();
    for (std::size_t k = 0; k < n; ++k) {
      // A bracket under an override already has a strong type and takes no part in pairing.
      if (types_[seq[k]] != BC::ON) continue;
      const model::unicode::BracketPair bracket = model::unicode::bracketPair(cps_[seq[k]]);
      if (bracket.type == model::unicode::BracketType::Open) {
        if (open.size() == MAX_OPEN_BRACKETS) break;
        open.push_back({canonicalBracket(bracket.pair), k});
      } else if (bracket.type == model::unicode::BracketType::Close) {
        const char32_t closing = canonicalBracket(cps_[seq[k]]);
        for (std::size_t s = open.size(); s-- > 0;) {
          if (open[s].closing == closing) {
            pairs.emplace_back(open[s].position, k);
            // Drops the matched opening bracket and any opened after it. In "([)]" the round pair
            // matches, the square one is discarded, and the final "]" finds no partner.
            open.resize(s);
            break;
          }
        }
      }
    }
    // Pairs were found in order of their closing brackets. Sorting by the opening one resolves
    // outer pairs first, so that inner pairs see the outer bracket's new type as context.
    std::sort(pairs.begin(), pairs.end());

    const BC embedding = directionOfLevel(level);
    const BC opposite = embedding == BC::L ? BC::R : BC::L;
    for (const auto& [from, to] : pairs) {
      bool foundEmbedding = false, foundOpposite = false;
      for (std::size_t k = from + 1; k < to; ++k) {
        const BC d = strongDirection(types_[seq[k]]);
        // One character in the embedding direction settles the pair, whatever else it encloses.
        if (d == embedding) {
          foundEmbedding = true;
          break;
        }
        if (d == opposite) foundOpposite = true;
      }
      BC resolved = BC::ON;
      if (foundEmbedding) {
        resolved = embedding;
      } else if (foundOpposite) {
        BC context = sos;
        // The search goes back from the opening bracket and falls back on sos. At level 0, R ( R )
        // makes the brackets R, but L ( R ) makes them L.
        for (std::size_t k = from; k-- > 0;) {
          const BC d = strongDirection(types_[seq[k]]);
          if (d != BC::ON) {
            context = d;
            break;
          }
        }
        resolved = context == opposite ? opposite : embedding;
      }
      // Without a strong type inside, the pair stays neutral and is left to N1 and N2.
      if (resolved == BC::ON) continue;
      for (const std::size_t k : {from, to}) {
        types_[seq[k]] = resolved;
        // Marks that followed the bracket (made ON by W1) follow it again.
        for (std::size_t j = k + 1; j < n && initial_[seq[j]] == BC::NSM; ++j) {
          types_[seq[j]] = resolved;
        }
      }
    }
  }

  std::span<const char32_t> cps_;
  // Classes as given, never changed; matching, removal and mark checks rely on them.
  std::span<const BidiClass> initial_;
  // Working classes, which overrides and then the W and N rules rewrite.
  std::vector<BidiClass> types_;
  // The caller's storage: explicit levels first, final ones once run ends.
  std::span<std::uint8_t> levels_;
  std::vector<std::uint8_t> explicit_;
  std::uint8_t paragraphLevel_;
  // Filled at the indices of closed initiators; NONE everywhere else.
  std::vector<std::size_t> matchingPdi_;
  std::vector<bool> matchedPdi_;
};

}  // namespace

// Rules P2 and P3: text inside isolates is skipped, so RLI R PDI L gives 0. After an initiator
// that is never closed, everything that follows is skipped. An empty result leaves the default to
// the caller. With isolateEnds, a PDI that closes nothing within the span ends the search;
// otherwise it is ignored.
std::optional<std::uint8_t> firstStrongLevel(std::span<const BidiClass> classes, bool isolateEnds) {
  std::size_t isolateDepth = 0;
  for (const BC c : classes) {
    if (isIsolateInitiator(c)) {
      ++isolateDepth;
    } else if (c == BC::PDI) {
      if (isolateDepth > 0) {
        --isolateDepth;
      } else if (isolateEnds) {
        return std::nullopt;
      }
    } else if (c == BC::B) {
      return std::nullopt;
    } else if (isolateDepth == 0) {
      if (c == BC::L) return 0;
      if (c == BC::R || c == BC::AL) return 1;
    }
  }
  return std::nullopt;
}

// Expects one paragraph, with a separator at most at its end, and three spans of equal length;
// levels is overwritten in place.
void resolveParagraph(std::span<const char32_t> cps, std::span<const BidiClass> classes,
                      std::uint8_t paragraphLevel, std::span<std::uint8_t> levels) {
  ParagraphResolver(cps, classes, paragraphLevel, levels).run();
}

}  // namespace brisle::typeset::bidi
