// What the installer benchmarks share: running a program and measuring it,
// writing large inputs in pieces, and the tables.
#ifndef KIT_BENCH_SUPPORT_H
#define KIT_BENCH_SUPPORT_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Settings from the command line.
extern std::string g_dir;        // where the scratch folders go
extern std::string g_installer;  // the program measured
extern int g_rounds;
extern double g_scale;

struct Run {
  double seconds = 0;
  double cpu = 0;  // user + system time
  long peak_kb = 0;
  long calls = 0;  // read and write system calls
  int status = -1;
};

// Runs `argv` in `cwd` with `input` as standard input and standard output
// thrown away; `drives`, when given, as DOS_DRIVES.
Run Spawn(const std::vector<std::string>& argv, const std::string& cwd,
          const std::string& input = "/dev/null", const std::string& drives = "");
// The installer in `folder`, mapped as C:, with `args`; ends the benchmark
// when it fails.
Run Installer(const std::string& folder, const std::string& input = "/dev/null",
              const std::vector<std::string>& args = {});
void Shell(const std::string& command);

// Writes a file in pieces, so that this program stays small: the peak
// memory of a child starts from its parent's.
struct Writer {
  std::FILE* f;
  std::string buf;
  explicit Writer(const std::string& path);
  void Put(const std::string& s);
  void Flush();
  ~Writer();
};
void WriteScript(const std::string& folder, const std::string& text);

double Median(std::vector<double> v);
// A new empty scratch folder.
std::string Folder(const std::string& name);
std::string MegabytesLabel(double mb);

// One line of a table: size, installer time, peer times, peak memory and
// calls; the growth and the ratios are worked out when it is printed.
struct Row {
  std::string size;
  double seconds = 0;
  std::vector<double> peers;
  long peak_kb = 0;
  long calls = 0;
};
void PrintTable(const std::string& title, const std::vector<std::string>& peer_names,
                const std::vector<Row>& rows);
// Rounds of the installer alone on inputs that a run does not change; with
// `before`, that is run ahead of each round (to lay its input out again).
Row Repeat(const std::string& size, const std::string& folder,
           const std::string& input = "/dev/null", const std::vector<std::string>& args = {},
           const std::function<void()>& before = nullptr);

// The cases.
// WIN.INI shapes for the merge against cp.
enum class IniShape { kPlain, kBareLf, kAhead };
void MergeCase(IniShape shape);
void LongLineCase();
void ErasedCase();
void GotoCase();
void MdCase();
void AnswerCase();
void ConsoleCase();
void ScriptCase();
void DeepMdCase();
void DeepCheckCase();
void DeepMergeCase();
void ErasedHeadersCase();
void EraseListCase();
void CheckLabelCase();
void CheckMissingCase();

#endif
