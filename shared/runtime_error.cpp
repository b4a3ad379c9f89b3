#include "shared/runtime_error.hpp"

#include <map>

namespace varo::shared {

ErrorInfo makeError(int genCode, std::string description, SourcePlace where) {
    ErrorInfo error;
    error.genCode = genCode;
    error.severity = 2;
    error.description = std::move(description);
    error.funcSym = where.function;
    error.callStack.push_back({where.function, where.line});
    return error;
}

std::string genCodeText(int genCode) {
    static const std::map<int, std::string> texts = {
        {gencode::argument, "ARGUMENT ERROR"},
        {gencode::bound, "BOUND ERROR"},
        {gencode::conversionOverflow, "NUMERIC OVERFLOW"},
        {gencode::noMemory, "MEMORY LOW"},
        {gencode::create, "CREATE ERROR"},
        {gencode::open, "OPEN ERROR"},
        {gencode::close, "CLOSE ERROR"},
        {gencode::read, "READ ERROR"},
        {gencode::write, "WRITE ERROR"},
        {gencode::wrongClass, "WRONG CLASS"},
        {gencode::corruption, "CORRUPTION DETECTED"},
        {gencode::noTable, "WORKAREA NOT IN USE"},
        {gencode::appendLock, "APPEND LOCK FAILED"},
    };
    const auto found = texts.find(genCode);
    return found != texts.end() ? found->second : "ERROR " + std::to_string(genCode);
}

std::string typeName(int typeCode) {
    static const std::map<int, std::string> names = {
        {typecode::longint, "LONGINT"}, {typecode::date, "DATE"},     {typecode::floating, "FLOAT"},
        {typecode::array, "ARRAY"},     {typecode::object, "OBJECT"}, {typecode::string, "STRING"},
        {typecode::logic, "LOGIC"},     {typecode::symbol, "SYMBOL"}, {typecode::pointer, "PTR"},
    };
    const auto found = names.find(typeCode);
    return found != names.end() ? found->second : "TYPE " + std::to_string(typeCode);
}

} // namespace varo::shared
