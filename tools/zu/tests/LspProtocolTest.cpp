// The completion list written as text is the text the JSON library writes
// for the same list, whatever the items hold.
#include "../lsp/Protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

zu_lsp::CompletionItem Item(std::string label, std::string detail, std::string owner,
                            std::string parameters, std::string type)
{
  zu_lsp::CompletionItem item;
  item.label = std::move(label);
  item.kind = 2;
  item.detail = std::move(detail);
  item.owner = std::move(owner);
  item.parameters = std::move(parameters);
  item.type = std::move(type);
  item.sortText = "0001";
  return item;
}

TEST(LspProtocol, CompletionTextIsWhatTheJsonLibraryWrites)
{
  const std::vector<std::vector<zu_lsp::CompletionItem>> lists = {
    {},
    {Item("Draw", "virtual void Draw(Canvas* canvas) const", "Shape", "(Canvas* canvas)", "void")},
    // No owner: the type describes it; neither: no label details.
    {Item("count", "int count", "", "", "int"), Item("x", "x", "", "", "")},
    {Item("f", "", "", "()", "")},
    // Quotes, backslashes, every control byte, DEL and non-ASCII text.
    {Item("q\"b\\s", "a\tb\nc\rd\be\ff", "\x01\x1f\x7f", "(\"\\\\\")", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")},
    // Not UTF-8: a lone continuation byte, a cut sequence, an overlong
    // form, a surrogate and a code point above U+10FFFF.
    {Item("\x80", "a\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80")},
  };
  for (bool incomplete : {false, true}) {
    for (const auto& items : lists) {
      zu_lsp::CompletionList list;
      list.items = items;
      list.incomplete = incomplete;
      std::string expected =
        zu_lsp::CompletionJson(list).dump(-1, ' ', false, zu_lsp::Json::error_handler_t::replace);
      EXPECT_EQ(zu_lsp::CompletionJsonText(list), expected);
    }
  }
  // Every byte value alone in a label.
  for (int c = 0; c < 256; ++c) {
    zu_lsp::CompletionList list;
    list.items.push_back(Item(std::string(1, static_cast<char>(c)), "d", "o", "", ""));
    EXPECT_EQ(zu_lsp::CompletionJsonText(list),
              zu_lsp::CompletionJson(list).dump(-1, ' ', false, zu_lsp::Json::error_handler_t::replace))
      << "byte " << c;
  }
}

}  // namespace
