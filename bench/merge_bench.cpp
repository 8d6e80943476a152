// Times a [MERGE] section on generated INI files of growing size and the
// copy of the same file with cp, on the same disk. "copy" is the one pass
// alone (read, rewrite, write); "merge" is the whole section, with the new
// file forced to the disk and the backup rotation, and compares with cp
// followed by sync of the copy.
//
//   merge_bench [megabytes] [folder]
//
// The largest file has `megabytes` (50 when not given); the smaller ones
// have a half and a quarter of it, to show how the time grows. Files go to
// `folder` (the current directory when not given).
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "installer/engine/run_state.h"
#include "installer/steps/merge.h"
#include "installer/steps/merge_copy.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

// About `bytes` of INI text: numbered sections of settings, five of them to
// be erased, and an [EXTENSIONS] section of a tenth of the file with VLQ
// lines among its associations.
std::string MakeIni(std::size_t bytes) {
  std::string ini;
  ini.reserve(bytes + 4096);
  bool extensions_done = false;
  for (int section = 0; ini.size() < bytes; ++section) {
    ini += "[Section" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 100; ++key) {
      ini += "Key" + std::to_string(key) + "=a value of some setting, number " +
             std::to_string(section) + "\r\n";
    }
    ini += "\r\n";
    if (!extensions_done && ini.size() > bytes / 2) {
      extensions_done = true;
      ini += "[Extensions]\r\n";
      std::size_t end = ini.size() + bytes / 10;
      for (int ext = 0; ini.size() < end; ++ext) {
        ini +=
            "e" + std::to_string(ext) + "=c:\\apps\\viewer.exe ^.e" + std::to_string(ext) + "\r\n";
        if (ext % 1000 == 0) ini += "vlq=c:\\old\\draw.exe ^.vlq\r\n";
      }
      ini += "\r\n";
    }
  }
  return ini;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Best of `rounds` runs of the merge of C:\WIN.INI, restored before each.
Script MergeScript() {
  Script script;
  script.lines = {"C:\\\\WIN.INI",      "vlq=c:\\\\tamber\\\\draw.exe ^.vlq\\N",
                  "ERASE:[Section3]",   "ERASE:[Section10]",
                  "ERASE:[Section50]",  "ERASE:[Section100]",
                  "ERASE:[Section200]", "ADD:[Tamber]\\N"};
  return script;
}

Section MergeSection(const Script& script) {
  Section section;
  section.kind = 'M';
  section.first = 0;
  section.last = static_cast<int>(script.lines.size()) - 1;
  return section;
}

double TimeMerge(const std::string& dir, const std::string& ini, int rounds) {
  const Script script = MergeScript();
  RunState run;
  run.script = &script;
  const Section section = MergeSection(script);
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    std::ofstream(dir + "/WIN.INI", std::ios::binary | std::ios::trunc) << ini;
    sync();
    auto start = std::chrono::steady_clock::now();
    if (RunMergeSection(run, section) != SectionResult::kDone) {
      fprintf(stderr, "the merge failed\n");
      exit(1);
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// Best of `rounds` runs of the copy alone: MergeInfo and AddInfo into the
// work file, without the flush to the disk and the rotation.
double TimeCopyOnly(const std::string& dir, const std::string& ini, int rounds) {
  std::ofstream(dir + "/WIN.INI", std::ios::binary | std::ios::trunc) << ini;
  const Script script = MergeScript();
  RunState run;
  run.script = &script;
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    unlink((dir + "/WIN.tmp").c_str());
    sync();
    auto start = std::chrono::steady_clock::now();
    MergeFiles files;
    files.ini = OpenFile("C:\\WIN.INI", "r+");
    files.work = OpenFile("C:\\WIN.tmp", "w");
    int add = MergeInfo(run, files, MergeSection(script), 2, "vlq=c:\\tamber\\draw.exe ^.vlq\n");
    AddInfo(run, files, add, MergeSection(script));
    CloseFile(files.work);
    CloseFile(files.ini);
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  unlink((dir + "/WIN.tmp").c_str());
  return best;
}

double TimeCp(const std::string& dir, int rounds, bool with_sync) {
  std::string command = "cp '" + dir + "/WIN.INI' '" + dir + "/COPY.INI'";
  if (with_sync) command += " && sync '" + dir + "/COPY.INI'";
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    unlink((dir + "/COPY.INI").c_str());
    sync();
    auto start = std::chrono::steady_clock::now();
    if (system(command.c_str()) != 0) {
      fprintf(stderr, "cp failed\n");
      exit(1);
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double megabytes = argc > 1 ? atof(argv[1]) : 50;
  std::string dir;
  if (argc > 2) {
    dir = argv[2];
  } else {
    char buf[4096];
    dir = getcwd(buf, sizeof buf) ? buf : ".";
  }
  setenv("DOS_DRIVES", ("C=" + dir).c_str(), 1);
  std::string error;
  if (!PlatformInit(error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int kRounds = 5;
  printf("%8s %10s %10s %10s %10s %12s %12s\n", "MB", "copy s", "cp s", "copy/cp", "merge s",
         "cp+sync s", "merge/cp+sync");
  for (double part : {0.25, 0.5, 1.0}) {
    std::string ini = MakeIni(static_cast<std::size_t>(megabytes * part * 1e6));
    double copy = TimeCopyOnly(dir, ini, kRounds);
    double merge = TimeMerge(dir, ini, kRounds);
    double cp = TimeCp(dir, kRounds, false);
    double cp_sync = TimeCp(dir, kRounds, true);
    double mb = static_cast<double>(ini.size()) / 1e6;
    printf("%8.1f %10.4f %10.4f %10.2f %10.4f %12.4f %12.2f\n", mb, copy, cp, copy / cp, merge,
           cp_sync, merge / cp_sync);
  }
  for (const char* name : {"WIN.INI", "WIN.BAK", "COPY.INI"}) unlink((dir + "/" + name).c_str());
  return 0;
}
