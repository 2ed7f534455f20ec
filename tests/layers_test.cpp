// The layers run one way: every project include in src/ points to the file's own layer or to one
// that the layer is allowed to use, and no modules include one another in a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// Modules by name ("core/baseline": a header and its .cpp are one), each with the other modules
// it includes.
using ModuleGraph = std::map<std::string, std::set<std::string>>;

std::string moduleOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// The modules of src/ and their includes of one another.
ModuleGraph moduleGraph(const std::filesystem::path& source) {
  ModuleGraph graph;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const std::string module = moduleOf(entry.path().lexically_relative(source).generic_string());
    std::set<std::string>& includes = graph[module];
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      const std::size_t quote = line.find("#include \"");
      if (quote == std::string::npos) continue;
      const std::size_t close = line.find('"', quote + 10);
      if (close == std::string::npos) continue;
      const std::string target = moduleOf(line.substr(quote + 10, close - quote - 10));
      if (target != module) includes.insert(target);
    }
  }
  return graph;
}

// A circle of includes, as the modules along it with the first one again at the end; empty when
// there is none.
std::vector<std::string> findCycle(const ModuleGraph& graph) {
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  const std::function<bool(const std::string&)> visit = [&](const std::string& module) {
    marks[module] = Mark::OnPath;
    path.push_back(module);
    const auto found = graph.find(module);
    if (found != graph.end()) {
      for (const std::string& next : found->second) {
        const Mark mark = marks[next];
        if (mark == Mark::OnPath) {
          cycle.assign(std::find(path.begin(), path.end(), next), path.end());
          cycle.push_back(next);
          return true;
        }
        if (mark == Mark::Unseen && visit(next)) return true;
      }
    }
    path.pop_back();
    marks[module] = Mark::Done;
    return false;
  };
  for (const auto& [module, includes] : graph)
    if (marks[module] == Mark::Unseen && visit(module)) return cycle;
  return {};
}

std::string joined(const std::vector<std::string>& modules) {
  std::string text;
  for (const std::string& module : modules) text += (text.empty() ? "" : " -> ") + module;
  return text;
}

// Within a layer too, modules depend one way: what two modules share lives in a third that both
// include, so that each can be read, tested and changed without the other.
TEST(Layers, NoModulesIncludeOneAnotherInACircle) {
  const ModuleGraph graph = moduleGraph(std::filesystem::path(KESTROW_SOURCE_DIR) / "src");
  std::size_t includes = 0;
  for (const auto& [module, included] : graph) includes += included.size();
  ASSERT_GT(includes, 50u) << "the includes were not read";
  const std::vector<std::string> cycle = findCycle(graph);
  EXPECT_TRUE(cycle.empty()) << "modules include one another in a circle: " << joined(cycle);
}

// The circle finder itself, on graphs made here.
TEST(Layers, TheCircleFinderNamesACircleAndNothingElse) {
  const struct {
    ModuleGraph graph;
    std::string cycle;
  } cases[] = {
      {{{"a/x", {"a/y"}}, {"a/y", {"a/z"}}, {"a/z", {"a/x", "b/w"}}}, "a/x -> a/y -> a/z -> a/x"},
      {{{"a/w", {"a/x"}}, {"a/x", {"a/y"}}, {"a/y", {"a/x"}}}, "a/x -> a/y -> a/x"},
      {{{"a/x", {"a/x"}}}, "a/x -> a/x"},
      {{{"a/x", {"a/y", "a/z"}}, {"a/y", {"a/z"}}, {"a/z", {"b/w"}}}, ""},  // two ways to one module
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(findCycle(c.graph)), c.cycle);
}

}  // namespace
