#include "installer/engine/loader.h"
#include "installer/engine/text.h"

#include <cctype>

#include "platform/console.h"
#include "platform/files.h"

namespace {

const char* const kKeywords[] = {"[QUESTIONS", "[DOS", "[CONFIRM", "[MERGE", "[FATALERROR"};

// The lines and records of the open script: 1, or -1 when memory or a
// table ran out.
int ReadTables(RunState& run, PlatformFile* file) {
  int result = 1;
  std::string line;
  while (ReadFileLine(file, kMaxScriptLine + 1, line)) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.empty()) continue;
    bool fatal = false;
    if (!IsSectionHeader(line, fatal)) {
      if (static_cast<int>(run.lines.size()) >= kMaxLines || !Allocate(run)) {
        result = -1;
        break;
      }
      run.lines.push_back(line);
      if (!run.sections.empty()) {
        run.sections.back().last = static_cast<int>(run.lines.size()) - 1;
      }
      continue;
    }
    int b = static_cast<int>(run.lines.size());
    if (fatal) {
      if (static_cast<int>(run.sections.size()) >= kMaxSections || !Allocate(run)) {
        result = -1;
        break;
      }
      Section separator;
      separator.kind = 0;
      separator.first = 0;
      separator.last = 0;
      run.sections.push_back(separator);
    }
    if (static_cast<int>(run.sections.size()) >= kMaxSections || !Allocate(run)) {
      result = -1;
      break;
    }
    Section s;
    s.kind = static_cast<unsigned char>(line[1]);  // a header is never shorter than "[DOS"
    std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) s.label = line.substr(colon + 1, kMaxLabel);
    s.first = b;
    s.last = b - 1;
    run.sections.push_back(s);
  }
  return result;
}

}  // namespace

std::string ScriptPath(const std::string& directory) {
  if (directory.size() >= 2 && directory[1] == ':' && directory.back() == '\\') {
    return directory + "install.inf";
  }
  return "install.inf";
}

bool IsSectionHeader(const std::string& line, bool& fatal) {
  fatal = false;
  std::size_t start = line.find_first_not_of(']');
  if (start == std::string::npos) return false;
  std::size_t end = line.find(']', start);
  std::string key =
      UpperText(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
  for (const char* keyword : kKeywords) {
    if (key == keyword) {
      fatal = key == "[FATALERROR";
      return true;
    }
  }
  return false;
}

int LoadInfo(RunState& run, const std::string& directory) {
  PlatformFile* file = OpenFile(ScriptPath(directory), "r");
  if (!file) {
    PutText("ERROR: INSTALL.INF NOT FOUND\n");
    return 0;
  }
  int result = 1;
  try {
    result = ReadTables(run, file);
  } catch (...) {
    CloseFile(file);
    throw;
  }
  CloseFile(file);
  run.last_section = static_cast<int>(run.sections.size()) - 1;
  return result;
}
