#include "installer/steps/merge_files.h"

#include "installer/engine/messages.h"
#include "installer/engine/text.h"
#include "platform/drives.h"
#include "platform/work_file.h"

namespace {

// How long a merge waits for another program's merge of the same file, in
// tries a step apart, and for a work file whose merge has let go of the lock
// (on Windows) to be renamed.
const int kLockStepMs = 20;
const int kLockTries = 30000 / kLockStepMs;
const int kWorkFileTries = 2000 / kLockStepMs;

// The new text takes the INI file's name, the lock held to the end where
// the host replaces a file that is open. Windows does not: the lock goes
// first (the work file still keeps other merges waiting), and another
// installer may have the file open a moment to try the lock, so it is tried
// a few times.
bool ReplaceIni(MergeFiles& files, const std::string& tmp, const std::string& ini) {
  if (RenameOver(tmp, ini)) return true;
  PlatformFile* locked = files.ini;
  files.ini = nullptr;
  if (locked) CloseFile(locked);
  for (int tries = 0; tries < kWorkFileTries; ++tries) {
    if (RenameOver(tmp, ini)) return true;
    Pause(kLockStepMs);
  }
  return false;
}

}  // namespace

// Leaves the files as they were before the section: both closed, and the
// work file, when this section made one, removed. Allocates nothing, so that
// it works when memory has run out.
void AbandonMerge(MergeFiles& files) {
  PlatformFile* work = files.work;
  PlatformFile* ini = files.ini;
  files.work = files.ini = nullptr;
  if (work) CloseFile(work);
  RemoveWorkFile();
  if (ini) CloseFile(ini);  // and with it the lock
}

// The new text could not be put in place: the work file goes, and the run
// stops naming the file that could not be made.
SectionResult RefuseMerge(RunState& run, MergeFiles& files, const std::string& name) {
  AbandonMerge(files);
  ShowFailure(run, "ERROR: " + UpperText(name) + " NOT CREATED\n");
  return SectionResult::kStop;
}

// Opens the INI file as `files.ini` for this merge alone. Another installer
// merging it holds it locked until its new text has replaced it (on
// Windows, which replaces no file that is open, until its work file, still
// open, is all that is left to rename: that is waited for too); the file
// then named is the one to read. Between tries the file is not kept open,
// so that it can be replaced. False, with the message written, when it
// cannot be had.
bool OpenMergeIni(RunState& run, const std::string& path, const std::string& work_name,
                  MergeFiles& files) {
  const bool look_at_work_file = !ReplacesOpenFiles() && !SameFile(path, work_name);
  int work_file_seen = 0;
  for (int tries = 0;; ++tries) {
    files.ini = OpenFile(path, "r+");
    if (!files.ini) {
      ShowFailure(run, "ERROR: " + UpperText(path) + " NOT FOUND\n");
      return false;
    }
    // The work file is looked for before the name: once it is gone, a file
    // that is still named was not replaced after this open.
    if (TryLockFile(files.ini) &&
        (!look_at_work_file || !WorkFileInUse(work_name) || ++work_file_seen > kWorkFileTries) &&
        StillNamed(files.ini, path)) {
      return true;
    }
    AbandonMerge(files);
    if (tries == kLockTries) {
      ShowFailure(run, "ERROR: " + UpperText(path) + " IN USE BY ANOTHER PROGRAM\n");
      return false;
    }
    Pause(kLockStepMs);
  }
}

// Gives the INI file a second name, `aside`. A name left by a run that was
// ended here is removed first; where the system removes a file that is open
// only once it is closed (Windows, when that name and the INI file are one
// file), it is still there, and another name is taken.
static bool SecondName(const std::string& ini, const std::string& base, std::string& aside) {
  for (const char* ext : {".~BK", ".~B1", ".~B2"}) {
    aside = base + ext;
    RemoveFile(aside);
    if (LinkFile(ini, aside)) return true;
  }
  return false;
}

// The rotation never leaves a moment without base name + ".INI" or without
// the previous backup: the previous file gets a second name, which replaces
// the backup in one step, then the new text replaces the INI file in one
// step (a host without second names renames the INI file onto the backup
// instead). The INI file stays open, and locked, until then, and so does
// the work file until it has its name. A backup that cannot be made stops
// the run with the INI file unchanged and no work file left; without an INI
// file the new text only takes the free name.
SectionResult RotateMerge(RunState& run, MergeFiles& files, const std::string& base,
                          bool& backed_up) {
  const std::string bak = base + ".BAK";
  const std::string ini = base + ".INI";
  const std::string tmp = base + ".TMP";
  std::string aside;
  backed_up = true;
  if (!CanAccess(ini, Access::kExists)) {
    backed_up = false;
    if (!RenameFile(tmp, ini)) return RefuseMerge(run, files, ini);
  } else if (CanAccess(bak, Access::kExists) && !CanAccess(bak, Access::kWritable)) {
    return RefuseMerge(run, files, bak);  // a read-only backup is not replaced
  } else {
    if (SecondName(ini, base, aside)) {
      if (!RenameOver(aside, bak)) {
        RemoveFile(aside);
        return RefuseMerge(run, files, bak);
      }
    } else if (!RenameOver(ini, bak)) {
      return RefuseMerge(run, files, bak);
    }
    if (!ReplaceIni(files, tmp, ini)) {
      if (!CanAccess(ini, Access::kExists)) RenameFile(bak, ini);
      return RefuseMerge(run, files, ini);
    }
  }
  ReleaseWorkFile();
  SyncFolder(ini);
  // Both are on the disk already: closing them changes nothing there.
  PlatformFile* work = files.work;
  PlatformFile* locked = files.ini;
  files.work = files.ini = nullptr;
  if (work) CloseFile(work);
  if (locked) CloseFile(locked);
  return SectionResult::kDone;
}
