// The map table against the prose written for people, read from the source tree: every
// text that counts the maps, lists their menu keys or has a line per map must agree with
// the table, so that a new row cannot leave a page, the manual or the DOS notes behind.
// The page's on-screen map keys are no list of their own: the page build writes one
// button per row (web/map_keys.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "explorer/map_table.h"
#include "host/tour.h"
#include "support/files.h"

namespace {

std::string source_file(const std::string& path) {
  const std::string text = testsupport::read_file(std::string(MAPX_SOURCE_DIR) + "/" + path);
  EXPECT_FALSE(text.empty()) << path;
  return text;
}

// One line of text, as a reader sees it: roff's escaped hyphens plain, every run of
// white space (line ends too) one space.
std::string normalised(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex(R"(\\-)"), "-"), std::regex(R"(\s+)"),
                            " ");
}

std::string digits_of(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string menu_keys(bool only_with_prompts) {
  std::string out;
  for (int i = 0; i < explorer::kMapCount; ++i)
    if (!only_with_prompts || explorer::kMaps[i].prompts[0].format != nullptr) out += explorer::menu_key(i);
  return out;
}

// The maps the built-in tour plots: the menu keys its script presses.
int maps_on_tour() {
  std::set<char> keys;
  std::istringstream script(host::tour_script(""));
  for (std::string line; std::getline(script, line);)
    if (line.size() == 5 && line.starts_with("key ") && std::isdigit(static_cast<unsigned char>(line[4])))
      keys.insert(line[4]);
  return static_cast<int>(keys.size());
}

class MapDocs : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no source tree under WebAssembly";
#endif
  }
};

// "three chaotic maps", "the three maps": the number in words is the table's count of
// rows, or where the text speaks of the built-in tour (that word shortly before), the
// count of maps the tour plots, a list of its own (host/tour.cpp).
TEST_F(MapDocs, CountsOfTheMapsAgreeWithTheTable) {
  const char* const kWords[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  const char* const kProse[] = {"README.md",        "docs/map-explorer.1", "docs/host.md",
                                "dos/README.TXT",   "dist/CMakeLists.txt", "web/index.html",
                                "web/manifest.webmanifest", "host/frontends.h"};
  const int tour = maps_on_tour();
  ASSERT_GT(tour, 0);
  const std::regex count(R"(\b(one|two|three|four|five|six|seven|eight|nine)((?: (?!of\b)[A-Za-z-]+){0,2}) maps\b)",
                         std::regex::icase);
  for (const char* path : kProse) {
    SCOPED_TRACE(path);
    const std::string text = normalised(source_file(path));
    int found = 0;
    for (std::sregex_iterator i(text.begin(), text.end(), count), end; i != end; ++i, ++found) {
      std::string word = (*i)[1];
      std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
      const int written =
          static_cast<int>(std::find(std::begin(kWords), std::end(kWords), word) - std::begin(kWords)) + 1;
      const size_t at = static_cast<size_t>(i->position());
      const size_t from = at < 60 ? 0 : at - 60;
      const bool on_tour = text.substr(from, at - from).find("tour") != std::string::npos;
      const int maps = on_tour ? tour : explorer::kMapCount;
      EXPECT_EQ(written, maps) << "\"..." << text.substr(from, at - from) << (*i)[0] << "\" counts "
                               << (on_tour ? "the maps of the tour" : "the rows of kMaps");
    }
    EXPECT_GT(found, 0) << "counts the maps nowhere: take it off this list";
  }
}

// The lists of menu keys ("Press `1`, `2` or `3`"), and of the keys of the maps that ask
// for parameters: the pattern's first group holds them.
TEST_F(MapDocs, KeyListsAgreeWithTheTable) {
  const struct {
    const char* path;
    const char* pattern;
    bool only_with_prompts;
  } kLists[] = {
      {"README.md", R"(Press ((?:`\d`(?:, | or )?)+) to choose one)", false},
      {"README.md", R"(\bMaps? ((?:\d(?:, | and )?)+) asks? for their parameters)", true},
      {"dos/README.TXT", R"(\n  ([\d, ]+?) +choose a map)", false},
      {"docs/map-explorer.1", R"(\n\.BR? ([\d", ]+)\nChoose a map)", false},
  };
  for (const auto& l : kLists) {
    SCOPED_TRACE(std::string(l.path) + ": " + l.pattern);
    const std::string text = source_file(l.path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(l.pattern)));
    EXPECT_EQ(digits_of(m[1]), menu_keys(l.only_with_prompts)) << m[0];
  }
}

// The texts with a line per map: the key, then the map's menu name.
TEST_F(MapDocs, LinesPerMapFollowTheTable) {
  const struct {
    const char* path;
    const char* pattern;  // a line: its key, then its text
  } kTables[] = {
      {"README.md", R"(\n\| `(\d)` \| ([^\n]*))"},  // the map table
      {"dos/README.TXT", R"(\n  (\d)  ([^\n]*))"},  // the list at the top
  };
  std::vector<std::string> want;
  for (int i = 0; i < explorer::kMapCount; ++i)
    want.push_back(std::string(1, explorer::menu_key(i)) + " " + explorer::kMaps[i].name);
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.path);
    const std::string text = source_file(t.path);
    std::vector<std::string> got;
    const std::regex line(t.pattern);
    for (std::sregex_iterator i(text.begin(), text.end(), line), end; i != end; ++i) {
      const std::string rest = (*i)[2];
      size_t n = 0;  // as much as the name the table gives the row
      const int row = (*i)[1].str()[0] - '1';
      if (row >= 0 && row < explorer::kMapCount) n = std::strlen(explorer::kMaps[row].name);
      got.push_back((*i)[1].str() + " " + rest.substr(0, n));
    }
    EXPECT_EQ(got, want);
  }
}

// The page's on-screen keys for the maps are written in by the page build.
TEST_F(MapDocs, PageTakesItsMapKeysFromTheTable) {
  const std::string page = source_file("web/index.html");
  const size_t start = page.find("<div id=\"keys\"");
  ASSERT_NE(start, std::string::npos);
  const std::string keys = page.substr(start, page.find("</div>", start) - start);
  EXPECT_NE(keys.find("@MAP_KEYS@"), std::string::npos);
  EXPECT_FALSE(std::regex_search(keys, std::regex(R"(data-key="\d")"))) << keys;
}

}  // namespace
