/*
 * Reads a script into RunState as two flat lists: text lines, and sections that point into them by
 * first and last index. LoadInfo reads install.inf through the platform's file calls, LoadInfoFile
 * a host file through ReadHostLine; both hand a line reader to LoadLines, so limits, headers and
 * labels are treated alike. The result is 1 when the script was read, -1 when a limit or an
 * allocation stopped it, and 0 when it could not be opened or read.
 */
#include "installer/engine/loader.h"

#include "installer/engine/answer.h"
#include "installer/engine/text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/console.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

const char* const kKeywords[] = {"[QUESTIONS", "[DOS", "[CONFIRM", "[MERGE", "[FATALERROR"};

// A script file given by its host path, read as a DOS text file is: CR LF
// is one line feed, a Ctrl-Z ends the text, a line is cut after `limit` - 1
// characters.
struct HostScript {
  std::FILE* file = nullptr;
  bool ended = false;
  int pending = EOF;  // a byte read ahead after a CR
};

int NextByte(HostScript& s) {
  if (s.pending != EOF) {
    int c = s.pending;
    s.pending = EOF;
    return c;
  }
  return std::fgetc(s.file);
}

bool ReadHostLine(HostScript& s, std::size_t limit, std::string& line) {
  line.clear();
  // The line feed counts towards the limit. With a limit of 5, `abcdefg` and its line feed come as
  // `abcd` and then `efg` with the feed.
  while (!s.ended && line.size() + 1 < limit) {
    int c = NextByte(s);
    if (c == EOF || c == 26) {
      s.ended = true;
      break;
    }
    if (c == '\r') {
      int next = NextByte(s);
      if (next == '\n') {
        c = '\n';
      } else {
        // A CR on its own stays in the line; the byte after it waits for the next read, which may
        // fall in the next call.
        s.pending = next;
      }
    }
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

// The loader's reading loop, from whichever file the script came.
template <typename ReadLine>
int LoadLines(RunState& run, ReadLine read) {
  int result = 1;
  std::string line;
  int file_line = 1;
  while (read(line)) {
    const int at = file_line;
    // The rest of a line cut at the limit stands on the same file line.
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      ++file_line;
    }
    if (line.empty()) continue;
    bool fatal = false;
    if (!IsSectionHeader(line, fatal)) {
      if (static_cast<int>(run.lines.size()) >= kMaxLines || !Allocate(run)) {
        result = -1;
        break;
      }
      run.lines.push_back(line);
      run.file_lines.push_back(at);
      // Lines before the first header are stored but belong to no section.
      if (!run.sections.empty()) {
        run.sections.back().last = static_cast<int>(run.lines.size()) - 1;
      }
      continue;
    }
    int b = static_cast<int>(run.lines.size());
    // A fatal section takes two records: a separator with kind 0 and an empty label, then the
    // section itself.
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
    // `[DOS]:INSTALL` gives the label `INSTALL`; a header without a colon keeps an empty one.
    if (colon != std::string::npos) s.label = line.substr(colon + 1, kMaxLabel);
    s.first = b;
    // An empty range until a line follows: with four lines stored, first is 4 and last is 3.
    s.last = b - 1;
    s.file_line = at;
    s.header = line;
    run.sections.push_back(s);
  }
  // Done after an early stop too, so the records read so far can be looked up; without sections
  // last_section is -1.
  run.last_section = static_cast<int>(run.sections.size()) - 1;
  IndexLabels(run);
  return result;
}

}  // namespace

std::string ScriptPath(const std::string& directory) {
  // `A:\KIT\` gives `A:\KIT\install.inf`; without a drive or the final backslash the name is left
  // to the current directory.
  if (directory.size() >= 2 && directory[1] == ':' && directory.back() == '\\') {
    return directory + "install.inf";
  }
  return "install.inf";
}

std::string ScriptLookedFor(const std::string& directory) {
  const std::string path = ScriptPath(directory);
  std::string host;
  const std::string where = path.find(':') == std::string::npos
                                ? std::string(" in the current directory of drive ") +
                                      CurrentDrive() + ":"
                                : "";
  if (!ResolvePath(path, host)) {
    return path + where + " (its drive is not mapped, or the path leads off it)";
  }
  // On a host with drive letters the path is the host's own.
  return path + where + (host == path ? std::string() : ", host path " + host);
}

bool IsSectionHeader(const std::string& line, bool& fatal) {
  fatal = false;
  std::size_t start = line.find_first_not_of(']');
  if (start == std::string::npos) return false;
  std::size_t end = line.find(']', start);
  // For `[dos]:INSTALL` the key is `[DOS`. It must equal a keyword whole, so `[DOS 2]` is an
  // ordinary line.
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
  const std::string path = ScriptPath(directory);
  PlatformFile* file = OpenFile(path, "r");
  if (!file) {
    PutText("ERROR: INSTALL.INF NOT FOUND\n");
    return 0;
  }
  int result;
  try {
    run.script_name = path;
    result = LoadLines(
        run, [file](std::string& line) { return ReadFileLine(file, kMaxScriptLine + 1, line); });
  } catch (...) {
    CloseFile(file);
    throw;
  }
  CloseFile(file);
  return result;
}

int LoadInfoFile(RunState& run, const std::string& host_path, std::string& error) {
  // With an error code these checks do not throw; a path they cannot judge goes on to fopen, whose
  // errno explains the refusal.
  std::error_code ec;
  if (std::filesystem::is_directory(host_path, ec)) {
    error = "'" + host_path + "' is a directory: name the script file in it";
    return 0;
  }
  // A pipe or a device would never end, or never start.
  if (std::filesystem::exists(host_path, ec) && !std::filesystem::is_regular_file(host_path, ec)) {
    error = "cannot read the script '" + host_path + "': it is not a plain file";
    return 0;
  }
  HostScript script;
  // Binary, so that CR and Ctrl-Z reach ReadHostLine as they are on any host.
  script.file = std::fopen(host_path.c_str(), "rb");
  if (!script.file && errno == ENOMEM) ThrowOutOfMemory();
  if (!script.file) {
    error = "cannot read the script '" + host_path + "': " + std::strerror(errno);
    return 0;
  }
  int result;
  try {
    run.script_name = host_path;
    result = LoadLines(run, [&script](std::string& line) {
      return ReadHostLine(script, kMaxScriptLine + 1, line);
    });
  } catch (...) {
    std::fclose(script.file);
    throw;
  }
  // fgetc returns EOF for a read error as well as at the end, so the loop cannot tell them apart;
  // the flag must be read before the file is closed.
  bool failed = std::ferror(script.file) != 0;
  std::fclose(script.file);
  if (failed && result == 1) {
    error = "cannot read the script '" + host_path + "'";
    return 0;
  }
  return result;
}
