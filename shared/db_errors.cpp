#include "shared/db_errors.hpp"

namespace varo::shared {

namespace {

int genCodeOf(platform::DbError::Kind kind) {
    using Kind = platform::DbError::Kind;
    switch (kind) {
    case Kind::open:
        return gencode::open;
    case Kind::corrupt:
        return gencode::corruption;
    case Kind::read:
        return gencode::read;
    case Kind::write:
        return gencode::write;
    case Kind::field:
        return gencode::argument;
    case Kind::notOpen:
        return gencode::noTable;
    case Kind::appendLock:
        return gencode::appendLock;
    }
    return gencode::none;
}

} // namespace

ErrorInfo errorFromDbError(const platform::DbError& failure, SourcePlace where) {
    ErrorInfo error = makeError(genCodeOf(failure.kind()), failure.description(), where);
    error.subsystem = "DBSERVER";
    error.osCode = static_cast<int>(failure.osCode());
    error.canDefault = failure.canDefault();
    error.fileName = failure.fileName();
    return error;
}

} // namespace varo::shared
