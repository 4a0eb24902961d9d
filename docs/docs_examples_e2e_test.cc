// Runs the examples of the reference pages in docs/, so that a page and the programs cannot
// drift apart unnoticed.
//
// Every fenced block of a page has a role, told by the words after its opening fence:
//   sh                 a command example, run by bash -e in the page's work folder
//   ... file=PATH      a file the later examples use, written to PATH in the work folder
//   ... script         a setup script, loaded by the parser; its registry lines are then carried
//                      out on the image, as the installer's registry step does
//   ... output         what the block before it prints: each line must be found, in order,
//                      inside a line of the output ("..." stands for lines left out)
//   ... figure         a picture of a layout, not an example
//   exit=N             (on sh and script) the exit status expected instead of 0
// A page's blocks run in order against one fresh machine image and one work folder, so a page
// reads as a walk-through. A block with no role fails the test: examples cannot slip past it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/install_exception.h"
#include "core/script_entry.h"
#include "core/script_parser_exception.h"
#include "core/setup_script.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

struct Block {
  int line = 0;  // of the opening fence, for messages
  std::vector<std::string> words;
  std::string text;

  bool Has(const std::string& word) const {
    for (const std::string& w : words)
      if (w == word) return true;
    return false;
  }
  // The value of a NAME=VALUE word, or empty.
  std::string Value(const std::string& name) const {
    for (const std::string& w : words)
      if (w.rfind(name + "=", 0) == 0) return w.substr(name.size() + 1);
    return std::string();
  }
  std::string Where(const std::string& page) const {
    return page + ":" + std::to_string(line);
  }
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<Block> FencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::vector<std::string> lines = Lines(markdown);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("```", 0) != 0) continue;
    Block block;
    block.line = static_cast<int>(i + 1);
    block.words = Words(lines[i].substr(3));
    size_t j = i + 1;
    for (; j < lines.size() && lines[j].rfind("```", 0) != 0; ++j) block.text += lines[j] + "\n";
    i = j;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

struct Result {
  int status = 0;
  std::string output;
};

class PageRunner {
 public:
  explicit PageRunner(std::string page) : page_(std::move(page)) {
    work_ = fs::path(machine_.dir()) / "work";
    fs::create_directories(work_);
    // The names the pages use for the source tree and the build tree.
    setenv("GLAVEN_TREE", GLAVEN_SOURCE_DIR, 1);
    setenv("GLAVEN_BUILD", fs::path(GLAVEN_BIN_DIR).parent_path().c_str(), 1);
  }

  void Run() {
    const std::string markdown = ReadTextFile(std::string(GLAVEN_SOURCE_DIR "/docs/") + page_);
    ASSERT_FALSE(markdown.empty()) << page_ << " is missing or empty";
    std::vector<Block> blocks = FencedBlocks(markdown);
    ASSERT_FALSE(blocks.empty()) << page_ << " has no examples";

    bool haveResult = false;
    Result last;
    const Block* lastBlock = nullptr;
    int number = 0;
    for (const Block& block : blocks) {
      ++number;
      if (block.Has("figure")) continue;
      if (block.Has("output")) {
        ASSERT_TRUE(haveResult) << block.Where(page_)
                                << ": an output block follows no command or script";
        ExpectLines(block, *lastBlock, last.output);
        haveResult = false;  // one output block per example
        continue;
      }
      const std::string file = block.Value("file");
      if (!file.empty()) {
        const fs::path path = work_ / file;
        fs::create_directories(path.parent_path());
        WriteTextFile(path.string(), block.text);
        continue;
      }
      if (block.Has("script")) {
        last = LoadScript(block, number);
      } else if (!block.words.empty() && block.words[0] == "sh") {
        last = RunShell(block, number);
      } else {
        ADD_FAILURE() << block.Where(page_) << ": a fenced block without a role (sh, script, "
                      << "file=PATH, output or figure)";
        continue;
      }
      const std::string exit = block.Value("exit");
      const int expected = exit.empty() ? 0 : std::atoi(exit.c_str());
      EXPECT_EQ(last.status, expected) << block.Where(page_) << " ended with status "
                                       << last.status << "; its output:\n"
                                       << last.output;
      haveResult = true;
      lastBlock = &block;
    }
  }

 private:
  Result RunShell(const Block& block, int number) {
    const fs::path script = fs::path(machine_.dir()) / ("block-" + std::to_string(number) + ".sh");
    WriteTextFile(script.string(), block.text);
    Result result;
    result.status =
        RunCommand("cd '" + work_.string() + "' && bash -e '" + script.string() + "'", &result.output);
    return result;
  }

  // As the installer's registry step: load, then carry out the registry lines in order.
  Result LoadScript(const Block& block, int number) {
    const fs::path path = work_ / ("script-" + std::to_string(number) + ".txt");
    WriteTextFile(path.string(), block.text);
    Result result;
    auto fail = [&result](std::string message) {
      while (!message.empty() && message.back() == '\n') message.pop_back();
      result.output += message + "\n";
      result.status = 1;
    };
    CSetupScript script;
    try {
      script.Load(path.string());
      std::vector<ScriptEntry*> entries;
      for (int kind : {ENTRY_FILE_PACK, ENTRY_REGISTRY}) {
        script.GetEntries(kind, entries);
        for (ScriptEntry* entry : entries) {
          const std::string described = entry->Describe();
          if (!described.empty()) result.output += described + "\n";
        }
      }
      script.GetEntries(ENTRY_REGISTRY, entries);
      for (ScriptEntry* entry : entries) entry->Execute();
    } catch (const CScriptParserException& e) {
      fail(e.GetText());
    } catch (const CScriptFormatError& e) {
      fail(e.what());
    } catch (const CInstallException& e) {
      fail(e.GetText());
    }
    return result;
  }

  void ExpectLines(const Block& expected, const Block& example, const std::string& output) {
    const std::vector<std::string> got = Lines(output);
    size_t at = 0;
    for (const std::string& want : Lines(expected.text)) {
      if (want.empty() || want == "...") continue;
      size_t found = at;
      while (found < got.size() && got[found].find(want) == std::string::npos) ++found;
      if (found == got.size()) {
        ADD_FAILURE() << expected.Where(page_) << ": the example at " << example.Where(page_)
                      << " did not print (in this order) a line holding\n  " << want
                      << "\nit printed:\n"
                      << output;
        return;
      }
      at = found + 1;
    }
  }

  std::string page_;
  TempMachine machine_;
  fs::path work_;
};

class DocsExamplesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DocsExamplesTest, EveryExampleRunsAndPrintsWhatThePageSays) {
  PageRunner runner(GetParam());
  runner.Run();
}

INSTANTIATE_TEST_SUITE_P(Pages, DocsExamplesTest,
                         ::testing::Values("scripts.md", "package-format.md", "machine-image.md",
                                           "installer.md"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(DocsLinksTest, TheReadmeLinksEveryPage) {
  const std::string readme = ReadTextFile(GLAVEN_SOURCE_DIR "/README.md");
  for (const char* page : {"scripts.md", "package-format.md", "machine-image.md", "installer.md"})
    EXPECT_NE(readme.find(std::string("(docs/") + page + ")"), std::string::npos) << page;
}

}  // namespace
