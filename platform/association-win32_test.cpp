// The association on Windows, read back where the system reads it: the
// mapped [Extensions] section through the profile functions, the file class
// in the user's classes and through HKEY_CLASSES_ROOT. The tests use
// extensions of their own and remove what they wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/association.h"
#include "platform/testing/scratch.h"

namespace {

// The leading control character keeps this apart from the text a registration stores, so an absent
// entry can be told from an empty one.
const wchar_t kMissing[] = L"\x01(missing)";

std::wstring W(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The profile function copies kMissing into the buffer when the section lacks the key, so callers
// compare with it instead of checking for an error.
std::wstring Profile(const std::wstring& key) {
  wchar_t value[512] = L"";
  GetProfileStringW(L"Extensions", key.c_str(), kMissing, value, 512);
  return value;
}

// A null value name selects the key's default value. Any failure reads as kMissing: an absent key,
// a value that is not a plain string, or one too long for the buffer. The size passed in counts
// bytes, not characters.
std::wstring Default(HKEY root, const std::wstring& subkey) {
  wchar_t value[512] = L"";
  DWORD size = sizeof value;
  if (RegGetValueW(root, subkey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return kMissing;
  }
  return value;
}

// Every place a registration of `extension` with class `file_class` writes.
struct Registered {
  std::wstring extension, file_class;
  Registered(const std::wstring& e, const std::wstring& c) : extension(e), file_class(c) {}
  // Runs on an early return from a failed ASSERT too, so the tests construct this before they
  // write anything. Results are ignored, since a test may have left some of these places
  // unwritten.
  ~Registered() {
    WriteProfileStringW(L"Extensions", extension.c_str(), nullptr);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_CLASSES_ROOT}) {
      // The user's classes lie below Software\Classes, while HKEY_CLASSES_ROOT holds them
      // directly. Both roots are cleared because a host need not merge one into the other.
      std::wstring base = root == HKEY_CURRENT_USER ? L"Software\\Classes\\" : L"";
      RegDeleteTreeW(root, (base + L"." + extension).c_str());
      RegDeleteTreeW(root, (base + file_class).c_str());
    }
  }
  std::wstring UserClass() const {
    return Default(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension);
  }
  std::wstring RootClass() const { return Default(HKEY_CLASSES_ROOT, L"." + extension); }
  std::wstring UserCommand() const {
    return Default(HKEY_CURRENT_USER,
                   L"Software\\Classes\\" + file_class + L"\\shell\\open\\command");
  }
  std::wstring RootCommand() const {
    return Default(HKEY_CLASSES_ROOT, file_class + L"\\shell\\open\\command");
  }
  bool Nothing() const {
    return Profile(extension) == kMissing && UserClass() == kMissing &&
           RootClass() == kMissing && UserCommand() == kMissing && RootCommand() == kMissing;
  }
};

// Narrows by dropping the high byte of each character, which keeps the path intact only while it
// is ASCII.
std::string WindowsFolder() {
  wchar_t folder[MAX_PATH];
  UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
  std::string out;
  for (UINT i = 0; i < n; ++i) out += static_cast<char>(folder[i]);
  return out;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as empty.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WindowsAssociation, TheSystemsWinIniRegistersTheDocumentsForTheUser) {
  Scratch s;
  UseDrives("", s.root);
  Registered tqz(L"tqz", L"VELLOQ.tqz");
  Registered dropped(L"tqy", L"unused");
  // Entries left from an earlier run could satisfy the expectations below without any
  // registration.
  ASSERT_TRUE(tqz.Nothing());
  // The key to be dropped has to exist first: a removal is made and reported only when the profile
  // section holds the key.
  ASSERT_TRUE(WriteProfileStringW(L"Extensions", L"tqy", L"c:\\old\\velloq.exe ^.tqy"));

  // The system's WIN.INI, however it is spelt; the file itself is left as
  // the merge made it.
  std::string system = WindowsFolder() + "\\SYSTEM32\\..\\WIN.INI";
  for (char& c : system) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string ini_before = Bytes(WindowsFolder() + "\\win.ini");
  const std::string program = s.root + "\\APP\\VELLOQ.EXE";
  // The upper-case "^.TQZ" and "TQY" and the two line ends check that the text and the dropped key
  // are normalised before anything is written.
  RegistrationReport r = RegisterAssociation(system, "tqz=" + program + " ^.TQZ\n\n", "TQY");
  ASSERT_EQ(r.result, Registration::kRegistered);
  EXPECT_EQ(Bytes(WindowsFolder() + "\\win.ini"), ini_before);

  // The profile value is lowered as a whole, while the command in the file class keeps the
  // program's path as written.
  std::string lowered = program;
  for (char& c : lowered) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Profile(L"tqz"), W(lowered + " ^.tqz"));
  EXPECT_EQ(Profile(L"tqy"), kMissing);
  EXPECT_EQ(tqz.UserClass(), L"VELLOQ.tqz");
  EXPECT_EQ(tqz.RootClass(), L"VELLOQ.tqz");
  const std::wstring command = L"\"" + W(program) + L"\" \"%1\"";
  EXPECT_EQ(tqz.UserCommand(), command);
  EXPECT_EQ(tqz.RootCommand(), command);

  // What was done, for the log: the removal first, then each write.
  std::string where;
  for (const AssociationWrite& w : r.writes) {
    EXPECT_TRUE(w.done) << w.where << ": " << w.error;
    where += w.where + (w.removal ? " removed" : " = " + w.value) + "\n";
  }
  EXPECT_EQ(where,
            "[Extensions] tqy removed\n"
            "[Extensions] tqz = " + lowered + " ^.tqz\n"
            "HKEY_CURRENT_USER\\Software\\Classes\\.tqz = VELLOQ.tqz\n"
            "HKEY_CLASSES_ROOT\\.tqz = VELLOQ.tqz\n"
            "HKEY_CURRENT_USER\\Software\\Classes\\VELLOQ.tqz\\shell\\open\\command = \"" +
                program + "\" \"%1\"\n"
            "HKEY_CLASSES_ROOT\\VELLOQ.tqz\\shell\\open\\command = \"" + program +
                "\" \"%1\"\n");

  // A second installation elsewhere replaces the command; nothing to remove
  // this time.
  const std::string moved = s.root + "\\NEW\\VELLOQ.EXE";
  // Five writes: one profile entry, then two registry keys under two roots each. The first run had
  // a sixth, the removal of tqy, which the section no longer holds.
  r = RegisterAssociation(system, "tqz=" + moved + " ^.tqz", "tqy");
  ASSERT_EQ(r.result, Registration::kRegistered);
  EXPECT_EQ(r.writes.size(), 5u);
  EXPECT_EQ(tqz.UserCommand(), L"\"" + W(moved) + L"\" \"%1\"");
  EXPECT_EQ(tqz.RootCommand(), L"\"" + W(moved) + L"\" \"%1\"");
}

// The text is parsed before the host is asked to write, so a bad form also leaves the dropped key
// in place: tqy keeps the value set here.
TEST(WindowsAssociation, ATextOfAnotherFormRegistersNothing) {
  Scratch s;
  UseDrives("", s.root);
  Registered tqx(L"tqx", L"A.tqx");
  Registered kept(L"tqy", L"unused");
  ASSERT_TRUE(WriteProfileStringW(L"Extensions", L"tqy", L"c:\\old.exe ^.tqy"));
  RegistrationReport r =
      RegisterAssociation(WindowsFolder() + "\\win.ini", "tqx=C:\\A.EXE", "tqy");
  EXPECT_EQ(r.result, Registration::kBadForm);
  EXPECT_EQ(r.form, AssociationForm::kNoCaret);
  EXPECT_TRUE(r.writes.empty());
  EXPECT_TRUE(tqx.Nothing());
  EXPECT_EQ(Profile(L"tqy"), L"c:\\old.exe ^.tqy");
}

// Having the name WIN.INI is not enough, as the resolved paths are compared. One case gives the
// scratch file's full path, the other the bare name.
TEST(WindowsAssociation, AnotherWinIniRegistersNothing) {
  Scratch s;
  UseDrives("", s.root);
  s.Write("WIN.INI", "[Extensions]\r\ntqw=c:\\a.exe ^.tqw\r\n");
  Registered tqw(L"tqw", L"A.tqw");
  for (const std::string& ini : {s.root + "\\WIN.INI", std::string("WIN.INI")}) {
    RegistrationReport r = RegisterAssociation(ini, "tqw=C:\\A.EXE ^.tqw", "vlq");
    EXPECT_EQ(r.result, Registration::kNotSystemIni) << ini;
    EXPECT_TRUE(r.writes.empty()) << ini;
    // The "\win.ini" compared next is 8 characters long; a shorter path would make the subtraction
    // below wrap around. The path is reported even though the file was turned down.
    ASSERT_GT(r.system_ini.size(), 8u);
    EXPECT_EQ(_stricmp(r.system_ini.substr(r.system_ini.size() - 8).c_str(), "\\win.ini"), 0)
        << r.system_ini;
  }
  EXPECT_TRUE(tqw.Nothing());
}

}  // namespace
