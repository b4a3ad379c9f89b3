#include "platform/common/work_area_registry.hpp"
#include "platform/text.hpp"

#include <map>
#include <mutex>

namespace varo::platform::workareas {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, DbServer*> areas; // by work-area number
    DbServer* current = nullptr;
    std::map<std::string, DbValue> namedValues; // by upper-case name
};

Registry& registry() {
    static Registry instance;
    return instance;
}

DbServer* byAlias(Registry& r, std::string_view alias) {
    for (const auto& [number, server] : r.areas) {
        if (equalsIgnoreCase(server->alias(), alias)) {
            return server;
        }
    }
    return nullptr;
}

} // namespace

detail::Entry detail::enter(DbServer& server, const std::string& wantedAlias) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry entry;
    entry.alias = wantedAlias;
    for (int suffix = 2; byAlias(r, entry.alias) != nullptr; ++suffix) {
        entry.alias = wantedAlias + "_" + std::to_string(suffix);
    }
    entry.number = 1;
    while (r.areas.count(entry.number) != 0) {
        ++entry.number;
    }
    r.areas[entry.number] = &server;
    r.current = &server;
    return entry;
}

void detail::leave(DbServer& server) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.areas.erase(server.workArea());
    if (r.current == &server) {
        r.current = nullptr;
    }
}

DbServer* select(std::string_view alias) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.current = byAlias(r, alias);
    return r.current;
}

DbServer* select(int workArea) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.areas.find(workArea);
    r.current = found == r.areas.end() ? nullptr : found->second;
    return r.current;
}

DbServer* current() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.current;
}

DbServer* find(std::string_view alias) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return byAlias(r, alias);
}

void setNamedValue(std::string_view name, DbValue value) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.namedValues[upper(name)] = std::move(value);
}

std::optional<DbValue> namedValue(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.namedValues.find(upper(name));
    if (found == r.namedValues.end()) {
        return std::nullopt;
    }
    return found->second;
}

void clearNamedValues() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.namedValues.clear();
}

DbValue evaluate(std::string_view name) {
    if (DbServer* server = current(); server != nullptr) {
        if (const int position = server->fieldPos(name); position != 0) {
            // The work area's field as stored: what a subclass does to values read through
            // it is no part of the work area.
            return server->DbServer::fieldGet(position);
        }
    }
    if (auto value = namedValue(name)) {
        return *value;
    }
    throw DbError(DbError::Kind::field, "", "Variable nicht gefunden: " + std::string(name));
}

} // namespace varo::platform::workareas
