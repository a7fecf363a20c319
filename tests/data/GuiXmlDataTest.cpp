// The GUI's XML files (layouts, looks, schemes, imagesets, fonts) are well-formed
// XML: the game's reader forgives a bare "<" or "&" in a value, a strict reader
// does not, and neither does any tool that edits them.
#include <gtest/gtest.h>

#include <expat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "" when the text is well-formed, else "line n: why".
std::string XmlFault(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  std::string fault;
  if (XML_Parse(parser, text.data(), (int)text.size(), 1) != XML_STATUS_OK) {
    fault = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
            XML_ErrorString(XML_GetErrorCode(parser));
  }
  XML_ParserFree(parser);
  return fault;
}

TEST(GuiXmlDataTest, TheReaderFindsTheFaultsTheGamesReaderForgives) {
  EXPECT_EQ(XmlFault("<a b=\"&lt;\"/>"), "");
  for (const char* bad : {"<a b=\"<\"/>", "<a b=\"x & y\"/>", "<a><b></a>", "<a/><b/>"}) EXPECT_NE(XmlFault(bad), "") << bad;
  EXPECT_EQ(XmlFault("<a>\n<b c=\"<\"/>\n</a>").rfind("line 2:", 0), 0u) << "names the line";
}

TEST(GuiXmlDataTest, EveryGuiXmlFileIsWellFormed) {
  const std::set<std::string> kinds = {".layout", ".looknfeel", ".scheme", ".imageset", ".font"};
  int layouts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(BRINEMARK_SOURCE_DIR) / "data" / "gui")) {
    if (!kinds.count(entry.path().extension().string())) continue;
    layouts += entry.path().extension() == ".layout";
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string fault = XmlFault(text.str());
    EXPECT_EQ(fault, "") << fs::relative(entry.path(), BRINEMARK_SOURCE_DIR).generic_string() << ", " << fault;
  }
  EXPECT_GE(layouts, 40);
}

}  // namespace
