// The files of one [MERGE] section around the copy: the INI file opened
// and locked for this merge alone, the way back when the section fails,
// and the backup rotation that puts the new text in place.
#ifndef KIT_STEPS_MERGE_FILES_H
#define KIT_STEPS_MERGE_FILES_H

#include <string>

#include "installer/engine/run_state.h"
#include "installer/steps/merge.h"

// Opens the INI file `path` as `files.ini`, locked for this merge; the work
// file `work_name` is its own. False, with the message written, when it
// cannot be had (missing, or merged by another program for 30 s).
bool OpenMergeIni(RunState& run, const std::string& path, const std::string& work_name,
                  MergeFiles& files);

// Both files closed and the work file removed; allocates nothing.
void AbandonMerge(MergeFiles& files);

// AbandonMerge, then "ERROR: NAME NOT CREATED": kSectionStop.
int RefuseMerge(RunState& run, MergeFiles& files, const std::string& name);

// The work file base + ".TMP", whole on the disk, becomes base + ".INI", the
// previous INI file base + ".BAK" (`backed_up` false when there was none),
// and both files are closed: kSectionDone, or kSectionStop with the message
// written.
int RotateMerge(RunState& run, MergeFiles& files, const std::string& base, bool& backed_up);

#endif
