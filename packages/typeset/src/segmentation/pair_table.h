#pragma once

// The UAX #14 pair table, derived at compile time from the rules it encodes
// rather than typed in, so each entry can be traced to a rule.
//
// An entry answers, for the class of the last non-space character before a
// position ("before") and the class of the character after it ("after"),
// whether a line may end there: always (direct), only when spaces come
// between (indirect), never (prohibited), and for combining marks whether
// they attach (combining indirect) or, after spaces, also never break
// (combining prohibited). Rules that need more context than one pair (LB8a,
// LB21a, the numeric sequences of LB25, LB30a) are applied by the caller.
//
// Beyond the 33 classes of UAX #14 the table has three of its own: opening
// and closing punctuation of East Asian width F, W or H, which LB30 keeps
// apart from letters, and unassigned pictographic code points, which LB30b
// joins with emoji modifiers.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace brisle::typeset::linebreak {

enum class Lb : std::uint8_t {
  OP,
  CL,
  CP,
  QU,
  GL,
  NS,
  EX,
  SY,
  IS,
  PR,
  PO,
  NU,
  AL,
  HL,
  ID,
  IN,
  HY,
  BA,
  BB,
  B2,
  ZW,
  CM,
  WJ,
  H2,
  H3,
  JL,
  JV,
  JT,
  RI,
  EB,
  EM,
  ZWJ,
  CB,
  OP_WIDE,
  CP_WIDE,
  ID_PICTOGRAPHIC,
  // Not in the table: handled before it is consulted.
  SP,
  BK,
  CR,
  LF,
  NL,
};

inline constexpr std::size_t TABLE_CLASSES = static_cast<std::size_t>(Lb::ID_PICTOGRAPHIC) + 1;

enum class Action : std::uint8_t {
  Direct,
  Indirect,
  CombiningIndirect,
  CombiningProhibited,
  Prohibited,
};

namespace rules {

constexpr bool in(Lb c, std::initializer_list<Lb> set) {
  for (Lb member : set) {
    if (member == c) return true;
  }
  return false;
}

// Whether the rules from LB11 on keep `before` and `after` together when
// they are adjacent. Rules apply in order; the first that matches decides.
constexpr bool joinedWhenAdjacent(Lb b, Lb a) {
  using enum Lb;
  if (a == WJ || b == WJ) return true;                    // LB11
  if (b == GL) return true;                               // LB12
  if (a == GL && !in(b, {BA, HY})) return true;           // LB12a
  if (in(a, {CL, CP, CP_WIDE, EX, IS, SY})) return true;  // LB13
  if (in(b, {OP, OP_WIDE})) return true;                  // LB14
  if (b == QU && in(a, {OP, OP_WIDE})) return true;       // LB15
  if (in(b, {CL, CP, CP_WIDE}) && a == NS) return true;   // LB16
  if (b == B2 && a == B2) return true;                    // LB17
  if (a == QU || b == QU) return true;                    // LB19
  if (a == CB || b == CB) return false;                   // LB20
  if (in(a, {BA, HY, NS}) || b == BB) return true;        // LB21
  if (b == SY && a == HL) return true;                    // LB21b
  if (a == IN) return true;                               // LB22
  if (in(b, {AL, HL}) && a == NU) return true;            // LB23
  if (b == NU && in(a, {AL, HL})) return true;
  if (b == PR && in(a, {ID, ID_PICTOGRAPHIC, EB, EM})) return true;  // LB23a
  if (in(b, {ID, ID_PICTOGRAPHIC, EB, EM}) && a == PO) return true;
  if (in(b, {PR, PO}) && in(a, {AL, HL})) return true;  // LB24
  if (in(b, {AL, HL}) && in(a, {PR, PO})) return true;
  // LB25 as numbers are tailored (UAX #14, example 7): the pairs that hold
  // whatever surrounds them. The rest needs the surrounding number.
  if (in(b, {PR, PO, OP, OP_WIDE, HY, NU}) && a == NU) return true;
  if (b == NU && in(a, {PO, PR})) return true;
  if (b == JL && in(a, {JL, JV, H2, H3})) return true;  // LB26
  if (in(b, {JV, H2}) && in(a, {JV, JT})) return true;
  if (in(b, {JT, H3}) && a == JT) return true;
  if (in(b, {JL, JV, JT, H2, H3}) && a == PO) return true;  // LB27
  if (b == PR && in(a, {JL, JV, JT, H2, H3})) return true;
  if (in(b, {AL, HL}) && in(a, {AL, HL})) return true;  // LB28
  if (b == IS && in(a, {AL, HL})) return true;          // LB29
  if (in(b, {AL, HL, NU}) && a == OP) return true;      // LB30
  if (b == CP && in(a, {AL, HL, NU})) return true;
  if (b == RI && a == RI) return true;                       // LB30a, pairs counted by the caller
  if (in(b, {EB, ID_PICTOGRAPHIC}) && a == EM) return true;  // LB30b
  return false;                                              // LB31
}

// Whether the rules keep them together across spaces (the SP* rules).
constexpr bool joinedAcrossSpaces(Lb b, Lb a) {
  using enum Lb;
  if (a == WJ) return true;                               // LB11
  if (in(a, {CL, CP, CP_WIDE, EX, IS, SY})) return true;  // LB13
  if (in(b, {OP, OP_WIDE})) return true;                  // LB14
  if (b == QU && in(a, {OP, OP_WIDE})) return true;       // LB15
  if (in(b, {CL, CP, CP_WIDE}) && a == NS) return true;   // LB16
  if (b == B2 && a == B2) return true;                    // LB17
  return false;                                           // LB18
}

constexpr Action action(Lb b, Lb a) {
  using enum Lb;
  // CM and ZWJ never stand before a position as a base: they attach to
  // the character before them, or count as AL (LB9, LB10).
  if (b == CM || b == ZWJ) b = AL;
  if (a == ZW) return Action::Prohibited;  // LB7
  if (b == ZW) return Action::Direct;      // LB8
  if (a == CM || a == ZWJ) {
    // Attached when adjacent (LB9); after spaces a mark is a letter (LB10).
    return joinedAcrossSpaces(b, AL) ? Action::CombiningProhibited : Action::CombiningIndirect;
  }
  if (joinedAcrossSpaces(b, a)) return Action::Prohibited;
  if (joinedWhenAdjacent(b, a)) return Action::Indirect;
  return Action::Direct;
}

}  // namespace rules

using PairTable = std::array<std::array<Action, TABLE_CLASSES>, TABLE_CLASSES>;

constexpr PairTable makePairTable() {
  PairTable table{};
  for (std::size_t b = 0; b < TABLE_CLASSES; ++b) {
    for (std::size_t a = 0; a < TABLE_CLASSES; ++a) {
      table[b][a] = rules::action(static_cast<Lb>(b), static_cast<Lb>(a));
    }
  }
  return table;
}

inline constexpr PairTable PAIR_TABLE = makePairTable();

inline Action pairAction(Lb before, Lb after) {
  return PAIR_TABLE[static_cast<std::size_t>(before)][static_cast<std::size_t>(after)];
}

}  // namespace brisle::typeset::linebreak
