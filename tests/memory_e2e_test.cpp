// Running out of memory at every allocation of a whole installation: the
// installer built with an allocator that refuses the N-th allocation, once
// or from then on, swept over every N the script reaches.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/scratch.h"
#include "tests/e2e_support.h"
#include "tests/windows_build.h"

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

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

// One run with KIT_FAIL_ALLOC = `fail` (and `args`); the allocator's report
// on standard error.
ProcessResult RunFailing(const fs::path& root, const std::string& fail,
                         const std::vector<std::string>& args = {}) {
  fs::remove_all(root);
  MakeDrives(root);
  const std::string a = (root / "a").string(), c = (root / "c").string();
  return RunProgram(
      KIT_INSTALLER_FAILING_ALLOC, args, a,
      {{"DOS_DRIVES", "A=" + a + ";C=" + c}, {"COMSPEC", "/bin/true"}, {"KIT_FAIL_ALLOC", fail}},
      // Generous: a run may wait on the disk behind other tests' fsyncs.
      "\n\ny\n", 60);
}

// What every run must leave, whatever allocation failed; `exit_code` is
// the status a memory screen gives. Empty when all holds, else what did not.
std::string Check(const fs::path& root, const ProcessResult& r, int exit_code = 0) {
  std::string wrong;
  const fs::path win = root / "c/WINDOWS";
  std::size_t box = r.out.find(kMemoryBox);
  // A failure the C library takes in its stride (a buffer it goes without)
  // may leave nothing to report: then the run is whole.
  bool absorbed = box == std::string::npos && r.out.find("Done") != std::string::npos;
  if (r.exit_code != (absorbed ? 0 : exit_code)) {
    wrong += " exit code " + std::to_string(r.exit_code) + ";";
  }
  if (!absorbed &&
      (box == std::string::npos || r.out.find(kMemoryBox, box + 1) != std::string::npos)) {
    wrong += " not one memory screen;";
  }
  if (fs::exists(win / "WIN.tmp")) wrong += " WIN.tmp left;";
  const std::string ini = ReadAll(win / "WIN.INI"), bak = ReadAll(win / "WIN.BAK");
  if (ini == kMerged) {
    if (bak != kIni) wrong += " merged, but WIN.BAK is not the old WIN.INI;";
  } else if (ini != kIni || absorbed) {
    wrong += " WIN.INI neither untouched nor merged;";
  } else if (bak != kOldBackup && bak != kIni) {
    // The old backup stays until the new one replaces it.
    wrong += " WIN.BAK damaged;";
  }
  // Once B is answered (its default shown), the stop path patches the PIF.
  const std::string pif = ReadAll(win / "LHARC.PIF");
  bool asked = r.out.find("Programs? C:\\APP") != std::string::npos;
  if (asked ? pif != PatchedPif() : (pif != Pif() && pif != PatchedPif())) {
    wrong += " LHARC.PIF not as it should be;";
  }
  return wrong;
}

// Mended: running out of memory ended in std::terminate, without the memory
// screen, leaking files and leaving WIN.tmp; the stop path aborted, leaving
// LHARC.PIF unpatched. Then the C library's own allocations (realpath,
// opendir), which failed as "not there": WIN.tmp left, LHARC.PIF not
// patched, wrong branches taken. And --exit-code gave 0 for a memory screen
// that came after the flow's end. Now every allocation point of the malloc
// family (of operator new only where a sanitizer brings its own malloc),
// failing once or from then on, ends in the memory screen and the whole stop
// path, with exit code 0, or 2 with --exit-code (and, under the sanitizer
// build, no leak). Every point is run: a run takes milliseconds.
TEST(OutOfMemory, EveryAllocationOnceAndFromThenOn) {
  Scratch s;
  const fs::path base = s.root;
  ProcessResult full = RunFailing(base / "count", "0");
  ASSERT_EQ(full.exit_code, 0) << full.err;
  ASSERT_EQ(full.out.find(kMemoryBox), std::string::npos);
  ASSERT_EQ(ReadAll(base / "count/c/WINDOWS/WIN.INI"), kMerged);
  unsigned long total = 0;
  ASSERT_EQ(sscanf(full.err.c_str(), "kit-fail-alloc: %lu", &total), 1) << full.err;
  ASSERT_GT(total, 100u);

  // Every N, in both modes, on a few workers; every other N with
  // --exit-code.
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
        bool exit_code = (i / 2) % 2 == 1;
        ProcessResult r =
            RunFailing(root, points[i], exit_code ? std::vector<std::string>{"--exit-code"}
                                                  : std::vector<std::string>{});
        std::string wrong = Check(root, r, exit_code ? 2 : 0);
        if (r.err.find("failed") == std::string::npos) wrong += " allocation not reached;";
        if (!wrong.empty()) {
          failures[i] = "N=" + points[i] + (exit_code ? " --exit-code" : "") + ":" + wrong;
        }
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

// Mended: --check on a script with an error showed the memory screen and
// exited 0 when memory ran out. A check that cannot finish says so on
// standard error and exits 255, never 0, at every allocation point.
TEST(OutOfMemory, ACheckThatCannotFinishNeverExitsZero) {
  Scratch s;
  const fs::path root = s.root;
  auto check = [&](const std::string& fail) {
    fs::remove_all(root / "x");
    fs::create_directories(root / "x");
    std::ofstream(root / "x/install.inf", std::ios::binary) << kScript << "[BOGUS]\nx\n";
    return RunProgram(KIT_INSTALLER_FAILING_ALLOC, {"--check", (root / "x/install.inf").string()},
                      (root / "x").string(), {{"KIT_FAIL_ALLOC", fail}}, "");
  };
  ProcessResult full = check("0");
  ASSERT_EQ(full.exit_code, 1) << full.out << full.err;
  unsigned long total = 0;
  ASSERT_EQ(sscanf(full.err.c_str(), "kit-fail-alloc: %lu", &total), 1) << full.err;
  int failed = 0;
  for (unsigned long n = 1; n <= total; ++n) {
    for (const std::string& fail : {std::to_string(n), std::to_string(n) + "+"}) {
      ProcessResult r = check(fail);
      bool no_memory = r.err.find("out of memory: the check could not finish") != std::string::npos;
      if (r.exit_code != (no_memory ? 255 : 1) || r.out.find(kMemoryBox) != std::string::npos) {
        if (++failed <= 20) ADD_FAILURE() << "N=" << fail << ": exit " << r.exit_code << r.err;
      }
    }
  }
  EXPECT_EQ(failed, 0) << "of " << 2 * total << " runs";
}

// Mended: under an address-space limit just above what the program needs to
// load, the first bad_alloc could not be thrown and the program aborted
// ("terminate called without an active exception"). Every limit in 4 KB
// steps across the start-up range (from the least the dynamic loader needs
// to the least a whole run needs) now gives the loader's own refusal, the
// memory screen with the whole stop path, or the whole run.
TEST(OutOfMemory, EveryAddressSpaceLimitAcrossStartUp) {
  SKIP_ON_WINDOWS_BUILD("an address-space limit of a Linux process");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs its shadow memory beyond any such limit";
#endif
  Scratch s;
  const fs::path root = fs::path(s.root) / "run";
  auto run = [&](long kb) {
    fs::remove_all(root);
    MakeDrives(root);
    const std::string a = (root / "a").string(), c = (root / "c").string();
    return RunHere("/bin/sh", {"-c", "ulimit -v " + std::to_string(kb) + " && exec \"$0\"",
                               KIT_INSTALLER},
                   a, {{"DOS_DRIVES", "A=" + a + ";C=" + c}, {"COMSPEC", "/bin/true"}}, "\n\ny\n",
                   60);
  };
  auto loads = [&](long kb) { return run(kb).exit_code != 127; };
  auto whole = [&](long kb) { return run(kb).out.find("Done") != std::string::npos; };
  // The least limit at which `holds` holds, between `lo` (not) and `hi`.
  auto least = [](long lo, long hi, const std::function<bool(long)>& holds) {
    while (hi - lo > 4) {
      long mid = (lo + hi) / 2 / 4 * 4;
      (holds(mid) ? hi : lo) = mid;
    }
    return hi;
  };
  const long kMost = 1 << 20;  // 1 GB: plenty for a whole run
  ASSERT_TRUE(whole(kMost));
  long loaded = least(0, kMost, loads);
  long done = least(loaded, kMost, whole);
  std::printf("start-up range: %ld KB (loaded) to %ld KB (a whole run)\n", loaded, done);
  int failed = 0, screens = 0;
  for (long kb = loaded - 64; kb <= done + 64; kb += 4) {
    ProcessResult r = run(kb);
    if (r.exit_code == 127) continue;  // the dynamic loader's refusal
    std::string wrong = Check(root, r);
    if (r.out.find(kMemoryBox) != std::string::npos) ++screens;
    if (!wrong.empty() && ++failed <= 20) ADD_FAILURE() << kb << " KB:" << wrong << r.err;
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GT(screens, 0);
}
}  // namespace
