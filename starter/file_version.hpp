#pragma once
// The file version comparison of the update check: a program file's date and time of the last
// change, as the directory listing gives them, decide which copy is newer.
#include "platform/date.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace varo::starter {

// The date and the time text ("hh:mm:ss") of one file's last change.
struct FileStamp {
    platform::Date date;
    std::string time = "00:00:00";
};

// The listing of one file; nothing when it is not listed.
std::optional<FileStamp> listedStamp(std::string_view path);

// The master copy is newer when its date is later, or on the same date its time text is
// greater (the fixed form hh:mm:ss sorts as the time does). Equal stamps are not newer; an
// empty date is earlier than every date.
bool isNewer(const FileStamp& master, const FileStamp& workstation);

} // namespace varo::starter
