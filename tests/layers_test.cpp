// The layers run one way: every project include in src/ points to the file's own layer or to one
// that the layer is allowed to use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// What each layer may include besides itself.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"base", {}},
    {"font", {"base"}},
    {"codes", {"base"}},
    {"layout", {"font", "base"}},
    {"bdf", {"font", "base"}},
    {"input", {"base"}},
    {"freetype", {"font", "base"}},
    {"fontx", {"font", "base"}},
    {"core", {"codes", "layout", "fontx", "font", "base"}},
    // One request turned into one result: the rules, the sources' reading, the files written.
    {"job", {"core", "bdf", "input", "freetype", "codes", "layout", "fontx", "font", "base"}},
    // The command line turns its arguments into a request and prints the result.
    {"app", {"job", "core", "codes", "font", "base"}},
    {"dump", {"fontx", "codes", "font", "base"}},
    // The browser's entry point: the converter's run and kestrow-dump's pieces, on top of both.
    {"web", {"job", "dump", "core", "input", "freetype", "codes", "layout", "fontx", "font", "base"}},
};

TEST(Layers, EveryIncludePointsDown) {
  const std::filesystem::path source = std::filesystem::path(KESTROW_SOURCE_DIR) / "src";
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const std::string layer = entry.path().parent_path().filename().string();
    const auto allowed = ALLOWED.find(layer);
    ASSERT_NE(allowed, ALLOWED.end()) << "a folder with no place in the layers: " << layer;
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      // #include "layer/file.h"
      const std::size_t quote = line.find("#include \"");
      const std::size_t slash = line.find('/', quote);
      if (quote == std::string::npos || slash == std::string::npos) continue;
      const std::string target = line.substr(quote + 10, slash - quote - 10);
      EXPECT_TRUE(target == layer || allowed->second.count(target) == 1)
          << entry.path().string() << " includes " << target << "/";
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// A third-party library stays behind the one module that needs it, so the rest builds without it.
TEST(Layers, OnlyTheirModulesIncludeFreeTypeAndZlib) {
  const std::filesystem::path source = std::filesystem::path(KESTROW_SOURCE_DIR) / "src";
  const std::map<std::string, std::string> OWNER = {{"<ft2build.h>", "freetype"}, {"<zlib.h>", "input"}};
  std::map<std::string, int> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const std::string layer = entry.path().parent_path().filename().string();
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line))
      for (const auto& [header, owner] : OWNER)
        if (line.find("#include " + header) != std::string::npos) {
          EXPECT_EQ(layer, owner) << entry.path().string() << " includes " << header;
          ++seen[header];
        }
  }
  EXPECT_EQ(seen.size(), OWNER.size());
}

}  // namespace
