/*
 * Turns a script held in a string into the diagnostics the checker gives for it, and those into
 * one short string that a test can compare. Diagnose writes the script to a scratch file and loads
 * it with LoadInfoFile, as the command does. Codes flattens the result, and ExpectCodes runs a
 * table of cases through both.
 */
#include "installer/check/check_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "installer/engine/loader.h"
#include "platform/testing/scratch.h"

std::vector<Diagnostic> Diagnose(const std::string& script) {
  Scratch s;
  std::string dos;
  for (char c : script) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  s.Write("install.inf", dos);
  Script loaded_script;
  std::string error;
  const LoadResult loaded = LoadInfoFile(loaded_script, s.Path("install.inf"), error);
  // Just kNotOpened fails here: kTooLarge must reach CheckScript, which has a diagnostic for it.
  EXPECT_NE(loaded, LoadResult::kNotOpened) << error;
  return CheckScript(loaded_script, loaded);
}

std::string Codes(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  const std::vector<std::string>& names = DiagnosticNames();
  for (const Diagnostic& d : diagnostics) {
    // Every diagnostic given is one the reference lists.
    EXPECT_NE(std::find(names.begin(), names.end(), d.code), names.end()) << d.code;
    // The separator goes between entries, so a script without diagnostics gives an empty string.
    if (!out.empty()) out += ' ';
    out += std::to_string(d.line) + (d.error ? ":error:" : ":warning:");
    out += d.code;
  }
  return out;
}

std::string Codes(const std::string& script) { return Codes(Diagnose(script)); }

void ExpectCodes(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    std::vector<Diagnostic> found = Diagnose(c.script);
    std::string texts;
    // The full texts are gathered for the failure message, since the codes alone don't show what a
    // diagnostic said.
    for (const Diagnostic& d : found) texts += "\n  " + std::to_string(d.line) + ": " + d.text;
    EXPECT_EQ(Codes(found), c.codes) << "script:\n" << c.script << "\ndiagnostics:" << texts;
  }
}
