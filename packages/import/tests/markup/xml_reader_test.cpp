/*
 * Checks the markup reader in its XML and HTML modes, and the decoding of character entities.
 * Input text is parsed into a tree, the tree is written out as one compact string, and that string
 * is compared with the expected one. Much of the input is malformed on purpose, because the reader
 * is expected to build a tree from it and not to fail. One test measures the depth of the tree
 * directly, as a limit applies to the number of open elements.
 */
#include <gtest/gtest.h>

#include <string>

#include "brisle/import/markup.h"

namespace brisle::import {
namespace {

// A compact rendering of a tree: elements as name[attr=value](children),
// text quoted.
std::string shape(const MarkupNode& node) {
  // Quotes inside the text are not escaped, so the expected string for a script may hold quotes of
  // its own.
  if (node.isText()) return "'" + node.text + "'";
  std::string out = node.name;
  for (const auto& [name, value] : node.attrs)
    out += "[" + name + "=" + value + "]";
  if (!node.children.empty()) {
    out += "(";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      if (i > 0) out += ",";
      out += shape(node.children[i]);
    }
    out += ")";
  }
  return out;
}

// The html flag chooses the rules for the case: lower-case names, implied end tags, elements
// without content such as br, and raw script text.
struct TreeCase {
  const char* input;
  bool html;
  const char* expected;
};

class ParseXmlTest : public testing::TestWithParam<TreeCase> {};

TEST_P(ParseXmlTest, BuildsTheTree) {
  const TreeCase& c = GetParam();
  EXPECT_EQ(shape(parseXml(c.input, MarkupOptions{c.html})), c.expected) << c.input;
}

// A "<" that no name follows is plain text. An attribute without a value gets an empty one, and an
// unclosed quote takes the rest of the input. In HTML mode a new p, div or li ends an open
// paragraph, and a new li ends the previous item but not one outside a nested list. Script and
// style text is kept raw, whereas a title has its entities decoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseXmlTest,
    testing::Values(
        TreeCase{"<w:p><w:r><w:t>Hi</w:t></w:r></w:p>", false, "#root(w:p(w:r(w:t('Hi'))))"},
        TreeCase{"<a x=\"1\" y='2' z=3 flag/>", false, "#root(a[x=1][y=2][z=3][flag=])"},
        TreeCase{"a &amp; b<!-- c --><![CDATA[<&>]]>d", false, "#root('a & b<&>d')"},
        TreeCase{"<?xml version='1.0'?><!DOCTYPE x [<!ENTITY y 'z'>]><x/>", false, "#root(x)"},
        // An end tag closes everything opened after its element; a stray
        // one is ignored.
        TreeCase{"<a><b><c>t</a>u</q>", false, "#root(a(b(c('t'))),'u')"},
        TreeCase{"1 < 2 <3", false, "#root('1 < 2 <3')"},
        TreeCase{"<A HREF=x>T</A>", true, "#root(a[href=x]('T'))"},
        TreeCase{"<A HREF=x>T</A>", false, "#root(A[HREF=x]('T'))"},
        TreeCase{"<p>one<p>two<div>three</div>", true, "#root(p('one'),p('two'),div('three'))"},
        TreeCase{"<ul><li>a<li>b<ul><li>c</ul></ul>", true,
                 "#root(ul(li('a'),li('b',ul(li('c')))))"},
        TreeCase{"<table><tr><td>a<td>b<tr><td>c</table>", true,
                 "#root(table(tr(td('a'),td('b')),tr(td('c'))))"},
        TreeCase{"<td><p>x<li>y", true, "#root(td(p('x'),li('y')))"},
        // A block inside a later cell leaves the paragraph around it open.
        TreeCase{"<p>x<td>y<div>z", true, "#root(p('x',td('y',div('z'))))"},
        TreeCase{"a<br>b<img src=i.png>c", true, "#root('a',br,'b',img[src=i.png],'c')"},
        TreeCase{"<script>if (a<b) x='</p>';</script>t", true,
                 "#root(script('if (a<b) x='</p>';'),'t')"},
        TreeCase{"<title>A &amp; B</title><style>p{a:&amp;}</style>", true,
                 "#root(title('A & B'),style('p{a:&amp;}'))"},
        TreeCase{"<script>never closed", true, "#root(script('never closed'))"},
        TreeCase{"<p title=\"unterminated>x", true, "#root(p[title=unterminated>x])"}));

TEST(ParseXml, KeepsAtMostTheOpenElementLimit) {
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += "<d>";
  text += "deep";
  const MarkupNode root = parseXml(text);
  std::size_t depth = 0;
  const MarkupNode* node = &root;
  // Follows the first child at each level. Past the limit, that child is the first element that
  // was added without being opened, which explains the extra one in the expected depth.
  while (!node->children.empty() && node->children.front().isElement()) {
    node = &node->children.front();
    ++depth;
  }
  // The deeper elements were added to the innermost open one, not entered.
  EXPECT_EQ(depth, MAX_OPEN_ELEMENTS + 1);
  // The element reached here was never opened, so later tags and the text became its siblings. The
  // text is still found from the root.
  EXPECT_EQ(node->children.size(), 0u);
  EXPECT_EQ(root.textContent(), "deep");
}

struct EntityCase {
  const char* input;
  const char* expected;
};

class DecodeEntitiesTest : public testing::TestWithParam<EntityCase> {};

TEST_P(DecodeEntitiesTest, Decodes) {
  EXPECT_EQ(decodeEntities(GetParam().input), GetParam().expected) << GetParam().input;
}

// Zero, values above 10FFFF hex and numbers too large for 32 bits all become the replacement
// character. A known name such as copy works without its semicolon, names are case-sensitive, as
// the two daggers show, and an unknown name stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeEntitiesTest,
    testing::Values(EntityCase{"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
                    EntityCase{"&#65;&#x42;&#X43;", "ABC"},
                    EntityCase{"&#150;", "\u2013"},  // read through Windows-1252
                    EntityCase{"&#129;", "\u0081"},  // unassigned there: kept
                    EntityCase{"&#0;&#x110000;&#99999999999;", "\uFFFD\uFFFD\uFFFD"},
                    EntityCase{"&#65", "&#65"},  // numeric references need ";"
                    EntityCase{"&nbsp;&yuml;&iexcl;", "\u00A0\u00FF\u00A1"},
                    EntityCase{"&copy 2024", "\u00A9 2024"},
                    EntityCase{"&Dagger;&dagger;&check;&star;", "\u2021\u2020\u2713\u2606"},
                    EntityCase{"&unknown; & &;", "&unknown; & &;"}));

}  // namespace
}  // namespace brisle::import
