/*
 * Runs small texts through ChrStr and ShowStr against a fresh RunState per test and compares the
 * results exactly. Expand works on a copy, so table rows stay unchanged, and Set fills variables
 * through NewVar, so storing and looking up are tested together. Later tests use up the allocation
 * limit, collect notes and capture the console.
 */
#include "installer/engine/expand.h"

#include <gtest/gtest.h>

#include "installer/testing/script_harness.h"
#include "platform/console.h"
#include "platform/console_redirect.h"

namespace {

std::string Expand(const ::RunState& run, const std::string& text) {
  std::string t = text;
  ChrStr(run, t);
  return t;
}

void Set(::RunState& run, unsigned char name, const std::string& value) {
  std::string* v = NewVar(run, name);
  // On a failure this leaves Set alone, not the test that called it.
  ASSERT_NE(v, nullptr);
  *v = value;
}

}  // namespace

TEST(ChrStr, Escapes) {
  ::RunState run;
  // Each doubled backslash is one character of script text: `\\q` is a backslash and q, and gives
  // one backslash because an unknown escape swallows its second character. A quote or a space
  // after a backslash goes the same way.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\Nb", "a\nb"},
      {"a\\nb", "a\nb"},
      {"\\T\\t", "\t\t"},
      {"\\R\\r", "\r\r"},
      {"\\&A", "&A"},
      {"C:\\\\APPS", "C:\\APPS"},
      {"\\q", "\\"},
      {"\\\"x", "\\x"},
      {"\\ x", "\\x"},
      {"\\5", "\\"},
      {"end\\", "end\\"},
      {"", ""},
      {"plain text", "plain text"},
      {"\"quoted  \"", "quoted  "},
      {"a\\N\\Nb", "a\n\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(run, c.in), c.out) << c.in;
}

TEST(ChrStr, VariablesAreFoldedAndCopiedUnchanged) {
  ::RunState run;
  Set(run, 'a', "C:\\APPS");
  Set(run, '1', "one");
  Set(run, ' ', "space");
  // Holds an escape, a reference and quotes, so a second pass over the value would show in the
  // result.
  Set(run, 'Q', "x\\N&A\"q\"");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&A\\\\X", "C:\\APPS\\X"},  // a and A are one variable
      {"&a", "C:\\APPS"},
      {"[&1]", "[one]"},
      {"& ok", "spaceok"},
      {"&Z!", "!"},           // never set: nothing at all
      {"&q", "x\\N&A\"q\""},  // a value is not expanded again
      {"&", ""},              // an ampersand that ends the text
      {"a&", "a"},
      {"&&", ""},  // the name is the second ampersand
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(run, c.in), c.out) << c.in;
}

TEST(ChrStr, OnlyLowerCaseAsciiLettersFold) {
  ::RunState run;
  // The two bytes differ by 0x20, as ASCII letter pairs do, yet must stay two variables.
  Set(run, 0xE9, "e-acute");
  Set(run, 0xC9, "E-ACUTE");
  EXPECT_EQ(Expand(run, "&\xE9|&\xC9"), "e-acute|E-ACUTE");
  EXPECT_EQ(FoldName('z'), 'Z');
  EXPECT_EQ(FoldName('['), '[');
}

TEST(ChrStr, KeepQuotesFlagBothWays) {
  ::RunState run;
  EXPECT_EQ(Expand(run, "\"[New]\""), "[New]");
  run.keep_quotes = 1;
  EXPECT_EQ(Expand(run, "\"[New]\""), "\"[New]\"");
  EXPECT_EQ(Expand(run, "\\\"x"), "\\x");  // an escaped quote is a backslash either way
}

TEST(ChrStr, LongResultsAreHeldWhole) {
  ::RunState run;
  std::string value(255, 'v');
  Set(run, 'A', value);
  // Three times 255 characters make 765, and none may be cut.
  EXPECT_EQ(Expand(run, "&A&A&A"), value + value + value);
}

TEST(NewVar, ReplacesTheOldValueAndFailsCleanly) {
  ::RunState run;
  Set(run, 'b', "first");
  Set(run, 'B', "second");
  ASSERT_NE(VarValue(run, 'b'), nullptr);
  EXPECT_EQ(*VarValue(run, 'b'), "second");
  // The next Allocate now throws, after the old value `second` has been released.
  run.limits.allocations_left = 0;
  EXPECT_THROW(NewVar(run, 'B'), std::bad_alloc);
  EXPECT_EQ(VarValue(run, 'B'), nullptr);  // the slot is empty after a failure
}

// What the checker is told: each note at its backslash or ampersand, and
// the text expanded as without notes.
TEST(ChrStr, NotesTheEscapesItDoesNotKnowAndTheEmptyVariables) {
  ::RunState run;
  Set(run, 'A', "C:\\WIN");
  // In `Tom & Jerry&` the ampersand at 4 takes the space as its name, which has no value, so that
  // space goes too; the one at 11 has no name left to take. `\&Z` is an escaped ampersand, so Z is
  // not looked up.
  struct Case {
    const char* in;
    const char* out;
    const char* notes;  // kind letter and position of each: E escape, B ending backslash,
                        // V empty variable, A ending ampersand
  } cases[] = {
      {"C:\\\\QUILL\\N&A\\&a", "C:\\QUILL\nC:\\WIN&a", ""},
      {"C:\\QUILL", "C:\\UILL", "E2"},
      {"\\q\\ \\\"\\5", "\\\\\\\\", "E0 E2 E4 E6"},
      {"C:\\", "C:\\", "B2"},
      {"\\\\\\", "\\\\", "B2"},
      {"&A &Z &z!", "C:\\WIN  !", "V3 V6"},
      {"Tom & Jerry&", "Tom Jerry", "V4 A11"},
      {"\\&Z", "&Z", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    std::vector<ExpandNote> notes;
    ChrStr(run, text, &notes);
    EXPECT_EQ(text, c.out) << c.in;
    std::string got;
    for (const ExpandNote& n : notes) {
      const char letter = n.kind == ExpandNoteKind::kUnknownEscape     ? 'E'
                          : n.kind == ExpandNoteKind::kEndingBackslash ? 'B'
                          : n.kind == ExpandNoteKind::kEmptyVariable   ? 'V'
                                                                       : 'A';
      got += (got.empty() ? "" : " ") + std::string(1, letter) + std::to_string(n.at);
    }
    EXPECT_EQ(got, c.notes) << c.in;
  }
}

TEST(ShowStr, WritesTheExpansionWithoutAddingALineEnd) {
  ::RunState run;
  Set(run, 'A', "C:\\WIN");
  std::string out, in;
  ConsoleRedirect(&out, &in);
  // keep_quotes is off, so the outer quotes go, and `\N` is the one line end written.
  std::string text = "\"Windows is in &A.\\N\"";
  ShowStr(run, text);
  std::string second = "no end";
  ShowStr(run, second);
  ConsoleRedirect(nullptr, nullptr);
  EXPECT_EQ(out, "Windows is in C:\\WIN.\nno end");
  EXPECT_EQ(text, "Windows is in C:\\WIN.\n");  // expanded in place
}
