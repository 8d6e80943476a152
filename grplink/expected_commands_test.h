// For the tests: the eight command texts GRPLINK sends for the command line
// "C:\\WINDOWS D:\\APPS", written out by hand once.
#ifndef KIT_GRPLINK_EXPECTED_COMMANDS_TEST_H
#define KIT_GRPLINK_EXPECTED_COMMANDS_TEST_H

#include <string>
#include <vector>

namespace grplink {

inline const std::vector<std::string> kCommandsForWindowsAndApps = {
    "[DeleteGroup(Tamber Applications)]",
    "[CreateGroup(Tamber Applications,C:\\WINDOWS\\tamber.grp)]",
    "[AddItem(D:\\APPS\\velloq.exe,Velloq!,D:\\APPS\\velloq.exe)]",
    "[AddItem(D:\\APPS\\gallix.exe,GALLIX,D:\\APPS\\gallix.exe)]",
    "[AddItem(D:\\APPS\\outlyn.exe,Tamber OUTLYN,D:\\APPS\\outlyn.exe)]",
    "[AddItem(D:\\APPS\\kernbox.exe,KERNBOX,D:\\APPS\\kernbox.exe)]",
    "[ShowGroup(Tamber Applications,1)]",
    "[ExitProgman(TRUE)]",
};

}  // namespace grplink

#endif
