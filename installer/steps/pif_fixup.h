// At every stop: LHARC.EXE's place written into LHARC.PIF.
#ifndef KIT_STEPS_PIF_FIXUP_H
#define KIT_STEPS_PIF_FIXUP_H

#include <cstddef>
#include <string>

// The program file name field of a PIF: its place and size in bytes.
const long kPifNameOffset = 36;
const std::size_t kPifNameSize = 63;

// What the fix-up did, for the log.
enum class PifResult {
  kWritten,
  kNoA,        // variable A is not set
  kNoB,        // variable B is not set
  kTooLong,    // the program path would not fit the field
  kNotOpened,  // LHARC.PIF is missing or read-only
  kNoProgram   // there is no LHARC.EXE in B
};

// `dir_a` holds LHARC.PIF, `dir_b` LHARC.EXE; either may be null (unset).
// Writes "dir_b\LHARC.EXE", a zero byte and spaces into the field, when
// that LHARC.EXE exists. Writes nothing and reports nothing otherwise, when
// it cannot be done, or when the name with its zero byte would not fit the
// field.
PifResult PifFixUp(const std::string* dir_a, const std::string* dir_b);

#endif
