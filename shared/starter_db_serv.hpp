#pragma once
// The starter's data server: a table of the engine with explicit locks only and nothing else.
// Field values are read as stored (no code-page conversion), there are no timed locks, and it
// is not listed in aOpenAreas.
#include "platform/db_server.hpp"

#include <any>
#include <string_view>

namespace varo::shared {

class StarterDbServ : public platform::DbServer {
  public:
    explicit StarterDbServ(std::string_view path,
                           platform::DbShare share = platform::DbShare::shared,
                           platform::DbAccess access = platform::DbAccess::readWrite)
        : DbServer(path, share, access) {}

    // Releases all locks and closes, with the engine's result; reports nothing. An argument,
    // whatever it holds, changes nothing.
    bool close() override;
    bool close(const std::any&) { return close(); }
};

} // namespace varo::shared
