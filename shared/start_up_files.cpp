#include "shared/start_up_files.hpp"

#include "platform/files.hpp"
#include "shared/ini_file_spec.hpp"

namespace varo::shared {

std::string withBackslash(std::string directory) {
    if (!directory.ends_with('\\')) {
        directory += '\\';
    }
    return directory;
}

std::string withoutOneBackslash(std::string directory) {
    if (directory.ends_with('\\')) {
        directory.pop_back();
    }
    return directory;
}

bool testFileWorks(const std::string& directory) {
    platform::File::create(directory + "TEST").close();
    return platform::fileExists(directory + "TEST");
}

SuiteIniLookup lookUpSuiteIni() {
    SuiteIniLookup lookup;
    if (!platform::fileLookup("VARO.INI")) {
        WinIniFileSpec winIni;
        const std::string entry = winIni.getStringUpper("VARO", "Directory");
        if (!entry.empty()) {
            lookup.suiteDirectory = withoutOneBackslash(entry);
            platform::setSearchPath(lookup.suiteDirectory);
            platform::setDefaultDirectory(lookup.suiteDirectory);
            platform::setCurrentDirectory(lookup.suiteDirectory);
        } else {
            winIni.writeString("VARO", "Directory",
                               std::string{platform::currentDrive(), ':', '\\'} +
                                   platform::currentDirectory());
        }
    }
    lookup.found = platform::fileLookup("VARO.INI");
    return lookup;
}

} // namespace varo::shared
