// The examples of docs/script-reference.md, run with the built installer,
// so that the reference says what the installer does.
//
// An example is a fenced `install.inf` block with the blocks around it:
// `file` and `pif` blocks before it and `answers` after it set it up;
// `screen`, `result`, `pif-field`, `tree` and `commands` blocks after it
// say what must come out. The reference explains the notation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

namespace fs = std::filesystem;

namespace {

const std::string kRoot = KIT_SOURCE_DIR;
const std::string kReference = kRoot + "/docs/script-reference.md";

struct Block {
  std::string kind;  // first word of the info string
  std::string arg;   // the rest of it
  std::vector<std::string> lines;
};

struct Example {
  int line = 0;  // of its install.inf block in the reference
  std::vector<Block> blocks;
};

std::vector<Example> ParseReference() {
  std::vector<Example> examples;
  std::istringstream in(ReadFile(kReference));
  std::string text;
  int number = 0;
  Block* open = nullptr;
  Block ignored;
  while (std::getline(in, text)) {
    ++number;
    if (text.compare(0, 3, "```") == 0) {
      if (open) {
        open = nullptr;
        continue;
      }
      std::string info = text.substr(3);
      std::size_t space = info.find(' ');
      Block b;
      b.kind = info.substr(0, space);
      b.arg = space == std::string::npos ? "" : info.substr(space + 1);
      // An example starts with its `file` and `pif` blocks, or with its
      // script when it has none.
      bool setup = b.kind == "file" || b.kind == "pif";
      bool has_script = !examples.empty() &&
                        std::any_of(examples.back().blocks.begin(), examples.back().blocks.end(),
                                    [](const Block& x) { return x.kind == "install.inf"; });
      if ((setup || b.kind == "install.inf") && (examples.empty() || has_script)) {
        examples.push_back(Example());
      }
      if (b.kind == "install.inf") examples.back().line = number;
      static const char* const kKinds[] = {"install.inf", "answers",   "file", "pif",      "screen",
                                           "result",      "pif-field", "tree", "commands", "check",
                                           "stderr"};
      bool known = std::find(std::begin(kKinds), std::end(kKinds), b.kind) != std::end(kKinds);
      if (known && !examples.empty()) {
        examples.back().blocks.push_back(b);
        open = &examples.back().blocks.back();
      } else {
        open = &ignored;  // prose blocks (`text`, tables) are not run
      }
      continue;
    }
    if (open) open->lines.push_back(text);
  }
  return examples;
}

// The reference's box characters as the code page 437 bytes the installer
// writes.
std::string ToCp437(const std::string& text) {
  static const std::pair<const char*, char> kBoxes[] = {
      {"\u250c", '\xda'}, {"\u2510", '\xbf'}, {"\u2514", '\xc0'}, {"\u2518", '\xd9'},
      {"\u2500", '\xc4'}, {"\u2502", '\xb3'}, {"\u2554", '\xc9'}, {"\u2557", '\xbb'},
      {"\u255a", '\xc8'}, {"\u255d", '\xbc'}, {"\u2550", '\xcd'}, {"\u2551", '\xba'}};
  std::string out = text;
  for (const auto& box : kBoxes) {
    for (std::size_t at; (at = out.find(box.first)) != std::string::npos;) {
      out.replace(at, std::string(box.first).size(), 1, box.second);
    }
  }
  return out;
}

// A block's lines as bytes, each line ending in `eol`; the notations of
// `screen` and `pif-field` blocks decoded.
std::string Bytes(const Block& b, const std::string& eol, bool notation) {
  std::string out;
  for (const std::string& line : b.lines) out += line + eol;
  if (!notation) return ToCp437(out);
  const std::string nolf = "<NOLF>" + eol;
  if (out.size() >= nolf.size() && out.compare(out.size() - nolf.size(), nolf.size(), nolf) == 0) {
    out.erase(out.size() - nolf.size());
  }
  std::string decoded;
  for (std::size_t i = 0; i < out.size();) {
    auto take = [&](const std::string& mark, const std::string& bytes) {
      if (out.compare(i, mark.size(), mark) != 0) return false;
      decoded += bytes;
      i += mark.size();
      return true;
    };
    if (take("<CLS>", "\f") || take("<TAB>", "\t") || take("<NUL>", std::string(1, '\0'))) {
      continue;
    }
    if (out.compare(i, 8, "<SPACES ") == 0) {
      std::size_t end = out.find('>', i);
      decoded += std::string(std::stoul(out.substr(i + 8, end - i - 8)), ' ');
      i = end + 1;
      continue;
    }
    decoded += out[i++];
  }
  return ToCp437(decoded);
}

// A script block as a DOS text file; a line `<REPEAT n>text` is n lines.
std::string Script(const Block& b) {
  Block expanded = b;
  expanded.lines.clear();
  const std::string mark = "<REPEAT ";
  for (const std::string& line : b.lines) {
    std::size_t end = line.find('>');
    if (line.compare(0, mark.size(), mark) == 0 && end != std::string::npos) {
      std::size_t n = std::stoul(line.substr(mark.size(), end - mark.size()));
      expanded.lines.insert(expanded.lines.end(), n, line.substr(end + 1));
    } else {
      expanded.lines.push_back(line);
    }
  }
  return Bytes(expanded, "\r\n", false);
}

// A DOS path of the reference (C:\WINDOWS\WIN.INI) on the example's drives,
// as written: the test makes the host names in the case the block gives.
std::string HostPath(const std::map<char, std::string>& drives, const std::string& dos) {
  std::string host = drives.at(dos[0]);
  for (char c : dos.substr(2)) host += c == '\\' ? '/' : c;
  return host;
}

std::string TreeOf(const std::string& dir) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    entries.push_back(e.is_directory() ? rel + "\\" : rel);
  }
  std::sort(entries.begin(), entries.end());
  std::string out;
  for (const std::string& e : entries) out += e + "\n";
  return out;
}

// gtest prints the example by where it stands.
void PrintTo(const Example& ex, std::ostream* os) { *os << "line " << ex.line; }

class ReferenceExample : public ::testing::TestWithParam<Example> {};

TEST_P(ReferenceExample, RunsAsDocumented) {
  const Example& ex = GetParam();
  SCOPED_TRACE("docs/script-reference.md line " + std::to_string(ex.line));
  Scratch s;
  const std::map<char, std::string> drives = {{'A', s.Path("a")}, {'C', s.Path("c")}};
  s.MakeDirs("a");
  s.MakeDirs("c");

  // A command processor that records each line it is given.
  const std::string log = s.Path("commands.log");
  s.Write("record-command", "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + log + "'\n");
  chmod(s.Path("record-command").c_str(), 0755);
  std::string comspec = s.Path("record-command");
  if (OnWindowsBuild()) comspec = WindowsRecorder(s.root, "record-command.exe");

  std::string answers;
  int checks = 0;
  for (const Block& b : ex.blocks) {
    if (b.kind == "install.inf") {
      if (b.arg == "no-command-processor") comspec = s.Path("no-such-program");
      if (b.arg != "none") s.Write("a/install.inf", Script(b));
    } else if (b.kind == "answers") {
      answers = Bytes(b, "\n", false);
    } else if (b.kind == "file") {
      bool read_only = b.arg.size() > 10 && b.arg.substr(b.arg.size() - 10) == " read-only";
      std::string dos = read_only ? b.arg.substr(0, b.arg.size() - 10) : b.arg;
      std::string host = HostPath(drives, dos);
      fs::create_directories(fs::path(host).parent_path());
      std::ofstream(host, std::ios::binary) << Bytes(b, "\r\n", false);
      if (read_only) chmod(host.c_str(), 0444);
    } else if (b.kind == "pif") {
      std::string host = HostPath(drives, b.arg);
      fs::create_directories(fs::path(host).parent_path());
      fs::copy_file(kRoot + "/examples/seed/WINDOWS/LHARC.PIF", host);
    }
  }

  ProcessResult r = RunProgram(InstallerPath(), {}, s.Path("a"),
                               {{"DOS_DRIVES", "A=" + s.Path("a") + ";C=" + s.Path("c")},
                                {"COMSPEC", comspec},
                                {"PATH", "/usr/bin:/bin"}},
                               answers);
  int exit_code = 0;
  std::string err;  // standard error, as a `stderr` block gives it
  for (const Block& b : ex.blocks) {
    if (b.kind == "screen") {
      ++checks;
      if (b.arg.compare(0, 5, "exit=") == 0) exit_code = std::stoi(b.arg.substr(5));
      EXPECT_EQ(r.out, Bytes(b, "\n", true));
    } else if (b.kind == "result") {
      ++checks;
      EXPECT_EQ(ReadFile(HostPath(drives, b.arg)), Bytes(b, "\r\n", false)) << b.arg;
    } else if (b.kind == "pif-field") {
      ++checks;
      std::string pif = ReadFile(HostPath(drives, b.arg));
      ASSERT_EQ(pif.size(), 545u);
      EXPECT_EQ(pif.substr(36, 63), Bytes(b, "\n", true));
      // No other byte of the sample PIF has changed.
      std::string seed = ReadFile(kRoot + "/examples/seed/WINDOWS/LHARC.PIF");
      EXPECT_EQ(pif.substr(0, 36) + pif.substr(99), seed.substr(0, 36) + seed.substr(99));
    } else if (b.kind == "tree") {
      ++checks;
      EXPECT_EQ(TreeOf(drives.at(b.arg[0])), Bytes(b, "\n", false));
    } else if (b.kind == "commands") {
      ++checks;
      EXPECT_EQ(ReadFile(log), Bytes(b, "\n", false));
    } else if (b.kind == "check") {
      ++checks;  // ChecksAsDocumented compares it
    } else if (b.kind == "stderr") {
      std::string want = Bytes(b, "\n", false);
      const std::string host = "<HOST A>";
      for (std::size_t at; (at = want.find(host)) != std::string::npos;) {
        want.replace(at, host.size(), drives.at('A'));
      }
      err = want;
    }
  }
  EXPECT_EQ(r.exit_code, exit_code) << r.out << r.err;
  if (OnWindowsBuild() && !err.empty()) {
    // The paths there are the system's own (the program lies on a drive):
    // the text before them counts.
    const std::size_t start = err.find(" for ");
    EXPECT_EQ(r.err.substr(0, start), err.substr(0, start));
  } else {
    EXPECT_EQ(r.err, err);
  }
  EXPECT_GT(checks, 0) << "an example must say what comes out";
}

// `installer --check` reports for each example what its `check` block
// says, and nothing for an example without one.
TEST_P(ReferenceExample, ChecksAsDocumented) {
  SKIP_ON_WINDOWS_BUILD(
      "the C runtime of Windows ends the report's lines with CR LF; the rules are host-neutral and "
      "checked on the native build");
  const Example& ex = GetParam();
  SCOPED_TRACE("docs/script-reference.md line " + std::to_string(ex.line));
  const Block* script = nullptr;
  std::string want = "install.inf: 0 errors, 0 warnings\n";
  for (const Block& b : ex.blocks) {
    if (b.kind == "install.inf") script = &b;
    if (b.kind == "check") {
      want.clear();
      for (const std::string& line : b.lines) want += line + "\n";
    }
  }
  if (!script || script->arg == "none") return;
  Scratch s;
  s.Write("install.inf", Script(*script));
  ProcessResult r = RunProgram(InstallerPath(), {"--check", "install.inf"}, s.root, {}, "");
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.exit_code, want.find(": error: ") != std::string::npos ? 1 : 0);
  EXPECT_EQ(r.err, "");
}

std::string ExampleName(const ::testing::TestParamInfo<Example>& info) {
  return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(ScriptReference, ReferenceExample, ::testing::ValuesIn(ParseReference()),
                         ExampleName);

// The parser must find the examples; a reference whose blocks it no longer
// recognises would otherwise test nothing.
TEST(ScriptReference, HoldsExamples) {
  std::vector<Example> examples = ParseReference();
  ASSERT_FALSE(examples.empty());
  for (const Example& ex : examples) EXPECT_FALSE(ex.blocks.empty());
}

}  // namespace
