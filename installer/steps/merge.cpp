#include "installer/steps/merge.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "installer/engine/expand.h"
#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/engine/text.h"
#include "installer/steps/ini_line.h"
#include "installer/steps/merge_association.h"
#include "installer/steps/merge_copy.h"
#include "installer/steps/merge_files.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/memory.h"
#include "platform/work_file.h"

namespace {

// The text before the first colon (all of it without one) is `word`, in any
// case; `rest` is then what follows the colon.
bool Keyword(const std::string& line, const char* word, std::string& rest) {
  std::size_t colon = line.find(':');
  std::size_t end = colon == std::string::npos ? line.size() : colon;
  std::size_t n = std::strlen(word);
  if (end != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (UpperChar(line[i]) != word[i]) return false;
  }
  rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);
  return true;
}

const std::string kExtensions = "[EXTENSIONS";
const std::string kVlq = "VLQ";

// The script line at `index` (0 = the section's first line), or the empty
// text when the section is shorter.
const std::string& SectionLine(const RunState& run, const Section& section, int index) {
  static const std::string kNone;
  int n = section.first + index;
  if (n > section.last) return kNone;
  return LineText(run, n);
}

const std::size_t kBatch = 1 << 16;
// Plain runs are handed on at most this long, so that the copy, and the
// disk writes behind it, go on while the rest of the file is read.
const long long kRunChunk = 1 << 20;

bool Flush(MergeFiles& files);

// Hands the run of INI bytes that waits to be copied to the work file.
bool FlushRun(MergeFiles& files) {
  if (!files.failed && files.run_end > files.run_begin &&
      !CopyBytes(files.ini, files.run_begin, files.run_end - files.run_begin, files.work)) {
    files.failed = true;
  }
  files.run_begin = files.run_end = 0;
  return !files.failed;
}

// Writes one line as ReadFileLine gave it: its only line feed, if any, is
// its last character.
bool PutLine(MergeFiles& files, const std::string& line) {
  if (files.failed || !FlushRun(files)) return false;
  if (line.back() == '\n') {
    files.out.append(line.data(), line.size() - 1);
    files.out.append("\r\n", 2);
    files.open_line = false;
  } else {
    files.out.append(line);
    files.open_line = true;
  }
  return files.out.size() < kBatch || Flush(files);
}

// Hands the collected bytes to the work file.
bool Flush(MergeFiles& files) {
  FlushRun(files);
  if (!files.failed && !files.out.empty() &&
      !WriteBytes(files.work, files.out.data(), files.out.size())) {
    files.failed = true;
  }
  files.out.clear();
  return !files.failed;
}

// Writes text as a text file holds it, a line feed as CR LF. The bytes are
// collected and written a batch at a time: one copy per line, not two.
bool Put(MergeFiles& files, const std::string& text) {
  if (text.empty() || files.failed) return !files.failed;
  if (!FlushRun(files)) return false;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) {
      files.out.append(p, static_cast<std::size_t>(end - p));
      break;
    }
    files.out.append(p, static_cast<std::size_t>(nl - p));
    files.out.append("\r\n", 2);
    p = nl + 1;
  }
  files.open_line = text.back() != '\n';
  return files.out.size() < kBatch || Flush(files);
}

// Adds the INI bytes [before, after) to the run that waits to be copied.
// Most lines are on disk exactly as they are to be written (they end in
// CR LF, or have no line end); runs of those are copied as bytes, which
// spares translating every line twice.
bool PassBytes(MergeFiles& files, long long before, long long after) {
  if (files.failed) return false;
  if (!files.out.empty() && !Flush(files)) return false;
  if (files.run_end != before || files.run_end == files.run_begin) {
    if (!FlushRun(files)) return false;
    files.run_begin = before;
  }
  files.run_end = after;
  files.open_line = false;
  return files.run_end - files.run_begin < kRunChunk || FlushRun(files);
}

bool PassLine(MergeFiles& files, const IniLine& line) {
  if (line.after - line.before == (line.ends ? line.size + 1 : line.size)) {
    if (!PassBytes(files, line.before, line.after)) return false;
    files.open_line = !line.ends;
    return true;
  }
  if (line.size == static_cast<long long>(line.head.size())) return PutLine(files, line.head);
  // Only a bare line feed makes a line differ from its bytes on the disk:
  // a long one goes out as those bytes, then CR LF.
  return PassBytes(files, line.before, line.after - 1) && Put(files, "\n");
}

// The lines of one [EXTENSIONS] section after its header: VLQ lines left
// out, the association text in place of the blank line that ends the
// section, or after its last line when that holds a key.
void CopyExtensions(MergeFiles& files, const std::string& association) {
  IniLine line, kept;
  std::string token;
  bool have_kept = false;
  for (;;) {
    if (!ReadIniLine(files.ini, line)) break;
    std::size_t token_size = LineToken(line, token);
    if (token_size > 0 && token[0] == '[') {
      SeekFile(files.ini, line.before);  // the copy reads this header again
      break;
    }
    if (PartIs(token, token_size, kVlq)) continue;
    // The newest kept line is held back until the next one shows that it
    // is not the last.
    if (have_kept && !PassLine(files, kept)) return;
    std::swap(kept, line);
    have_kept = true;
  }
  // A line the association text may take the place of: its first token
  // is the line feed, or it has none.
  std::size_t kept_size = LineToken(kept, token);
  bool blank = kept_size == 0 || (kept_size == 1 && token[0] == '\n');
  if (have_kept && !blank) {
    if (!PassLine(files, kept)) return;
  }
  // The association text starts a line of its own.
  if (files.open_line && !Put(files, "\n")) return;
  std::string text = association;
  for (char& c : text) c = LowerChar(c);
  if (Put(files, text)) ++files.associations;
}

// Reads and drops the lines of an erased section, up to the next header,
// which is left to be read again.
void DropSection(MergeFiles& files) {
  IniLine line;
  for (;;) {
    if (!ReadIniLine(files.ini, line)) return;
    if (LineIsHeader(line)) {
      SeekFile(files.ini, line.before);
      return;
    }
  }
}

// The log names this many erased headers, each cut to kShownHeader
// characters; the rest are counted.
const std::size_t kShownErased = 5;
const std::size_t kShownHeader = 79;

void NoteErased(MergeFiles& files, const IniLine& line) {
  ++files.erased_count;
  if (KeyIs(line, kExtensions)) files.extensions_erased = true;
  if (!files.record || files.erased.size() >= kShownErased) return;
  std::size_t end = line.head.find_last_not_of("\r\n") + 1;
  if (end <= kShownHeader && line.whole) {
    files.erased.push_back(line.head.substr(0, end));
  } else {
    files.erased.push_back(line.head.substr(0, std::min(end, kShownHeader)) + "...");
  }
}

void CopyIni(MergeFiles& files, const std::string& association) {
  // The first characters a key must have to be looked at at all: most
  // lines are settings that can match no name, and are copied at once.
  bool may_start[256] = {};
  may_start[static_cast<unsigned char>('[')] = true;
  for (const std::string& name : files.erase) {
    if (name.empty()) {
      for (bool& m : may_start) m = true;
    } else {
      may_start[static_cast<unsigned char>(name[0])] = true;
      may_start[static_cast<unsigned char>(LowerChar(name[0]))] = true;
    }
  }
  may_start[static_cast<unsigned char>(']')] = true;
  // The names, looked up by the key: one look a line, however many names.
  const std::unordered_set<std::string> names(files.erase.begin(), files.erase.end());
  std::size_t longest = 0;
  for (const std::string& name : files.erase) longest = std::max(longest, name.size());
  longest = std::min(longest, kKeep);
  std::string key;
  IniLine line;
  for (;;) {
    long long before = TellFile(files.ini);
    // Settings that cannot matter are passed over in bulk and copied as
    // they are.
    bool ahead_ended = false;
    long long plain_end = SkipPlainLines(files.ini, may_start, kRunChunk, &ahead_ended);
    if (plain_end > before && !PassBytes(files, before, plain_end)) return;
    // Before more is read, what waits is written from the read-ahead: the
    // host then reads each byte once.
    if (ahead_ended) {
      if (!FlushRun(files)) return;
      continue;
    }
    if (files.failed || !ReadIniLine(files.ini, line)) break;
    if (!may_start[static_cast<unsigned char>(line.head[0])]) {
      if (!PassLine(files, line)) return;
      continue;
    }
    if (!names.empty() && UpperKey(line, longest, key) && names.count(key)) {
      NoteErased(files, line);
      DropSection(files);
      continue;
    }
    if (!PassLine(files, line)) return;
    if (KeyIs(line, kExtensions)) CopyExtensions(files, association);
  }
}

// Whether the association text went into the file, and why not: a fresh
// WIN.INI may have no [Extensions] section at all.
std::string AssociationFate(const MergeFiles& files) {
  if (files.associations > 0) return " written in [Extensions]";
  if (files.extensions_erased) return " not written: its [Extensions] section was erased";
  return " not written: the file has no [Extensions] section";
}

// One log line for a finished merge: what was erased, the association
// written, and whether the previous file became the backup.
void LogMerge(const RunState& run, const MergeFiles& files, const std::string& path,
              const std::string& association, const std::string& bak, bool backed_up) {
  if (!run.log) return;
  LogAt(run, "merge " + Quoted(path) + ": sections erased: " +
                 ErasedText(files.erased, files.erased_count) + "; association line " +
                 Quoted(association) + AssociationFate(files) + "; backup " + Quoted(bak) +
                 (backed_up ? " made" : " not made (there was no INI file before)"));
}

}  // namespace

std::string BaseName(const std::string& path) {
  std::size_t i = 0;
  while (i < path.size() && path[i] == '.') ++i;
  std::size_t cut = path.find_first_of(".\n", i);
  return cut == std::string::npos ? path : path.substr(0, cut);
}

bool EraseLine(const std::string& line, std::string& name) {
  std::string rest;
  if (!Keyword(line, "ERASE", rest)) return false;
  std::size_t b = rest.find_first_not_of(" ]");
  if (b == std::string::npos) b = rest.size();
  std::size_t e = rest.find_first_of(" ]", b);
  if (e == std::string::npos) e = rest.size();
  name = UpperText(rest.substr(b, e - b));
  return true;
}

bool AddLine(const std::string& line, std::string& text) { return Keyword(line, "ADD", text); }

std::string ErasedText(const std::vector<std::string>& shown, long long count) {
  if (count == 0) return "none";
  std::string text;
  for (const std::string& header : shown) text += (text.empty() ? "" : ", ") + header;
  long long more = count - static_cast<long long>(shown.size());
  if (more <= 0) return text;
  std::string digits = std::to_string(more), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (text.empty() ? std::string("sections") : text) + " and " + grouped + " more";
}

int MergeInfo(RunState& run, MergeFiles& files, const Section& section, int first,
              const std::string& association) {
  files.erase.clear();
  int n = first;
  for (; n <= section.last; ++n) {
    const std::string& line = LineText(run, n);
    if (!line.empty() && line[0] == ';') continue;
    std::string name;
    if (!EraseLine(UpperText(line), name)) break;
    files.erase.push_back(name);
  }
  CopyIni(files, association);
  return n;
}

void AddInfo(RunState& run, MergeFiles& files, int first, const Section& section) {
  run.keep_quotes = 1;
  bool started = false;
  for (int n = first; n <= section.last && !files.failed; ++n) {
    const std::string& line = LineText(run, n);
    if (!line.empty() && line[0] == ';') continue;
    std::string text;
    if (!AddLine(line, text)) continue;
    ChrStr(run, text);
    if (text.empty()) continue;
    // The first ADD text must not run into a last INI line that has no
    // line end.
    if (!started && files.open_line && !Put(files, "\n")) break;
    started = true;
    Put(files, text);
  }
  Put(files, "\n");
  Flush(files);
  run.keep_quotes = 0;
}

namespace {

// The section step.
SectionResult MergeSection(RunState& run, const Section& section, MergeFiles& files) {
  std::string path = SectionLine(run, section, 0);
  ChrStr(run, path);
  std::string association = SectionLine(run, section, 1);
  ChrStr(run, association);

  const std::string base = BaseName(path);
  const std::string work_name = base + ".tmp";
  if (!OpenMergeIni(run, path, work_name, files)) return SectionResult::kStop;
  // The work file would replace the INI file itself when line 1 names it.
  if (!SameFile(path, work_name)) files.work = CreateWorkFile(work_name);
  if (!files.work) {
    AbandonMerge(files);
    ShowFailure(run, "ERROR: " + UpperText(work_name) + " NOT CREATED\n");
    return SectionResult::kStop;
  }
  // The copy goes to the disk while it is made; the sync below then waits
  // for its end only.
  StreamFile(files.work, FileSize(files.ini));

  int add_first = MergeInfo(run, files, section, section.first + 2, association);
  AddInfo(run, files, add_first, section);

  // The new text must be whole on the disk before it may replace anything:
  // a full disk leaves the INI file and its backup as they were.
  Flush(files);
  // A read error is not the end of the INI file: a short copy must not
  // replace it.
  if (FileFailed(files.ini)) {
    AbandonMerge(files);
    ShowFailure(run, "ERROR: " + UpperText(path) + " NOT FOUND\n");
    return SectionResult::kStop;
  }
  if (!files.failed && !TruncateFile(files.work)) files.failed = true;
  if (!files.failed && !SyncFile(files.work)) files.failed = true;
  if (files.failed) return RefuseMerge(run, files, work_name);

  bool backed_up = true;
  if (RotateMerge(run, files, base, backed_up) != SectionResult::kDone) {
    return SectionResult::kStop;
  }
  const std::string bak = base + ".BAK";
  const std::string ini = base + ".INI";
  LogMerge(run, files, path, association, bak, backed_up);
  RegisterMergedAssociation(run, ini, association, kVlq);
  return SectionResult::kDone;
}

}  // namespace

SectionResult RunMergeSection(RunState& run, const Section& section) {
  run.line = section.first;
  // What the script showed before stays on the screen while a long copy
  // runs.
  FlushConsole();
  MergeFiles files;
  files.record = run.log != nullptr;
  try {
    return MergeSection(run, section, files);
  } catch (const std::bad_alloc&) {
    // Out of memory part way: both files closed, and the work file, when
    // this section made it, removed; WIN.INI is as it was or wholly new.
    UseMemoryReserve();
    AbandonMerge(files);
    throw;
  }
}
