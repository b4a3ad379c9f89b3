#pragma once
// How a failure of the table engine reaches the error handler: as the runtime's error object,
// with the generic codes the handler tests (21 with 32 a refused shared open, 40 a refused
// append lock), the file, the operating system's code and whether a default is allowed.
#include "platform/db_server.hpp"
#include "shared/runtime_error.hpp"

namespace varo::shared {

ErrorInfo errorFromDbError(const platform::DbError& failure, SourcePlace where = {});

} // namespace varo::shared
