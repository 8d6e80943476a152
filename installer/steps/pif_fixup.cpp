#include "installer/steps/pif_fixup.h"

#include "platform/drives.h"
#include "platform/files.h"

PifResult PifFixUp(const std::string* dir_a, const std::string* dir_b) {
  if (!dir_a) return PifResult::kNoA;
  if (!dir_b) return PifResult::kNoB;
  const std::string program = *dir_b + "\\LHARC.EXE";
  // A name that does not fit would run into the next field: leave the
  // file as it was rather than damage it.
  if (program.size() + 1 > kPifNameSize) return PifResult::kTooLong;
  // A field naming an archiver that is not there (a run cancelled before
  // anything was copied) would take away the one Windows found before.
  if (!CanAccess(program, Access::kExists)) return PifResult::kNoProgram;
  PlatformFile* pif = OpenFile(*dir_a + "\\LHARC.PIF", "rb+");
  if (!pif) return PifResult::kNotOpened;
  // Spaces first, so that no character of a longer old name is left.
  static const char kSpaces[kPifNameSize + 1] =
      "                                                               ";
  try {
    if (SeekFile(pif, kPifNameOffset)) WriteBytes(pif, kSpaces, kPifNameSize);
    if (SeekFile(pif, kPifNameOffset)) WriteBytes(pif, program.c_str(), program.size() + 1);
  } catch (...) {
    CloseFile(pif);
    throw;
  }
  CloseFile(pif);
  return PifResult::kWritten;
}
