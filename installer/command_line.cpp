/*
 * Turns the arguments into a CommandLine, decides whether the log would overwrite the script, and
 * supplies the help text. Parsing reports trouble through the error field instead of throwing, and
 * the first error ends it. LogConflict is separate because it needs the path of the script found
 * when none was named, which parsing does not know.
 */
#include "installer/command_line.h"

#include <filesystem>

// The arguments are read from index 0, so the program's own name must not be among them. Callers
// have to look at error first, since the other fields may be partly filled when it is set.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  bool options_done = false;
  bool have_log = false;
  for (std::size_t i = 0; i < args.size() && cl.error.empty(); ++i) {
    const std::string& a = args[i];
    // A lone '-' is too short to be an option and is taken as the script's name. After '--' a name
    // may start with a dash.
    if (!options_done && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        options_done = true;
      } else if (a == "--help") {
        cl.help = true;
      } else if (a == "--version") {
        cl.version = true;
      } else if (a == "--check") {
        cl.check = true;
      } else if (a == "--exit-code") {
        // The '=' is part of the comparison, so '--logfile' falls through to the unknown options.
        cl.exit_code = true;
      } else if (a == "--log" || a.compare(0, 6, "--log=") == 0) {
        std::string file;
        if (a == "--log") {
          if (i + 1 == args.size()) {
            cl.error = "--log needs a file name";
            break;
          }
          // The next argument is the file name whatever it looks like: '--log --check' logs to a
          // file called '--check'.
          file = args[++i];
        } else {
          file = a.substr(6);
        }
        if (file.empty()) {
          cl.error = "--log needs a file name";
        } else if (have_log) {
          cl.error = "--log is given twice";
        }
        cl.log = file;
        have_log = true;
      } else {
        cl.error = "unknown option '" + a + "'";
      }
      continue;
    }
    // Refusing empty names lets a non-empty cl.script stand for 'already given' in the next test.
    if (a.empty()) {
      cl.error = "an empty argument names no script";
    } else if (!cl.script.empty()) {
      cl.error = "a second script '" + a + "' (only one may be given)";
    } else {
      cl.script = a;
    }
  }
  // --check runs nothing and writes nothing: a log or an outcome status
  // would be ignored, and nothing given is ever ignored.
  if (cl.error.empty() && cl.check && (have_log || cl.exit_code)) {
    cl.error = cl.exit_code ? "--exit-code does not go with --check (which runs nothing)"
                            : "--log does not go with --check (which runs nothing)";
  }
  return cl;
}

std::string LogConflict(const CommandLine& cl, const std::string& script_found) {
  if (cl.log.empty()) return std::string();
  namespace fs = std::filesystem;
  std::error_code ec;
  // One file under any name: a symbolic or a hard link to the script is the
  // script.
  const std::string& script = cl.script.empty() ? script_found : cl.script;
  // The error_code form does not throw; when a file is missing, as a new log usually is, it
  // returns false and the two count as different.
  bool same = !script.empty() && fs::equivalent(cl.log, script, ec);
  // With no script named, a log called install.inf is refused in any directory and in any mix of
  // ASCII case, even if no such file exists yet.
  if (!same && cl.script.empty()) {
    std::string name = fs::path(cl.log).filename().string();
    for (char& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    same = name == "install.inf";
  }
  return same ? "the log '" + cl.log + "' would overwrite the script" : std::string();
}

std::string Usage() {
  // This text is kept by hand: an option added to ParseCommandLine has to be added here too.
  return "usage: installer [--log FILE] [--exit-code] [SCRIPT]\n"
         "       installer --check [SCRIPT]\n"
         "       installer --help | --version\n"
         "Carries out an installation script: SCRIPT, or without it install.inf from\n"
         "the installer's own directory on a DOS drive, else from the current one.\n"
         "  --check       report the script's mistakes, one line each; run nothing\n"
         "                (exit 1 when there is an error, else 0)\n"
         "  --log FILE    write a log of the run to FILE (UTF-8 text)\n"
         "  --exit-code   exit 0 when the script's flow ended, 1 after a [FATALERROR]\n"
         "                section, 2 after a failure (255: no script or bad DOS_DRIVES)\n"
         "  --help        show this text\n"
         "  --version     show the version\n"
         "Environment: DOS_DRIVES maps drive letters to folders (A=/media/disk1;C=/srv/c),\n"
         "COMSPEC names the command processor. See installer(1).\n";
}
