#include "installer/engine/answer.h"

#include <gtest/gtest.h>

#include <cctype>

#include "installer/engine/messages.h"
#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

// Answers GetAnswer from `input` (one key per line) and returns the register.
int KeyAfter(const std::string& line, const std::string& input, int start = 0) {
  ::RunState run;
  run.answer = static_cast<unsigned char>(start);
  std::string out, in = input;
  ConsoleRedirect(&out, &in);
  int r = GetAnswer(run, line);
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(out, r ? "" : "ERROR: END OF INPUT\n") << "nothing is echoed";
  return r ? run.answer : -1;
}

// A script of sections with these labels, with its label table made as the
// loader makes it.
Script WithLabels(const std::vector<std::string>& labels) {
  Script script;
  for (const std::string& l : labels) {
    Section s(l == "<sep>" ? "" : l, l == "<sep>" ? 0 : 'Q', 0, -1);
    script.sections.push_back(s);
  }
  script.last_section = static_cast<int>(script.sections.size()) - 1;
  IndexLabels(script);
  return script;
}

struct Captured {
  std::string out;
  std::string in;
  Captured() { ConsoleRedirect(&out, &in); }
  ~Captured() { ConsoleRedirect(nullptr, nullptr); }
};

}  // namespace

TEST(GetAnswer, KeysDefaultsAndIgnoredKeys) {
  struct Case {
    const char* line;
    const char* input;
    int want;
  } cases[] = {
      {"?Continue Y", "y\n", 'Y'},
      {"?Continue Y", "Q\n", 'Q'},
      {"?Continue N", "\n", 'N'},               // Enter takes the default
      {"?Continue N", " \n", 'N'},              // so does the space bar
      {"?Continue y", "\n", 'y'},               // a default keeps its case
      {"?Continue", "\n", 0},                   // no space: no default
      {"?Continue ", "\n", 0},                  // last space is the last character
      {"?Continue Y", "1\n\x1b\n!\nn\n", 'N'},  // ignored keys, then a letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyAfter(c.line, c.input), c.want) << c.line << " / " << c.input;
  }
  // A key without a character (code 0) is ignored as well.
  EXPECT_EQ(KeyAfter("?Continue Y", std::string("\0\nx\n", 4)), 'X');
  EXPECT_EQ(KeyAfter("?Continue Y", "1\n"), -1);  // input ends while waiting
}

TEST(AnswerLines, KeyAndActionText) {
  struct Case {
    const char* line;
    unsigned char key;
    const char* action;
  } cases[] = {
      {"Y: G INSTALL", 'Y', "G INSTALL"},
      {"N: Q", 'N', "Q"},
      {"YES: G INSTALL", 'Y', ""},
      {"YESNO: G INSTALL", 'Y', "NO"},
      {"Y:G INSTALL", 'Y', " INSTALL"},
      {" Y: G INSTALL", 'Y', " G INSTALL"},
      {"Y: G INSTALL ", 'Y', "G INSTALL "},
      {"Y: G INSTALL: any comment", 'Y', "G INSTALL: any comment"},
      {"Y:", 'Y', ""},
      {"Y: ", 'Y', ""},
      {" : :", 0, ":"},
      {"::Y", 'Y', ""},
      {"y: q", 'y', "q"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerKey(c.line), c.key) << c.line;
    EXPECT_EQ(ActionText(c.line), c.action) << c.line;
  }
}

TEST(DoAction, GoToTargets) {
  struct Case {
    const char* action;
    int cursor;  // the target's index minus one
  } cases[] = {
      {"G INSTALL", 1},                    // the first of two equal labels, whatever its case
      {"g install", 1}, {"GO TO END", 3},  // the label is after the last space
      {"GINSTALL", 1},                     // no space: the text after the G
      {"G START", -1},                     // section 0: -1 until the runner's advance
      {"G ", 0},                           // the empty label: the first record without one
      {"G", 0},         {"::G END: comment", 3}, {"G END\nmore", 3},
  };
  for (const Case& c : cases) {
    Script script = WithLabels({"START", "", "install", "Install", "END"});
    ::RunState run;
    run.script = &script;
    run.cursor = 4;
    Captured cap;
    EXPECT_EQ(DoAction(run, c.action), 1) << c.action;
    EXPECT_EQ(run.cursor, c.cursor) << c.action;
    EXPECT_EQ(cap.out, "") << c.action;
  }
}

TEST(DoAction, EmptyLabelReachesASeparator) {
  Script script = WithLabels({"START", "<sep>", "FAIL"});
  ::RunState run;
  run.script = &script;
  Captured cap;
  EXPECT_EQ(DoAction(run, "G "), 1);
  EXPECT_EQ(run.cursor, 0);  // the separator at 1, minus one
}

TEST(DoAction, QuitUnknownAndMissingLabel) {
  Script script = WithLabels({"START"});
  ::RunState run;
  run.script = &script;
  {
    Captured cap;
    EXPECT_EQ(DoAction(run, "Q"), 0);
    EXPECT_EQ(DoAction(run, "quit now"), 0);
    EXPECT_EQ(cap.out, "");
  }
  for (const char* unknown : {"", " G START", "X", ":"}) {
    Captured cap;
    EXPECT_EQ(DoAction(run, unknown), 0) << unknown;
    EXPECT_EQ(cap.out,
              "\n\n\t\t\xDA" + std::string(56, '\xC4') +
                  "\xBF\n\t\t\xB3  We have a serious problem in the what to do section.  \xB3\n"
                  "\t\t\xC0" +
                  std::string(56, '\xC4') + "\xD9\n")
        << unknown;
  }
  Captured cap;
  run.cursor = 0;
  EXPECT_EQ(DoAction(run, "G NOWHERE"), 0);
  EXPECT_EQ(cap.out, "No match label, ERROR in the spect file.\n");
  EXPECT_EQ(run.cursor, 0);
}

TEST(TryAnswer, ComparesExactlyAndRunsTheAction) {
  Script script = WithLabels({"START", "INSTALL", "LEAVE"});
  ::RunState run;
  run.script = &script;
  Captured cap;
  run.answer = 'Y';
  EXPECT_EQ(TryAnswer(run, "N: G LEAVE"), AnswerResult::kNoMatch);
  EXPECT_EQ(TryAnswer(run, "y: G LEAVE"), AnswerResult::kNoMatch);  // keys compare exactly
  EXPECT_EQ(TryAnswer(run, "Y: G INSTALL"), AnswerResult::kGoTo);
  EXPECT_EQ(run.cursor, 0);
  EXPECT_EQ(TryAnswer(run, "Y: Q"), AnswerResult::kStop);
  EXPECT_EQ(TryAnswer(run, "YES: G INSTALL"), AnswerResult::kStop);  // empty action: unknown
  run.answer = 0;
  EXPECT_EQ(TryAnswer(run, " : : "), AnswerResult::kNoMatch);  // no key matches nothing
  EXPECT_EQ(TryAnswer(run, "Y: Q"), AnswerResult::kNoMatch);   // an empty register matches nothing
  run.answer = 'y';
  EXPECT_EQ(TryAnswer(run, "y: G LEAVE"), AnswerResult::kGoTo);
  EXPECT_EQ(run.cursor, 1);
}

TEST(FindLabel, FirstRecordOfALabelAndRecordsAddedLater) {
  Script script = WithLabels({"Start", "<sep>", "twice", "TWICE", "", "a b"});
  ::RunState run;
  run.script = &script;
  Captured cap;
  EXPECT_EQ(FindLabel(run, "start"), 0);
  EXPECT_EQ(FindLabel(run, "Twice"), 2);  // the first of the two, ignoring case
  EXPECT_EQ(FindLabel(run, ""), 1);       // the separator comes before the unlabelled record
  EXPECT_EQ(FindLabel(run, "A B"), 5);
  EXPECT_EQ(cap.out, "");
  // The table follows the records when they change after it was made.
  Section late;
  late.label = "Late";
  late.kind = 'Q';
  script.sections.push_back(late);
  EXPECT_EQ(FindLabel(run, "LATE"), -1);  // not yet counted in the table's records
  script.last_section += 1;
  EXPECT_EQ(FindLabel(run, "LATE"), 6);
  EXPECT_EQ(cap.out, "No match label, ERROR in the spect file.\n");
}

// A table as full as the format allows, of labels that differ only at
// their end: each is found at its first record, in any case, and a label
// one character longer or shorter is not.
TEST(FindLabel, EveryLabelOfAFullTable) {
  std::vector<std::string> labels;
  for (int k = 0; k < kMaxSections; ++k) {
    labels.push_back(std::string(70, 'L') + std::to_string(k % (kMaxSections / 2)));
  }
  Script script = WithLabels(labels);
  for (int k = 0; k < kMaxSections; ++k) {
    std::string lower = labels[static_cast<std::size_t>(k)];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(LabelIndex(script, lower), k % (kMaxSections / 2)) << k;
  }
  EXPECT_EQ(LabelIndex(script, std::string(70, 'L')), -1);
  EXPECT_EQ(LabelIndex(script, std::string(70, 'L') + "00"), -1);
  EXPECT_EQ(LabelIndex(script, "x"), -1);
}
