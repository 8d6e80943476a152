// Running out of memory at every allocation of a whole installation: the
// installer built with an allocator that refuses the N-th allocation, once
// or from then on, swept over every N the script reaches.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"

namespace fs = std::filesystem;

namespace {

// One section of each kind, every step: questions, checks, MD and a
// command line, a merge with an erased section, [EXTENSIONS] and ADD lines,
// and the PIF fix-up at the stop.
const char kScript[] =
    "[QUESTIONS]\n"
    "\"Welcome\\N\n"
    "%A: Windows? \n"
    "C:\\\\WINDOWS\n"
    "%B: Programs? \n"
    "C:\\\\APP\n"
    "?Go on Y\n"
    "Y: G GO\n"
    "N: Q\n"
    "[CONFIRM]:GO\n"
    "\"Checking\\N\n"
    "&A\\\\WIN.INI\n"
    "N: G FAIL\n"
    "@C: 100\n"
    "N: G FAIL\n"
    "[DOS]\n"
    "MD C:\\\\APP\\\\DATA\\\\SUB\n"
    "ONERROR: G FAIL\n"
    "copy the files\n"
    "[MERGE]\n"
    "&A\\\\WIN.INI\n"
    "vlq=c:\\\\app\\\\draw.exe ^.vlq\\N\n"
    "ERASE: [Old]\n"
    "ADD:[App]\\N\n"
    "ADD:Path=&B\\N\n"
    "[QUESTIONS]\n"
    "\"Done\\N\n"
    "[FATALERROR]:FAIL\n"
    "\"failed\\N\n";

const char kIni[] =
    "[windows]\r\nload=\r\n\r\n[Old]\r\nx=1\r\n\r\n[Extensions]\r\ntxt=notepad.exe ^.txt\r\n"
    "vlq=old.exe ^.vlq\r\n\r\n[intl]\r\niCountry=1\r\n";
const char kMerged[] =
    "[windows]\r\nload=\r\n\r\n[Extensions]\r\ntxt=notepad.exe ^.txt\r\n"
    "vlq=c:\\app\\draw.exe ^.vlq\r\n[intl]\r\niCountry=1\r\n[App]\r\nPath=C:\\APP\r\n\r\n";
const char kOldBackup[] = "older backup";
const char kMemoryBox[] = "I've received a memory error";

std::string Pif() {
  std::string pif(545, '\x7f');
  return pif;
}

std::string PatchedPif() {
  std::string field = std::string("C:\\APP\\LHARC.EXE") + '\0';
  field.resize(63, ' ');
  return Pif().replace(36, 63, field);
}

void MakeDrives(const fs::path& root) {
  fs::create_directories(root / "a");
  fs::create_directories(root / "c/WINDOWS");
  fs::create_directories(root / "c/APP");
  std::ofstream(root / "a/install.inf", std::ios::binary) << kScript;
  std::ofstream(root / "c/WINDOWS/WIN.INI", std::ios::binary) << kIni;
  std::ofstream(root / "c/WINDOWS/WIN.BAK", std::ios::binary) << kOldBackup;
  std::ofstream(root / "c/WINDOWS/LHARC.PIF", std::ios::binary) << Pif();
  std::ofstream(root / "c/APP/LHARC.EXE", std::ios::binary) << "archiver";
}

// One run with KIT_FAIL_ALLOC = `fail`; the allocator's report in `report`.
ProcessResult RunFailing(const fs::path& root, const std::string& fail) {
  fs::remove_all(root);
  MakeDrives(root);
  const std::string a = (root / "a").string(), c = (root / "c").string();
  return RunProgram(
      KIT_INSTALLER_FAILING_ALLOC, {}, a,
      {{"DOS_DRIVES", "A=" + a + ";C=" + c}, {"COMSPEC", "/bin/true"}, {"KIT_FAIL_ALLOC", fail}},
      // Generous: a run may wait on the disk behind other tests' fsyncs.
      "\n\ny\n", 60);
}

// What every run must leave, whatever allocation failed. Empty when all
// holds, else what did not.
std::string Check(const fs::path& root, const ProcessResult& r) {
  std::string wrong;
  const fs::path win = root / "c/WINDOWS";
  if (r.exit_code != 0) wrong += " exit code " + std::to_string(r.exit_code) + ";";
  std::size_t box = r.out.find(kMemoryBox);
  if (box == std::string::npos || r.out.find(kMemoryBox, box + 1) != std::string::npos) {
    wrong += " not one memory screen;";
  }
  if (fs::exists(win / "WIN.tmp")) wrong += " WIN.tmp left;";
  const std::string ini = ReadFile((win / "WIN.INI").string()),
                    bak = ReadFile((win / "WIN.BAK").string());
  if (ini == kMerged) {
    if (bak != kIni) wrong += " merged, but WIN.BAK is not the old WIN.INI;";
  } else if (ini != kIni) {
    wrong += " WIN.INI neither untouched nor merged;";
  } else if (bak != kOldBackup && bak != kIni && fs::exists(win / "WIN.BAK")) {
    // The old backup goes just before the new one is made: between the
    // two it may be missing, never wrong.
    wrong += " WIN.BAK damaged;";
  }
  // Once B is answered (its default shown), the stop path patches the PIF.
  const std::string pif = ReadFile((win / "LHARC.PIF").string());
  bool asked = r.out.find("Programs? C:\\APP") != std::string::npos;
  if (asked ? pif != PatchedPif() : (pif != Pif() && pif != PatchedPif())) {
    wrong += " LHARC.PIF not as it should be;";
  }
  return wrong;
}

// Mended: running out of memory ended in std::terminate, without the memory
// screen, leaking files and leaving WIN.tmp; the stop path aborted, leaving
// LHARC.PIF unpatched. Now every allocation point, failing once or from then
// on, ends in the memory screen and the whole stop path, with exit code 0
// (and, under the sanitizer build, no leak).
TEST(OutOfMemory, EveryAllocationOnceAndFromThenOn) {
  Scratch s;
  const fs::path base = s.root;
  ProcessResult full = RunFailing(base / "count", "0");
  ASSERT_EQ(full.exit_code, 0) << full.err;
  ASSERT_EQ(full.out.find(kMemoryBox), std::string::npos);
  ASSERT_EQ(ReadFile((base / "count/c/WINDOWS/WIN.INI").string()), kMerged);
  unsigned long total = 0;
  ASSERT_EQ(sscanf(full.err.c_str(), "kit-fail-alloc: %lu", &total), 1) << full.err;
  ASSERT_GT(total, 100u);

  // Every N, in both modes, on a few workers.
  std::vector<std::string> points;
  for (unsigned long n = 1; n <= total; ++n) {
    points.push_back(std::to_string(n));
    points.push_back(std::to_string(n) + "+");
  }
  std::vector<std::string> failures(points.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&, w] {
      const fs::path root = base / ("w" + std::to_string(w));
      for (std::size_t i; (i = next++) < points.size();) {
        ProcessResult r = RunFailing(root, points[i]);
        std::string wrong = Check(root, r);
        if (r.err.find("failed") == std::string::npos) wrong += " allocation not reached;";
        if (!wrong.empty()) failures[i] = "N=" + points[i] + ":" + wrong;
      }
    });
  }
  for (std::thread& t : workers) t.join();
  int failed = 0;
  for (const std::string& f : failures) {
    if (f.empty()) continue;
    if (++failed <= 20) ADD_FAILURE() << f;
  }
  EXPECT_EQ(failed, 0) << "of " << points.size() << " runs";
  RecordProperty("allocation_points", static_cast<int>(total));
}

}  // namespace
