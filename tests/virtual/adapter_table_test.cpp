// The adapter table against what reads it: the machine it builds, the display the BIOS
// then finds, and the lists of adapters written for people (the host's docs, the
// manual page), which must name every row, in its order, and the page's choices, which the
// page build takes from it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pc/virtual/machine/config.h"
#include "pc/virtual/machine/machine.h"

namespace pcv {
namespace {

std::string source_file(const std::string& path) {
  std::ifstream in(std::string(MAPX_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> table_names() {
  std::vector<std::string> out;
  for (const AdapterInfo& a : kAdapters) out.emplace_back(a.name);
  return out;
}

TEST(AdapterTable, BuildsItsCardsAndTheBiosFindsItsDisplay) {
  for (const AdapterInfo& a : kAdapters) {
    SCOPED_TRACE(a.name);
    Config config;
    config.adapter = a.adapter;
    Machine m(config);
    EXPECT_EQ(m.mono.present(), a.cards.mono);
    EXPECT_EQ(m.mono.present() && m.mono.hercules(), a.cards.hercules);
    EXPECT_EQ(m.cga.present(), a.cards.cga);
    EXPECT_EQ(m.ega.present(), a.cards.ega);
    EXPECT_EQ(m.ega.present() && m.ega.vga(), a.cards.vga);
    EXPECT_EQ(m.ega.present() && m.ega.mono_display(), a.cards.mono_display);
    EXPECT_EQ(m.ega.present() && m.ega.enhanced_display(), a.cards.enhanced_display);
    EXPECT_EQ(VideoBios::display(m), a.display);
    EXPECT_EQ(&adapter_info(a.adapter), &a);
  }
}

TEST(AdapterTable, NameListWrapsBetweenNames) {
  EXPECT_EQ(adapter_name_list("  ", 80),
            "  vga, vga-mono, ega, ega-enhanced, ega-mono, ega-mono+hercules, cga, hercules,\n"
            "  mda, none\n");
  // A width too small for any two names: one a line, none split.
  const std::string narrow = adapter_name_list("", 1);
  EXPECT_EQ(std::count(narrow.begin(), narrow.end(), '\n'), std::ssize(kAdapters));
  EXPECT_EQ(narrow.substr(0, 9), "vga,\nvga-");
}

// The lists written for people, read from the source tree (which the WebAssembly
// suites' file system does not hold: they check the table against the machine only).
class AdapterLists : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no source tree under WebAssembly";
#endif
  }
};

TEST_F(AdapterLists, HostDocsNameEveryAdapter) {
  const std::string doc = source_file("docs/host.md");
  const size_t row = doc.find("| `--adapter NAME` |");
  ASSERT_NE(row, std::string::npos);
  const std::string line = doc.substr(row, doc.find('\n', row) - row);
  std::vector<std::string> names;
  const std::regex code("`([a-z+-]+)`");
  for (std::sregex_iterator i(line.begin(), line.end(), code), end; i != end; ++i)
    names.push_back((*i)[1]);
  EXPECT_EQ(names, table_names());
}

TEST_F(AdapterLists, ManualPageNamesEveryAdapter) {
  const std::string man = source_file("docs/map-explorer.1");
  const size_t start = man.find(".BI \\-\\-adapter");
  ASSERT_NE(start, std::string::npos);
  const size_t end = man.find(".TP", start);
  std::istringstream para(man.substr(start, end - start));
  // The names in bold, in the order written, each once.
  std::vector<std::string> names;
  for (std::string l; std::getline(para, l);) {
    std::smatch m;
    if (!std::regex_match(l, m, std::regex(R"(\.BR? (\S+).*)"))) continue;
    std::string n = std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-");
    n = std::regex_replace(n, std::regex(R"(\\c$|[.,]$)"), "");
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  EXPECT_EQ(names, table_names());
}

// The page's choices are not a list of their own: the page build writes the table's
// rows in (web/adapter_options.cpp) where the page's source leaves room for them.
TEST_F(AdapterLists, PageTakesItsChoicesFromTheTable) {
  const std::string page = source_file("web/index.html");
  const size_t start = page.find("<select name=\"adapter\">");
  ASSERT_NE(start, std::string::npos);
  const std::string select = page.substr(start, page.find("</select>", start) - start);
  EXPECT_NE(select.find("@ADAPTER_OPTIONS@"), std::string::npos);
  EXPECT_EQ(select.find("<option"), std::string::npos) << select;
}

}  // namespace
}  // namespace pcv
