#include "shared/open_for_writing.hpp"

#include "shared/message.hpp"

#include <string>

namespace varo::shared {

platform::File speicher(std::string_view fileName) {
    platform::File file = platform::File::open(fileName, platform::Access::readWrite);
    unsigned error = file.isOpen() ? 0 : platform::lastFileError();
    if (error == platform::winerror::fileNotFound) {
        file = platform::File::create(fileName);
        error = file.isOpen() ? 0 : platform::lastFileError();
    }
    if (error != 0) {
        nachricht("Fehler beim Schreiben der Datei " + std::string(fileName) + " !");
        return {};
    }
    file.seek(0);
    return file;
}

} // namespace varo::shared
