#include "shared/field_functions.hpp"

#include "shared/db_serv.hpp"
#include "shared/text_functions.hpp"

#include <algorithm>
#include <string>

namespace varo::shared {

platform::DbValue makro1(std::string_view name, int number) {
    if (number < 0) {
        return std::string();
    }
    return platform::workareas::evaluate(makro(name, number));
}

platform::DbValue makro2(platform::DbServer& server, std::string_view name, int number) {
    if (number < 0) {
        return std::string();
    }
    return server.fieldGet(makro(name, number));
}

platform::DbValue prNull(const platform::DbValue& value) {
    if (const auto* number = std::get_if<double>(&value); number != nullptr && *number == 0) {
        return std::string();
    }
    return value;
}

bool isLocked(DbServ& server) {
    const auto locked = server.rlockList();
    if (std::find(locked.begin(), locked.end(), server.recNo()) != locked.end()) {
        return true;
    }
    server.recLock(10);
    return false;
}

bool ifLocked(platform::DbServer& server, bool wasLocked) {
    if (!wasLocked) {
        server.unlock(server.recNo());
    }
    return true;
}

} // namespace varo::shared
