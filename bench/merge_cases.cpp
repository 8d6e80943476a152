// The installer benchmark's [MERGE] cases: a large WIN.INI beside cp and
// cp + sync, one with bare line feeds, one that is one line, and erased
// sections.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_support.h"

// --- [MERGE] on a large WIN.INI -----------------------------------------------

// About `bytes` of INI text: numbered sections of settings, five of them
// erased by the script, and an [Extensions] section in the middle (at the
// start for kAhead). With kBareLf, every second line ends in a line feed
// alone.
void MakeIni(const std::string& path, double bytes, IniShape shape) {
  Writer w(path);
  double size = 0;
  bool extensions_done = false;
  int line = 0;
  auto put = [&](const std::string& text) {
    std::string s = text + (shape == IniShape::kBareLf && ++line % 2 == 0 ? "\n" : "\r\n");
    size += static_cast<double>(s.size());
    w.Put(s);
  };
  if (shape == IniShape::kAhead) {
    extensions_done = true;
    put("[Extensions]");
    put("vlq=c:\\old\\draw.exe ^.vlq");
    put("");
  }
  for (int section = 0; size < bytes; ++section) {
    put("[Section" + std::to_string(section) + "]");
    for (int key = 0; key < 100; ++key) {
      put("Key" + std::to_string(key) + "=a value of some setting, number " +
          std::to_string(section));
    }
    put("");
    if (!extensions_done && size > bytes / 2) {
      extensions_done = true;
      put("[Extensions]");
      for (int ext = 0; ext < 1000; ++ext) {
        put("e" + std::to_string(ext) + "=c:\\apps\\viewer.exe ^.e" + std::to_string(ext));
      }
      put("vlq=c:\\old\\draw.exe ^.vlq");
      put("");
    }
  }
}

const char* const kMergeScript =
    "[MERGE]\r\n"
    "C:\\\\WIN.INI\r\n"
    "vlq=c:\\\\tamber\\\\draw.exe ^.vlq\r\n"
    "ERASE:[Section3]\r\nERASE:[Section10]\r\nERASE:[Section50]\r\n"
    "ERASE:[Section100]\r\nERASE:[Section200]\r\n"
    "ADD:[Tamber]\\N\r\nADD:Path=c:\\\\tamber\\N\r\n";

// The association line 16 bytes longer than the one it replaces, at the
// start of the file, and nothing erased: the rest of the text lies 16 bytes
// further on in the new file than in the old.
const char* const kAheadScript =
    "[MERGE]\r\n"
    "C:\\\\WIN.INI\r\n"
    "vlq=c:\\\\tamber\\\\0123456789abc\\\\draw.exe ^.vlq\r\n";

// The merge against cp and cp + sync of the same file, each round from the
// same WIN.INI with nothing waiting to be written.
void MergeCase(IniShape shape) {
  std::string folder = Folder(shape == IniShape::kBareLf  ? "mixed"
                              : shape == IniShape::kAhead ? "ahead"
                                                          : "merge");
  WriteScript(folder, shape == IniShape::kAhead ? kAheadScript : kMergeScript);
  std::string ini = folder + "/WIN.INI", bak = folder + "/WIN.BAK", copy = folder + "/COPY.INI";
  std::vector<Row> rows;
  for (double mb : {5.0, 50.0, 500.0}) {
    mb *= g_scale;
    MakeIni(ini, mb * 1e6, shape);
    std::vector<double> merge, cp, cp_sync, ratio, cpu_ratio, cpu_sync_ratio;
    Row row;
    row.size = MegabytesLabel(mb);
    for (int i = 0; i < g_rounds; ++i) {
      sync();
      Run m = Installer(folder);
      merge.push_back(m.seconds);
      row.peak_kb = std::max(row.peak_kb, m.peak_kb);
      row.calls = m.calls;
      rename(bak.c_str(), ini.c_str());  // the old text back
      sync();
      Run c = Spawn({"cp", ini, copy}, folder);
      Run s = Spawn({"sync", copy}, folder);
      cp_sync.push_back(c.seconds + s.seconds);
      ratio.push_back(m.seconds / (c.seconds + s.seconds));
      // sync makes the copy's disk writes, as the merge makes its own.
      cpu_sync_ratio.push_back(m.cpu / std::max(c.cpu + s.cpu, 1e-6));
      unlink(copy.c_str());
      sync();
      Run c2 = Spawn({"cp", ini, copy}, folder);
      cp.push_back(c2.seconds);
      cpu_ratio.push_back(m.cpu / std::max(c2.cpu, 1e-6));
      unlink(copy.c_str());
    }
    row.seconds = Median(merge);
    row.peers = {Median(cp), Median(cp_sync)};
    rows.push_back(row);
    printf("  %s: merge / (cp + sync) per round, median %.2f, worst %.2f\n", row.size.c_str(),
           Median(ratio), *std::max_element(ratio.begin(), ratio.end()));
    printf("  %s: merge CPU / cp CPU (user + system) per round, median %.2f\n", row.size.c_str(),
           Median(cpu_ratio));
    printf("  %s: merge CPU / (cp + sync) CPU per round, median %.2f\n", row.size.c_str(),
           Median(cpu_sync_ratio));
  }
  PrintTable(shape == IniShape::kBareLf ? "[MERGE], every second line ending in a bare line feed"
             : shape == IniShape::kAhead
                 ? "[MERGE] whose new text lies 16 bytes ahead of the old"
                 : "[MERGE] of WIN.INI (five sections erased, two ADD lines)",
             {"cp", "cp+sync"}, rows);
  Shell("rm -rf '" + folder + "'");
}

// --- One long line --------------------------------------------------------------

// A WIN.INI that is one line, ending in a bare line feed, which the copy
// must look at (it starts with '[').
void LongLineCase() {
  std::string folder = Folder("longline");
  WriteScript(folder, kMergeScript);
  std::string ini = folder + "/WIN.INI", bak = folder + "/WIN.BAK";
  std::vector<Row> rows;
  for (double mb : {5.0, 50.0, 500.0}) {
    mb *= g_scale;
    {
      Writer w(ini);
      w.Put("[Long");
      std::string piece(1 << 16, 'x');
      for (double size = 0; size < mb * 1e6; size += piece.size()) w.Put(piece);
      w.Put("\n");
    }
    rows.push_back(Repeat(MegabytesLabel(mb), folder, "/dev/null", {}, [&] {
      rename(bak.c_str(), ini.c_str());  // the file of the round before back
      sync();
    }));
  }
  PrintTable("[MERGE] of a WIN.INI that is one line", {}, rows);
  Shell("rm -rf '" + folder + "'");
}

// --- Erased sections -------------------------------------------------------------

// A WIN.INI made of short erased sections: each one drops and seeks back.
void ErasedCase() {
  std::string folder = Folder("erased");
  WriteScript(folder, "[MERGE]\r\nC:\\\\WIN.INI\r\nx\r\nERASE:[Old]\r\n");
  std::vector<Row> rows;
  for (double mb : {0.1, 1.0, 10.0}) {
    mb *= g_scale;
    rows.push_back(Repeat(MegabytesLabel(mb), folder, "/dev/null", {}, [&] {
      Writer w(folder + "/WIN.INI");
      for (double size = 0; size < mb * 1e6; size += 16) w.Put("[Old]\r\nk=value\r\n");
    }));
  }
  PrintTable("[MERGE] of a WIN.INI of erased sections", {}, rows);
  Shell("rm -rf '" + folder + "'");
}

// --- Erased headers, and many ERASE lines ------------------------------------------

// A WIN.INI of nothing but headers of the one section erased: the record of
// what was erased must not grow with them, with or without a log.
void ErasedHeadersCase() {
  std::string folder = Folder("erased_headers");
  WriteScript(folder, "[MERGE]\r\nC:\\\\WIN.INI\r\nx\r\nERASE:[Old1]\r\n");
  for (bool log : {false, true}) {
    std::vector<Row> rows;
    long longest_log_line = 0;
    for (double mb : {1.0, 10.0, 100.0}) {
      mb *= g_scale;
      std::vector<double> times;
      Row row;
      row.size = MegabytesLabel(mb);
      for (int i = 0; i < g_rounds; ++i) {
        {
          Writer w(folder + "/WIN.INI");
          for (double size = 0; size < mb * 1e6; size += 8) w.Put("[Old1]\r\n");
        }
        std::vector<std::string> args;
        if (log) args.push_back("--log=" + folder + "/run.log");
        Run r = Installer(folder, "/dev/null", args);
        times.push_back(r.seconds);
        row.peak_kb = std::max(row.peak_kb, r.peak_kb);
        row.calls = r.calls;
        if (log) {
          FILE* f = fopen((folder + "/run.log").c_str(), "rb");
          long n = 0;
          for (int c; f && (c = fgetc(f)) != EOF;) {
            n = c == '\n' ? 0 : n + 1;
            longest_log_line = std::max(longest_log_line, n);
          }
          if (f) fclose(f);
          unlink((folder + "/run.log").c_str());
        }
      }
      row.seconds = Median(times);
      rows.push_back(row);
    }
    PrintTable(log ? "[MERGE] of a WIN.INI of erased headers only, with --log"
                   : "[MERGE] of a WIN.INI of erased headers only",
               {}, rows);
    if (log) printf("  longest log line: %ld bytes\n", longest_log_line);
  }
  Shell("rm -rf '" + folder + "'");
}

// ERASE lines against the headers of a 50 MB WIN.INI: 10, 100 and 1000
// names, none of which match.
void EraseListCase() {
  std::string folder = Folder("erase_list");
  std::string ini = folder + "/WIN.INI", bak = folder + "/WIN.BAK";
  MakeIni(ini, 50e6 * g_scale, IniShape::kPlain);
  std::vector<Row> rows;
  for (int names : {10, 100, 1000}) {
    std::string s = "[MERGE]\r\nC:\\\\WIN.INI\r\nvlq=c:\\\\tamber\\\\draw.exe ^.vlq\r\n";
    for (int i = 0; i < names; ++i) s += "ERASE:[Gone" + std::to_string(i) + "]\r\n";
    WriteScript(folder, s);
    rows.push_back(Repeat(std::to_string(names) + " ERASE", folder, "/dev/null", {},
                          [&] { rename(bak.c_str(), ini.c_str()); }));
  }
  PrintTable("ERASE lines against a 50 MB WIN.INI", {}, rows);
  Shell("rm -rf '" + folder + "'");
}
