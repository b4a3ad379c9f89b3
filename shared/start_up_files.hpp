#pragma once
// Start-up steps that both programs take the same way: finding VARO.INI and testing whether a
// directory takes a file.
#include <string>
#include <string_view>

namespace varo::shared {

// The directory with one "\" at its end, appended when missing.
std::string withBackslash(std::string directory);
// The directory with one trailing "\" removed, if it has one.
std::string withoutOneBackslash(std::string directory);

// Creates the empty file "TEST" in the directory (with its trailing backslash) and closes it;
// true when the file is then there. The file stays.
bool testFileWorks(const std::string& directory);

// Finds VARO.INI: by the file lookup, else through the suite directory entry of WIN.INI
// (section VARO, key Directory), whose directory then becomes the search path, the default
// directory and the current directory. An empty entry is written with the current drive and
// directory. suiteDirectory is that directory without its trailing backslash when the entry was
// used, else empty; found tells whether the lookup then finds VARO.INI.
struct SuiteIniLookup {
    bool found = false;
    std::string suiteDirectory;
};
SuiteIniLookup lookUpSuiteIni();

} // namespace varo::shared
