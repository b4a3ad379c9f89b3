#include "shared/starter_db_serv.hpp"

namespace varo::shared {

bool StarterDbServ::close() {
    if (used()) {
        unlock();
    }
    return DbServer::close();
}

} // namespace varo::shared
