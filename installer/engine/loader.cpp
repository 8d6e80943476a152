#include "installer/engine/loader.h"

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
LoadResult LoadLines(Script& script, RunLimits& limits, ReadLine read) {
  LoadResult result = LoadResult::kLoaded;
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
      if (static_cast<int>(script.lines.size()) >= kMaxLines) {
        result = LoadResult::kTooLarge;
        break;
      }
      Allocate(limits);
      script.lines.push_back(line);
      script.file_lines.push_back(at);
      if (!script.sections.empty()) {
        script.sections.back().last = static_cast<int>(script.lines.size()) - 1;
      }
      continue;
    }
    int b = static_cast<int>(script.lines.size());
    if (fatal) {
      if (static_cast<int>(script.sections.size()) >= kMaxSections) {
        result = LoadResult::kTooLarge;
        break;
      }
      Allocate(limits);
      Section separator;
      separator.kind = 0;
      separator.first = 0;
      separator.last = 0;
      script.sections.push_back(separator);
    }
    if (static_cast<int>(script.sections.size()) >= kMaxSections) {
      result = LoadResult::kTooLarge;
      break;
    }
    Allocate(limits);
    Section s;
    s.kind = static_cast<unsigned char>(line[1]);  // a header is never shorter than "[DOS"
    s.type = KindOfLetter(s.kind);
    std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) s.label = line.substr(colon + 1, kMaxLabel);
    s.first = b;
    s.last = b - 1;
    s.file_line = at;
    s.header = line;
    script.sections.push_back(s);
  }
  script.last_section = static_cast<int>(script.sections.size()) - 1;
  IndexLabels(script);
  return result;
}

}  // namespace

std::string ScriptPath(const std::string& directory) {
  if (directory.size() >= 2 && directory[1] == ':' && directory.back() == '\\') {
    return directory + "install.inf";
  }
  return "install.inf";
}

std::string ScriptLookedFor(const std::string& directory) {
  const std::string path = ScriptPath(directory);
  std::string host;
  const std::string where =
      path.find(':') == std::string::npos
          ? std::string(" in the current directory of drive ") + CurrentDrive() + ":"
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
  std::string key =
      UpperText(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
  const SectionKind kind = KindOfKeyword(key);
  fatal = kind == SectionKind::kFatal;
  return kind != SectionKind::kUnknown;
}

LoadResult LoadInfo(Script& script, const std::string& directory, RunLimits* limits) {
  RunLimits none;
  const std::string path = ScriptPath(directory);
  PlatformFile* file = OpenFile(path, "r");
  if (!file) {
    PutText("ERROR: INSTALL.INF NOT FOUND\n");
    return LoadResult::kNotOpened;
  }
  LoadResult result;
  try {
    script.name = path;
    result = LoadLines(script, limits ? *limits : none, [file](std::string& line) {
      return ReadFileLine(file, kMaxScriptLine + 1, line);
    });
  } catch (...) {
    CloseFile(file);
    throw;
  }
  CloseFile(file);
  return result;
}

LoadResult LoadInfoFile(Script& script, const std::string& host_path, std::string& error,
                        RunLimits* limits) {
  RunLimits none;
  std::error_code ec;
  if (std::filesystem::is_directory(host_path, ec)) {
    error = "'" + host_path + "' is a directory: name the script file in it";
    return LoadResult::kNotOpened;
  }
  // A pipe or a device would never end, or never start.
  if (std::filesystem::exists(host_path, ec) && !std::filesystem::is_regular_file(host_path, ec)) {
    error = "cannot read the script '" + host_path + "': it is not a plain file";
    return LoadResult::kNotOpened;
  }
  HostScript host;
  host.file = std::fopen(host_path.c_str(), "rb");
  if (!host.file && errno == ENOMEM) ThrowOutOfMemory();
  if (!host.file) {
    error = "cannot read the script '" + host_path + "': " + std::strerror(errno);
    return LoadResult::kNotOpened;
  }
  LoadResult result;
  try {
    script.name = host_path;
    result = LoadLines(script, limits ? *limits : none, [&host](std::string& line) {
      return ReadHostLine(host, kMaxScriptLine + 1, line);
    });
  } catch (...) {
    std::fclose(host.file);
    throw;
  }
  bool failed = std::ferror(host.file) != 0;
  std::fclose(host.file);
  if (failed && result == LoadResult::kLoaded) {
    error = "cannot read the script '" + host_path + "'";
    return LoadResult::kNotOpened;
  }
  return result;
}
