// installer --check: the script loaded with the installer's own loader and
// read for the traps the format hides, each reported as a compiler would
// ("install.inf:12: error: ..."), so that an editor can jump to it. Nothing
// runs and nothing is written.
#ifndef KIT_CHECK_CHECK_H
#define KIT_CHECK_CHECK_H

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "installer/engine/loader.h"
#include "installer/engine/script.h"

struct Diagnostic {
  int line = 0;  // file line, from 1; 0 for the script as a whole
  bool error = false;
  std::string_view code;  // the diagnostic's name, as the reference lists it: a literal
  std::string text;       // UTF-8: script text in it is shown as the screen shows it
  int column = 0;         // in the file line, from 1; 0 for the line as a whole
};

// A go-to the script can make: from an answer line or an ONERROR line.
struct GoTo {
  int line = 0;     // its number in the line table
  int section = 0;  // the section it stands in
  std::string label;
  // Written as a go-to: an ONERROR line, or an answer line whose first word
  // ends at a colon. Other lines that go somewhere are reported as lines
  // of no kind, with where they go.
  bool written = true;
};

// Facts gathered once and shared by the rules.
struct ScriptFacts {
  std::vector<int> section_of;          // per line: its section, -1 before the first
  std::vector<LineKind> kind;           // per line, as the section kinds' table tells them
  std::set<unsigned char> asked;        // variables that some question asks (folded)
  std::set<unsigned char> defaults;     // key-wait defaults, as written
  std::set<unsigned char> answer_keys;  // keys of answer lines
  std::vector<GoTo> gotos;              // in line order
  int first_section_line = 0;           // first line table number inside a section
};

ScriptFacts GatherFacts(const Script& script);

// Every diagnostic for a loaded script, by line. `loaded` is the loader's
// result.
std::vector<Diagnostic> CheckScript(const Script& script, LoadResult loaded = LoadResult::kLoaded);

// The name of every diagnostic the checker can give, as the reference
// lists them.
const std::vector<std::string>& DiagnosticNames();

// The report: one line per diagnostic, then the summary line.
std::string FormatReport(const std::string& name, const std::vector<Diagnostic>& diagnostics);

// One diagnostic's line of the report, appended to `out`; the summary line.
void AppendReportLine(std::string& out, const std::string& name, const Diagnostic& d);
std::string SummaryLine(const std::string& name, int errors, int warnings);

// The command: checks the script at a host path, or the one the installer
// would run from the program's `directory` (as LoadInfo takes it). Writes the report to standard
// output (or why the script cannot be read to standard error) and returns the exit status: 0 clean
// or warnings only, 1 with an error, 255 without a script.
int CheckScriptFile(const std::string& host_path);
int CheckInstallerScript(const std::string& directory);

// --- For the rules ----------------------------------------------------------

// Adds a diagnostic for line table number `n` (or file line 0 for n < 0).
void Report(std::vector<Diagnostic>& out, const Script& script, int n, bool error, const char* code,
            const std::string& text, int column = 0);

// Script text in single quotes, as the screen would show its bytes.
std::string Shown(const std::string& text);

// The text as the expansion leaves it, but with variable references kept
// as written: what a path in the script stands for.
std::string Unescaped(const std::string& text);

// The rest of a line longer than 255 characters, which the loader stores
// as a line of its own.
bool Continued(const Script& script, std::size_t n);

// An answer line shaped as one: its first word ends at a colon.
bool AnswerShaped(const std::string& line);

#endif
