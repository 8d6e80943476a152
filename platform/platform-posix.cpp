// System services on Linux and other POSIX systems.
//
// DOS drive letters map to host directories through DOS_DRIVES
// ("A=/media/disk1;C=/srv/dosc"); without it, C: is the working directory.
// DOS paths resolve inside their drive's directory, component by component,
// case-insensitively, and never outside it. The console follows the
// terminal when there is one and reads an answers file line by line when
// there is not.
#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Drives

struct Drive {
  bool mapped = false;
  std::string root;              // host directory, absolute and real
  std::vector<std::string> cwd;  // current directory: host names below root
};

Drive g_drives[26];
std::vector<char> g_drive_order;  // letters in the order they were listed
char g_current = 'C';

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out(real);
  free(real);
  return out;
}

std::string WorkingDirectory() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

// Is `path` the directory `root` or inside it? Both absolute and real.
bool Inside(const std::string& root, const std::string& path) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::vector<std::string> SplitHost(const std::string& rel) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rel) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count) {
  std::string out = root;
  for (std::size_t i = 0; i < count; ++i) {
    if (out.empty() || out.back() != '/') out += '/';
    out += parts[i];
  }
  return out;
}

// The entry of directory `dir` that `name` names: an exact match wins, else
// the first that matches ignoring case. Empty when none does.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.c_str());
  if (!d) return std::string();
  std::string found;
  while (struct dirent* e = readdir(d)) {
    if (name == e->d_name) {
      found = name;
      break;
    }
    if (found.empty() && strcasecmp(name.c_str(), e->d_name) == 0) found = e->d_name;
  }
  closedir(d);
  return found;
}

bool ParseDrives(const char* mapping, const std::string& cwd, std::string& error) {
  std::string all(mapping);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    if (entry.size() < 3 || !isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != '=') {
      error = "DOS_DRIVES: cannot read the entry '" + entry + "' (expected LETTER=DIRECTORY)";
      return false;
    }
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(entry[0])));
    std::string dir = entry.substr(2);
    if (dir[0] != '/') dir = cwd + "/" + dir;
    std::string real = RealPath(dir);
    if (real.empty() || !IsDirectory(real)) {
      error = "DOS_DRIVES: the entry '" + entry + "' names no directory";
      return false;
    }
    Drive& d = g_drives[letter - 'A'];
    if (d.mapped) {
      error = "DOS_DRIVES: the entry '" + entry + "' maps drive " + std::string(1, letter) +
              ": a second time";
      return false;
    }
    d.mapped = true;
    d.root = real;
    g_drive_order.push_back(letter);
    if (start > all.size()) break;
  }
  return true;
}

// Resolves a DOS path to a host path on its drive. False when the drive is
// not mapped or the path would lead outside the drive's directory.
bool ResolvePath(const std::string& path, std::string& host) {
  char letter = g_current;
  std::size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) {
    letter = static_cast<char>(toupper(static_cast<unsigned char>(path[0])));
    pos = 2;
  } else if (path.size() >= 2 && path[1] == ':') {
    return false;  // a drive that is not a letter
  }
  const Drive& d = g_drives[letter - 'A'];
  if (!d.mapped) return false;

  std::vector<std::string> parts;
  if (pos < path.size() && (path[pos] == '\\' || path[pos] == '/')) {
    // from the root
  } else {
    parts = d.cwd;
  }
  // Names below this count are known to exist on disk.
  std::size_t existing = parts.size();
  bool matching = true;
  std::string part;
  auto take = [&](void) {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      if (existing > parts.size()) existing = parts.size();
      matching = existing == parts.size();
    } else {
      std::string name = part;
      if (matching) {
        std::string found = MatchEntry(JoinHost(d.root, parts, parts.size()), part);
        if (found.empty()) {
          matching = false;
        } else {
          name = found;
        }
      }
      parts.push_back(name);
      if (matching) existing = parts.size();
    }
    part.clear();
  };
  for (; pos < path.size(); ++pos) {
    char c = path[pos];
    if (c == '\\' || c == '/') {
      take();
    } else {
      part += c;
    }
  }
  take();

  // Links may point anywhere: what exists must really lie on the drive.
  std::string real = RealPath(JoinHost(d.root, parts, existing));
  if (real.empty() || !Inside(d.root, real)) return false;
  host = JoinHost(d.root, parts, parts.size());
  return true;
}

bool IsReadOnly(const struct stat& st, const std::string& host) {
  return (st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0;
}

// ---------------------------------------------------------------------------
// Console

const unsigned short kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

bool g_out_tty = false;
bool g_in_tty = false;
bool g_utf8 = false;
struct termios g_saved_termios;
bool g_termios_saved = false;
volatile sig_atomic_t g_termios_changed = 0;

std::string* g_redirect_out = nullptr;
std::string* g_redirect_in = nullptr;

// Keys that arrived while the cursor position was being read.
std::string g_typed_ahead;

// Bytes read from a non-terminal standard input and not yet used.
std::string g_inbuf;
bool g_in_eof = false;

const std::size_t kLineLimit = 255;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void RestoreTerminal() {
  if (g_termios_saved && g_termios_changed) {
    tcsetattr(0, TCSANOW, &g_saved_termios);  // keys typed ahead are kept
    g_termios_changed = 0;
  }
}

void OnSignal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const int sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
  for (int sig : sigs) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
  atexit(RestoreTerminal);
}

bool LocaleIsUtf8() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* v = getenv(name);
    if (v && *v) {
      return strcasestr(v, "UTF-8") != nullptr || strcasestr(v, "UTF8") != nullptr;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads one byte from the terminal; -1 at end, -2 when `timeout_ms` passed.
int ReadTerminalByte(int fd, int timeout_ms) {
  if (timeout_ms >= 0) {
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
      r = poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return -2;
  }
  unsigned char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

void EnterRaw() {
  struct termios raw = g_saved_termios;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_termios_changed = 1;
  tcsetattr(0, TCSANOW, &raw);
}

// Next line of a non-terminal input (or of the test input), without its line
// end and a CR before it. False when the input has ended.
bool NextInputLine(std::string& line) {
  if (g_redirect_in) {
    std::string& in = *g_redirect_in;
    if (in.empty()) return false;
    std::size_t nl = in.find('\n');
    if (nl == std::string::npos) {
      line = in;
      in.clear();
    } else {
      line = in.substr(0, nl);
      in.erase(0, nl + 1);
    }
  } else {
    for (;;) {
      std::size_t nl = g_inbuf.find('\n');
      if (nl != std::string::npos) {
        line = g_inbuf.substr(0, nl);
        g_inbuf.erase(0, nl + 1);
        break;
      }
      if (g_in_eof) {
        if (g_inbuf.empty()) return false;
        line = g_inbuf;
        g_inbuf.clear();
        break;
      }
      char buf[4096];
      ssize_t n = read(0, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        g_in_eof = true;
      } else {
        g_inbuf.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// ---------------------------------------------------------------------------
// Files

struct FileMode {
  bool read = false, write = false, create = false, text = true;
};

bool ParseMode(const char* mode, FileMode& m) {
  if (!mode || !*mode) return false;
  switch (mode[0]) {
    case 'r': m.read = true; break;
    case 'w': m.write = m.create = true; break;
    default: return false;
  }
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+') {
      m.read = m.write = true;
    } else if (*p == 'b') {
      m.text = false;
    } else if (*p != 't') {
      return false;
    }
  }
  return true;
}

}  // namespace

struct PlatformFile {
  int fd = -1;
  bool text = true;
  bool failed = false;  // a read or write went wrong; reported by FileFailed
  bool at_ctrl_z = false;
  off_t offset = 0;        // the descriptor's position on disk
  std::vector<char> rbuf;  // bytes read ahead: [rbeg, rend) lie before offset
  std::size_t rbeg = 0, rend = 0;
  // A large file that is read is mapped instead: the map is then the
  // read-ahead buffer, from the start of the file to its end.
  char* map = nullptr;
  std::size_t map_size = 0;
  std::size_t zpos = std::string::npos;  // a Ctrl-Z among them (text mode)
  std::string wbuf;                      // bytes to be written at offset
};

namespace {

const std::size_t kFileBuffer = 1 << 16;
const std::size_t kReadBuffer = 1 << 18;

// Writes bytes at the descriptor's position; false when not all went out.
bool WriteOut(PlatformFile* f, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(f->fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      f->failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  f->offset += static_cast<off_t>(done);
  return done == size;
}

bool FlushWrites(PlatformFile* f) {
  bool ok = WriteOut(f, f->wbuf.data(), f->wbuf.size());
  f->wbuf.clear();
  return ok;
}

const char* ReadData(const PlatformFile* f) { return f->map ? f->map : f->rbuf.data(); }

// Gives up the mapping: reading goes on through the descriptor.
void Unmap(PlatformFile* f) {
  if (!f->map) return;
  munmap(f->map, f->map_size);
  f->map = nullptr;
  f->map_size = 0;
}

// Drops read-ahead bytes so that the descriptor stands at the logical
// position again (before a write, or a seek).
void DropReadAhead(PlatformFile* f) {
  if (f->map) {
    f->offset = static_cast<off_t>(f->rbeg);
    lseek(f->fd, f->offset, SEEK_SET);
    Unmap(f);
    f->rbeg = f->rend = 0;
    f->zpos = std::string::npos;
    return;
  }
  std::size_t unread = f->rend - f->rbeg;
  if (unread > 0) {
    f->offset -= static_cast<off_t>(unread);
    lseek(f->fd, f->offset, SEEK_SET);
  }
  f->rbeg = f->rend = 0;
  f->zpos = std::string::npos;
}

// Reads more bytes behind the unread ones. False when none came.
bool Fill(PlatformFile* f) {
  if (f->map) return false;  // the whole file is there already
  if (!f->wbuf.empty()) FlushWrites(f);
  if (f->rbeg > 0) {
    std::size_t unread = f->rend - f->rbeg;
    if (unread > 0) memmove(f->rbuf.data(), f->rbuf.data() + f->rbeg, unread);
    if (f->zpos != std::string::npos) f->zpos -= f->rbeg;
    f->rend = unread;
    f->rbeg = 0;
  }
  if (f->rbuf.size() < kReadBuffer) f->rbuf.resize(kReadBuffer);
  if (f->rend == f->rbuf.size()) f->rbuf.resize(f->rbuf.size() * 2);  // one long line
  ssize_t n;
  do {
    n = read(f->fd, f->rbuf.data() + f->rend, f->rbuf.size() - f->rend);
  } while (n < 0 && errno == EINTR);
  if (n < 0) f->failed = true;
  if (n <= 0) return false;
  if (f->text && f->zpos == std::string::npos) {
    const void* z = memchr(f->rbuf.data() + f->rend, 26, static_cast<std::size_t>(n));
    if (z) f->zpos = static_cast<std::size_t>(static_cast<const char*>(z) - f->rbuf.data());
  }
  f->rend += static_cast<std::size_t>(n);
  f->offset += n;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

bool PlatformInit(std::string& error) {
  for (Drive& d : g_drives) d = Drive();
  g_drive_order.clear();
  std::string cwd = WorkingDirectory();
  if (cwd.empty()) {
    error = "cannot read the working directory";
    return false;
  }
  const char* mapping = getenv("DOS_DRIVES");
  if (mapping && *mapping) {
    if (!ParseDrives(mapping, cwd, error)) return false;
    if (g_drive_order.empty()) {
      error = "DOS_DRIVES maps no drive";
      return false;
    }
  } else {
    Drive& c = g_drives['C' - 'A'];
    c.mapped = true;
    c.root = RealPath(cwd);
    g_drive_order.push_back('C');
  }
  // The current drive holds the working directory, the deepest one if
  // several do; else the first listed, at its root.
  std::string real_cwd = RealPath(cwd);
  g_current = g_drive_order.front();
  std::size_t best = 0;
  bool found = false;
  for (char letter : g_drive_order) {
    const Drive& d = g_drives[letter - 'A'];
    if (Inside(d.root, real_cwd) && (!found || d.root.size() > best)) {
      found = true;
      best = d.root.size();
      g_current = letter;
    }
  }
  if (found) {
    Drive& d = g_drives[g_current - 'A'];
    std::string rel = real_cwd.substr(d.root == "/" ? 1 : d.root.size());
    d.cwd = SplitHost(rel);
  }

  g_out_tty = isatty(1);
  g_in_tty = isatty(0);
  g_utf8 = LocaleIsUtf8();
  if (g_in_tty && tcgetattr(0, &g_saved_termios) == 0) g_termios_saved = true;
  InstallSignalHandlers();
  g_inbuf.clear();
  g_in_eof = false;
  return true;
}

void PlatformShutdown() { RestoreTerminal(); }

std::string ProgramPath() {
  std::string exe = RealPath("/proc/self/exe");
  if (exe.empty()) return exe;
  char best_letter = 0;
  std::size_t best = 0;
  for (char letter : g_drive_order) {
    const Drive& d = g_drives[letter - 'A'];
    if (Inside(d.root, exe) && (!best_letter || d.root.size() > best)) {
      best_letter = letter;
      best = d.root.size();
    }
  }
  if (!best_letter) return exe;
  const Drive& d = g_drives[best_letter - 'A'];
  std::string out(1, best_letter);
  out += ":";
  for (const std::string& part : SplitHost(exe.substr(d.root == "/" ? 1 : d.root.size()))) {
    out += "\\" + part;
  }
  return out;
}

std::string DescribeDrives() {
  std::string out;
  for (char letter : g_drive_order) {
    if (!out.empty()) out += ';';
    out += letter;
    out += '=';
    out += g_drives[letter - 'A'].root;
  }
  return out;
}

void ConsoleRedirect(std::string* output, std::string* input) {
  g_redirect_out = output;
  g_redirect_in = input;
}

void ClearScreen() {
  if (g_redirect_out) {
    *g_redirect_out += '\f';
  } else if (g_out_tty) {
    WriteAll(1, "\x1b[2J\x1b[H", 7);
  } else {
    WriteAll(1, "\f", 1);
  }
}

void PutText(const std::string& text) {
  if (g_redirect_out) {
    *g_redirect_out += text;
    return;
  }
  if (g_out_tty && g_utf8) {
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        AppendUtf8(out, kCp437High[c - 0x80]);
      }
    }
    WriteAll(1, out.data(), out.size());
  } else {
    WriteAll(1, text.data(), text.size());
  }
}

int ReadKey() {
  if (g_redirect_in || !g_in_tty || !g_termios_saved) {
    std::string line;
    if (!NextInputLine(line)) return -1;
    return line.empty() ? 13 : static_cast<unsigned char>(line[0]);
  }
  if (!g_typed_ahead.empty()) {
    int c = static_cast<unsigned char>(g_typed_ahead[0]);
    g_typed_ahead.erase(0, 1);
    return c == '\n' ? 13 : c;
  }
  EnterRaw();
  int c = ReadTerminalByte(0, -1);
  if (c == 27) {
    // An escape sequence (arrows, function keys) is one key without a
    // character; a lone Escape stays 27.
    int next = ReadTerminalByte(0, 50);
    if (next >= 0) {
      c = 0;
      if (next == '[' || next == 'O') {
        for (;;) {
          int b = ReadTerminalByte(0, 50);
          if (b < 0 || (b >= 0x40 && b <= 0x7E)) break;
        }
      }
    }
  }
  RestoreTerminal();
  // Enter typed ahead while the terminal was cooked arrives as a line feed.
  if (c == '\n') c = 13;
  return c < 0 ? -1 : c;
}

bool ReadLine(std::string& line) {
  line.clear();
  if (g_redirect_in || !g_in_tty) {
    if (!NextInputLine(line)) return false;
  } else {
    // Keys typed while the cursor was read start the line; the terminal did
    // not echo them, so they are shown here.
    std::size_t end = g_typed_ahead.find_first_of("\r\n");
    line = g_typed_ahead.substr(0, end);
    WriteAll(1, line.data(), line.size());
    g_typed_ahead.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    for (;;) {
      if (end != std::string::npos) {
        WriteAll(1, "\n", 1);
        break;
      }
      int c = ReadTerminalByte(0, -1);
      if (c < 0) {
        if (line.empty()) return false;
        break;
      }
      if (c == '\n') break;
      line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return true;
}

void GetCursor(int& row, int& column) {
  row = column = 0;
  if (g_redirect_out || !g_out_tty) return;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd < 0) return;
  struct termios saved, raw;
  if (tcgetattr(fd, &saved) != 0) {
    close(fd);
    return;
  }
  raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &raw);
  WriteAll(fd, "\x1b[6n", 4);
  // The answer is ESC [ row ; column R. Keys typed meanwhile are kept for
  // the next read.
  std::string got;
  std::size_t esc = std::string::npos;
  for (;;) {
    int c = ReadTerminalByte(fd, 500);
    if (c < 0) break;
    got += static_cast<char>(c);
    if (esc == std::string::npos) esc = got.find("\x1b[");
    if (esc != std::string::npos && c == 'R') break;
    if (got.size() > 256) break;
  }
  tcsetattr(fd, TCSANOW, &saved);
  close(fd);
  int r = 0, col = 0;
  if (esc != std::string::npos && sscanf(got.c_str() + esc, "\x1b[%d;%dR", &r, &col) == 2) {
    row = r - 1;
    column = col - 1;
    g_typed_ahead += got.substr(0, esc);
  } else {
    g_typed_ahead += got;
  }
}

void SetCursor(int row, int column) {
  if (g_redirect_out || !g_out_tty) return;
  char buf[32];
  int n = snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1);
  WriteAll(1, buf, static_cast<std::size_t>(n));
}

char CurrentDrive() { return g_current; }

bool DiskFree(int drive, uint16_t& clusters, uint16_t& sectors_per_cluster,
              uint16_t& bytes_per_sector) {
  if (drive < 1 || drive > 26 || !g_drives[drive - 1].mapped) return false;
  struct statvfs vfs;
  if (statvfs(g_drives[drive - 1].root.c_str(), &vfs) != 0) return false;
  unsigned long long avail =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  const unsigned long long kCap = 65535ULL * 64 * 512;
  if (avail > kCap) avail = kCap;
  unsigned long long spc = 1;
  while (avail / (spc * 512) > 65535) spc *= 2;
  clusters = static_cast<uint16_t>(avail / (spc * 512));
  sectors_per_cluster = static_cast<uint16_t>(spc);
  bytes_per_sector = 512;
  return true;
}

int MakeDirectory(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, host)) return kMkdirFailed;
  if (mkdir(host.c_str(), 0777) == 0) return kMkdirOk;
  return errno == EEXIST ? kMkdirDenied : kMkdirFailed;
}

bool CanAccess(const std::string& path, int mode) {
  std::string host;
  if (!ResolvePath(path, host)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  if (mode == 0) return true;
  if ((mode & 2) && IsReadOnly(st, host)) return false;
  if ((mode & 4) && access(host.c_str(), R_OK) != 0) return false;
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  std::string a, b;
  if (!ResolvePath(from, a) || !ResolvePath(to, b)) return false;
  struct stat st;
  if (lstat(a.c_str(), &st) != 0) return false;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (lstat(b.c_str(), &st) == 0) return false;
  return rename(a.c_str(), b.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode) && IsReadOnly(st, host)) return false;
  return unlink(host.c_str()) == 0;
}

int RunCommand(const std::string& line) {
  // Everything written so far is already out: PutText does not buffer.
  const char* comspec = getenv("COMSPEC");
  std::vector<std::string> programs;
  if (comspec && *comspec) programs.push_back(comspec);
  programs.push_back("command.com");

  int report[2];
  if (pipe(report) != 0) return -1;
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    for (const std::string& prog : programs) {
      const char* argv[] = {prog.c_str(), "/c", line.c_str(), nullptr};
      execvp(prog.c_str(), const_cast<char* const*>(argv));
    }
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (n > 0) return -1;  // no command processor could be started
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

PlatformFile* OpenFile(const std::string& path, const char* mode) {
  FileMode m;
  if (!ParseMode(mode, m)) return nullptr;
  std::string host;
  if (!ResolvePath(path, host)) return nullptr;
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;
  if (exists && m.write && IsReadOnly(st, host)) return nullptr;
  if (!exists && !m.create) return nullptr;
  int flags = m.read && m.write ? O_RDWR : m.write ? O_WRONLY : O_RDONLY;
  if (m.create) flags |= O_CREAT | O_TRUNC;
  int fd = open(host.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  PlatformFile* f = new PlatformFile;
  f->fd = fd;
  f->text = m.text;
  // Reading a large file through a map saves copying it into the process.
  const off_t kMapFrom = 1 << 20;
  if (m.read && exists && S_ISREG(st.st_mode) && st.st_size >= kMapFrom) {
    void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                     MAP_SHARED | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      f->map = static_cast<char*>(map);
      f->map_size = static_cast<std::size_t>(st.st_size);
      f->rbeg = 0;
      f->rend = f->map_size;
      f->offset = static_cast<off_t>(f->map_size);
      if (f->text) {
        const void* z = memchr(f->map, 26, f->map_size);
        if (z) f->zpos = static_cast<std::size_t>(static_cast<const char*>(z) - f->map);
      }
    }
  }
  return f;
}

bool ReadFileLine(PlatformFile* f, std::size_t limit, std::string& line) {
  line.clear();
  if (!f || f->at_ctrl_z) return false;
  if (!f->wbuf.empty()) FlushWrites(f);
  if (limit == 0) {
    // Whole lines, a buffer at a time.
    for (;;) {
      if (f->rbeg == f->rend && !Fill(f)) break;
      const char* begin = ReadData(f) + f->rbeg;
      std::size_t avail = f->rend - f->rbeg;
      // A Ctrl-Z ends the text; nothing behind it is read.
      if (f->zpos != std::string::npos) avail = f->zpos - f->rbeg;
      const char* nl = static_cast<const char*>(memchr(begin, '\n', avail));
      if (!nl && f->zpos != std::string::npos) {
        line.append(begin, avail);
        f->rbeg += avail;
        f->at_ctrl_z = true;
        return !line.empty();
      }
      std::size_t len = nl ? static_cast<std::size_t>(nl - begin) : avail;
      line.append(begin, len);
      f->rbeg += len;
      if (nl) {
        if (f->text && !line.empty() && line.back() == '\r') line.pop_back();
        line += '\n';
        f->rbeg += 1;
        return true;
      }
    }
    return !line.empty();
  }
  while (line.size() + 1 < limit) {
    if (f->rbeg == f->rend && !Fill(f)) break;
    char c = ReadData(f)[f->rbeg];
    if (f->text && c == 26) {
      f->at_ctrl_z = true;
      break;
    }
    if (f->text && c == '\r') {
      if (f->rbeg + 1 == f->rend) Fill(f);
      if (f->rbeg + 1 < f->rend && ReadData(f)[f->rbeg + 1] == '\n') {
        f->rbeg += 1;  // CR LF is one line feed
        continue;
      }
    }
    line += c;
    f->rbeg += 1;
    if (c == '\n') break;
  }
  return !line.empty();
}

long SkipPlainLines(PlatformFile* f, const bool wanted[256]) {
  if (!f || f->at_ctrl_z || !f->text) return TellFile(f);
  if (!f->wbuf.empty()) FlushWrites(f);
  for (;;) {
    const char* data = ReadData(f);
    std::size_t end = f->zpos != std::string::npos ? f->zpos : f->rend;
    std::size_t at = f->rbeg;
    while (at < end && !wanted[static_cast<unsigned char>(data[at])]) {
      const char* nl = static_cast<const char*>(memchr(data + at, '\n', end - at));
      if (!nl) break;
      std::size_t lf = static_cast<std::size_t>(nl - data);
      if (lf == at || data[lf - 1] != '\r') break;  // a bare line feed reads back otherwise
      at = lf + 1;
    }
    f->rbeg = at;
    // A line cut by the end of the buffer is looked at again after a fill.
    if (at < end || f->zpos != std::string::npos || !Fill(f)) break;
  }
  return TellFile(f);
}

bool FileFailed(PlatformFile* f) { return !f || f->failed; }

bool WriteBytes(PlatformFile* f, const void* bytes, std::size_t count) {
  if (!f) return false;
  DropReadAhead(f);
  f->at_ctrl_z = false;
  if (f->wbuf.empty() && count >= kFileBuffer) {
    // A large run goes out as it is, without a copy.
    return WriteOut(f, static_cast<const char*>(bytes), count);
  }
  f->wbuf.append(static_cast<const char*>(bytes), count);
  if (f->wbuf.size() >= kFileBuffer) return FlushWrites(f);
  return !f->failed;
}

bool WriteText(PlatformFile* f, const std::string& text) {
  if (!f) return false;
  if (!f->text) return WriteBytes(f, text.data(), text.size());
  DropReadAhead(f);
  f->at_ctrl_z = false;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      f->wbuf.append(text, start, std::string::npos);
      break;
    }
    f->wbuf.append(text, start, nl - start);
    f->wbuf += "\r\n";
    start = nl + 1;
  }
  if (f->wbuf.size() >= kFileBuffer) return FlushWrites(f);
  return !f->failed;
}

long TellFile(PlatformFile* f) {
  if (!f) return -1;
  return static_cast<long>(f->offset + static_cast<off_t>(f->wbuf.size()) -
                           static_cast<off_t>(f->rend - f->rbeg));
}

bool SeekFile(PlatformFile* f, long position) {
  if (!f || position < 0) return false;
  if (f->map && static_cast<std::size_t>(position) <= f->map_size) {
    f->rbeg = static_cast<std::size_t>(position);
    f->at_ctrl_z = false;
    return true;
  }
  if (f->map) DropReadAhead(f);
  if (!f->wbuf.empty()) FlushWrites(f);
  f->rbeg = f->rend = 0;
  f->zpos = std::string::npos;
  f->at_ctrl_z = false;
  off_t r = lseek(f->fd, static_cast<off_t>(position), SEEK_SET);
  if (r < 0) {
    f->offset = lseek(f->fd, 0, SEEK_CUR);
    return false;
  }
  f->offset = r;
  return true;
}

bool CopyBytes(PlatformFile* from, long position, long count, PlatformFile* to) {
  if (!from || !to || position < 0 || count < 0) return false;
  if (!to->wbuf.empty() && !FlushWrites(to)) return false;
  DropReadAhead(to);
  to->at_ctrl_z = false;
  off_t in = static_cast<off_t>(position);
  std::size_t left = static_cast<std::size_t>(count);
  bool kernel_copy = true;
  while (left > 0) {
    ssize_t n = -1;
    if (kernel_copy) {
      // The kernel copies within its own caches, as cp does.
      n = copy_file_range(from->fd, &in, to->fd, nullptr, left, 0);
      if (n < 0 && errno != EINTR) {
        kernel_copy = false;
        continue;
      }
      if (n == 0) break;  // the file is shorter than asked
    } else if (from->map && static_cast<std::size_t>(in) + left <= from->map_size) {
      n = write(to->fd, from->map + in, left);
      if (n > 0) in += n;
    } else {
      char buf[1 << 16];
      ssize_t got = pread(from->fd, buf, left < sizeof buf ? left : sizeof buf, in);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        break;
      }
      n = write(to->fd, buf, static_cast<std::size_t>(got));
      if (n > 0) in += n;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    left -= static_cast<std::size_t>(n);
    to->offset += n;
  }
  if (left > 0) to->failed = true;
  return left == 0;
}

bool TruncateFile(PlatformFile* f) {
  if (!f) return false;
  long at = TellFile(f);
  if (!f->wbuf.empty() && !FlushWrites(f)) return false;
  DropReadAhead(f);
  return ftruncate(f->fd, static_cast<off_t>(at)) == 0;
}

bool CloseFile(PlatformFile* f) {
  if (!f) return false;
  Unmap(f);
  bool ok = f->wbuf.empty() || FlushWrites(f);
  ok = !f->failed && ok;
  if (close(f->fd) != 0) ok = false;
  delete f;
  return ok;
}

// ---------------------------------------------------------------------------
// Durable replacement

bool SyncFile(PlatformFile* f) {
  if (!f) return false;
  if (!f->wbuf.empty() && !FlushWrites(f)) return false;
  if (f->failed) return false;
  int r;
  do {
    r = fsync(f->fd);
  } while (r != 0 && errno == EINTR);
  if (r != 0) f->failed = true;
  return r == 0;
}

bool LinkFile(const std::string& existing, const std::string& link_path) {
  std::string a, b;
  if (!ResolvePath(existing, a) || !ResolvePath(link_path, b)) return false;
  return link(a.c_str(), b.c_str()) == 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  std::string a, b;
  if (!ResolvePath(from, a) || !ResolvePath(to, b)) return false;
  struct stat st;
  if (lstat(a.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return rename(a.c_str(), b.c_str()) == 0;
}

bool SyncFolder(const std::string& path) {
  std::string host;
  if (!ResolvePath(path, host)) return false;
  std::size_t slash = host.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int r;
  do {
    r = fsync(fd);
  } while (r != 0 && errno == EINTR);
  close(fd);
  return r == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::string ha, hb;
  if (!ResolvePath(a, ha) || !ResolvePath(b, hb)) return false;
  struct stat sa, sb;
  if (stat(ha.c_str(), &sa) != 0 || stat(hb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
