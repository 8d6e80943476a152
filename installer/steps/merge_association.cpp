/*
 * Turns the outcome of a registration into log lines and at most one console warning.
 * RegisterMergedAssociation makes the registration, leaves at once on kNotHere, logs the lines
 * DescribeRegistration builds in their order, and prints the warning last. DescribeRegistration
 * itself writes to neither log nor console, so it can be run on reports made by hand.
 */
#include "installer/steps/merge_association.h"

#include "installer/engine/run_log.h"
#include "platform/console.h"

std::vector<std::string> DescribeRegistration(const RegistrationReport& report,
                                              const std::string& ini,
                                              const std::string& association,
                                              std::string& screen) {
  std::vector<std::string> lines;
  // Cleared before the switch, so that the early returns too leave no text from an earlier call.
  screen.clear();
  switch (report.result) {
    case Registration::kNotHere: return lines;
    case Registration::kNotSystemIni:
      lines.push_back("association not registered with Windows: " + Quoted(ini) +
                      " is not the system's WIN.INI " + Quoted(report.system_ini));
      return lines;
    case Registration::kBadForm:
      lines.push_back("association not registered with Windows: " + Quoted(association) +
                      " is not of the form ext=program ^.ext (" +
                      AssociationFormText(report.form) + ")");
      return lines;
    case Registration::kRegistered:
    // Both results go on to the list of writes: a kRegistered report can still hold a write that
    // was not done, and from here the writes alone decide on the warning.
    case Registration::kFailed: break;
  }
  const AssociationWrite* failed = nullptr;
  for (const AssociationWrite& w : report.writes) {
    std::string line = "association: " + w.where;
    if (!w.removal) line += " = " + Quoted(w.value);
    if (w.done) {
      line += w.removal ? " removed" : " written";
    } else {
      line += std::string(w.removal ? " not removed (" : " not written (") + w.error + ")";
      if (!w.needed) line += ", which the other write stands in for";
      // Only the first needed write that failed is kept; later ones get their log line but do not
      // reach the screen.
      if (w.needed && !failed) failed = &w;
    }
    lines.push_back(line);
  }
  if (failed) {
    lines.push_back("association not registered completely; the installation goes on");
    screen = "WARNING: ASSOCIATION NOT REGISTERED WITH WINDOWS: " + failed->where + " (" +
             failed->error + ")\n";
  }
  return lines;
}

void RegisterMergedAssociation(RunState& run, const std::string& ini,
                               const std::string& association, const std::string& dropped) {
  RegistrationReport report = RegisterAssociation(ini, association, dropped);
  if (report.result == Registration::kNotHere) return;
  std::string screen;
  for (const std::string& line : DescribeRegistration(report, ini, association, screen)) {
    LogAt(run, line);
  }
  if (!screen.empty()) PutText(screen);
}
