#pragma once
// Functions on field values and record locks: numbered fields read by composed name, the
// blank for a zero, and the pair that locks the current record around a change when it was
// not locked before.
#include "platform/db_server.hpp"

#include <string_view>

namespace varo::shared {

class DbServ;

// The value that the composed name (makro) evaluates to: the field of that name in the
// current work area, else the program-wide named value; "" for a number below 0, without
// evaluating anything. A name that is neither is the engine's error.
platform::DbValue makro1(std::string_view name, int number);
// The field of the composed name in the server's current record, as the server hands it over
// (a DbServ converts character and memo fields); "" for a number below 0.
platform::DbValue makro2(platform::DbServer& server, std::string_view name, int number);

// "" for the number 0, else the value unchanged.
platform::DbValue prNull(const platform::DbValue& value);

// True when the server already holds the lock of its current record. Otherwise it tries to
// lock it (recLock with 10 seconds) and answers false whatever came of that, so that ifLocked
// releases again only what isLocked took.
bool isLocked(DbServ& server);
// Releases the lock of the current record unless it was locked before isLocked; always true.
bool ifLocked(platform::DbServer& server, bool wasLocked);

} // namespace varo::shared
