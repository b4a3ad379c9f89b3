#pragma once
// The bookkeeping of work areas behind workareas:: in db_server.hpp: servers enter when they
// open and leave when they close.
#include "platform/db_server.hpp"

#include <string>

namespace varo::platform::workareas::detail {

struct Entry {
    int number = 0;
    std::string alias;
};
// Gives the opening server the lowest free work-area number and an alias not in use (the
// wanted one, else with "_2", "_3", ... appended), and selects it.
Entry enter(DbServer& server, const std::string& wantedAlias);
void leave(DbServer& server);

} // namespace varo::platform::workareas::detail
