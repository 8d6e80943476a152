#include "installer/steps/dos_section.h"

#include "installer/engine/answer.h"
#include "installer/engine/expand.h"
#include "installer/engine/messages.h"
#include "installer/engine/run_log.h"
#include "installer/engine/text.h"
#include "platform/command.h"
#include "platform/console.h"
#include "platform/drives.h"

std::string FirstWord(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return text;
  std::size_t space = text.find(' ', start);
  return space == std::string::npos ? text : text.substr(0, space);
}

DosLineKind DosLineKindOf(const std::string& upper) {
  const std::string word = FirstWord(upper);
  if (word == "MD") return DosLineKind::kMd;
  if (word == "ONERROR:") return DosLineKind::kOnError;
  return DosLineKind::kCommand;
}

bool OnErrorAction(const std::string& upper, std::string& action) {
  std::size_t g = upper.find('G');
  if (g == std::string::npos) return false;
  action = upper.substr(g);
  return true;
}

std::string MdPath(const std::string& upper) {
  std::size_t colon = upper.find(':');
  // The first word is "MD", so a colon stands at index 3 or later.
  if (colon != std::string::npos && colon > 0) return upper.substr(colon - 1);
  std::size_t start = upper.find_first_not_of(' ', 2);
  return start == std::string::npos ? std::string() : upper.substr(start);
}

bool MakeDir(const std::string& path) {
  std::size_t slash = path.find('\\');
  if (slash == std::string::npos) return MakeFolder(path) != MkdirResult::kFailed;
  // Every prefix that ends before a backslash, then the whole path; each
  // walked on from the one before.
  PathWalk walk;
  std::size_t from = 0;
  for (;;) {
    std::size_t end = slash == std::string::npos ? path.size() : slash;
    WalkOn(walk, path.substr(from, end - from));
    from = end;
    bool bare_drive = end == 2 && path[1] == ':';
    if (!bare_drive && MakeWalkedFolder(walk) == MkdirResult::kFailed) return false;
    if (slash == std::string::npos) return true;
    slash = path.find('\\', slash + 1);
  }
}

SectionResult RunDosSection(RunState& run, const Section& section) {
  const int end = section.last;
  for (int n = section.first; n <= end; ++n) {
    run.line = n;
    const std::string& line = LineText(run, n);
    const LineKind kind = LineKindIn(SectionKind::kDos, line);
    if (kind == LineKind::kComment) continue;
    std::string command = line;
    if (kind == LineKind::kDisplay) {
      ShowStr(run, command);
      continue;
    }
    ChrStr(run, command);
    // The command keeps the case the script and the variables gave it.
    Allocate(run.limits);
    const std::string upper = UpperText(command);
    const DosLineKind what = DosLineKindOf(upper);

    if (what == DosLineKind::kMd) {
      const std::string path = MdPath(upper);
      if (!MakeDir(path)) {
        ShowFailure(run, "Error in function MakeDir!!\n");
        run.failure += " (MD " + Quoted(path) + ")";
        return SectionResult::kStop;
      }
      // DOS's MD of a name that exists does not stop the run, but a file
      // of that name leaves no folder for what follows.
      LogAt(run, "MD " + Quoted(path) +
                     (IsDirectory(path) ? ": made"
                                        : ": failed: a file of that name is in the way, no "
                                          "folder made"));
    } else if (what == DosLineKind::kOnError) {
      // Only a go-to can be armed. A line without one leaves the branch as
      // it was.
      if (OnErrorAction(upper, run.error_action)) {
        run.error_armed = true;
        run.error_line = n;
        LogAt(run, "ONERROR armed: " + Quoted(run.error_action));
      }
    } else {
      int status = RunCommand(command);
      LogAt(run, "command " + Quoted(command) +
                     (status == -1 ? ": the command processor could not be started"
                                   : ": exit status " + std::to_string(status)));
      if (status == -1 && run.error_armed) {
        // The command processor could not be started: the branch runs once,
        // as the go-to of its ONERROR line.
        run.error_armed = false;
        run.line = run.error_line;
        LogAt(run, "the ONERROR action runs: " + Quoted(run.error_action));
        if (!DoAction(run, run.error_action)) return SectionResult::kStop;
        return SectionResult::kDone;
      }
    }
  }
  return SectionResult::kDone;
}
