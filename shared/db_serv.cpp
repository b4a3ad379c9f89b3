#include "shared/db_serv.hpp"

#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "shared/db_errors.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "shared/message.hpp"
#include "shared/wait_routine.hpp"

#include <algorithm>
#include <chrono>

namespace varo::shared {

namespace {

using platform::DbValue;

bool convertsCodePage(char type) {
    return type == 'C' || type == 'M';
}

DbValue converted(const DbValue& value, std::string (*conversion)(std::string_view)) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return conversion(*text);
    }
    return value;
}

std::string callerText(const CallLevels& callers) {
    return callers.level(1).file + " - " + callers.level(2).file + " - " + callers.level(3).file;
}

// Elapsed time on the clock in use: a time-out ends after its seconds also across midnight.
class Deadline {
  public:
    explicit Deadline(double seconds)
        : end_(platform::clock().steady() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                std::chrono::duration<double>(seconds))) {}
    bool ahead() const { return platform::clock().steady() < end_; }

  private:
    std::chrono::nanoseconds end_;
};

} // namespace

std::vector<OpenArea>& aOpenAreas() {
    static std::vector<OpenArea> areas;
    return areas;
}

DbServ::DbServ(std::string_view path, platform::DbShare share, platform::DbAccess access,
               const CallLevels& callers)
    : DbServer(path, share, access) {
    aOpenAreas().push_back({alias(), callerText(callers)});
}

bool DbServ::close() {
    return closeAndUnlist(true);
}

bool DbServ::close(const std::any&) {
    return closeAndUnlist(false);
}

bool DbServ::closeAndUnlist(bool reportMissing) {
    const std::string ownAlias = used() ? alias() : std::string();
    auto& areas = aOpenAreas();
    const auto entry = std::find_if(areas.begin(), areas.end(),
                                    [&](const OpenArea& area) { return area.alias == ownAlias; });
    if (entry != areas.end()) {
        areas.erase(entry);
    } else if (reportMissing) {
        nachricht("Alias " + ownAlias + " nicht gefunden !");
    }
    if (used()) {
        unlock();
    }
    return DbServer::close();
}

DbValue DbServ::fieldGet(int position) {
    const DbValue value = DbServer::fieldGet(position);
    return convertsCodePage(fieldInfo(position).type) ? converted(value, &platform::oem2Ansi)
                                                      : value;
}

void DbServ::fieldPut(int position, const DbValue& value) {
    DbServer::fieldPut(position, convertsCodePage(fieldInfo(position).type)
                                     ? converted(value, &platform::ansi2Oem)
                                     : value);
}

std::optional<DbValue> DbServ::noIVarGet(std::string_view name) {
    const int position = fieldPos(name);
    if (position == 0) {
        nachricht("NOIVARGET meldet: Fehlerhafter Feldname (" + std::string(name) + ") !");
        return std::nullopt;
    }
    return fieldGet(position);
}

void DbServ::noIVarPut(std::string_view name, const DbValue& value) {
    fieldPut(name, value);
}

bool DbServ::recLock(std::optional<double> seconds) {
    double wait = seconds.value_or(5);
    const std::string lockedLine = "LOCKING " + alias() + " DATA :";
    unlock(recNo());
    if (rlock()) {
        logFile(lockedLine);
        return true;
    }
    if (wait == 0) {
        wait = 5;
    }
    const Deadline deadline(wait);
    while (deadline.ahead()) {
        warte(0.5);
        nachricht(alias() + ": Eintrag wird bereits bearbeitet ...");
        if (rlock()) {
            logFile(lockedLine);
            return true;
        }
    }
    nachricht(alias() + ": Eintrag wird bereits bearbeitet - Abgebrochen !");
    return false;
}

bool DbServ::filLock(std::optional<double> seconds) {
    double wait = seconds.value_or(5);
    if (flock()) {
        return true;
    }
    if (wait == 0) {
        wait = 10;
    }
    const Deadline deadline(wait);
    while (deadline.ahead()) {
        if (flock()) {
            return true;
        }
    }
    nachricht(alias() + " : Datei ist momentan nicht verf\xFC"
                        "gbar !");
    return false;
}

bool DbServ::addRec(std::optional<double> seconds) {
    if (tryAppend()) {
        return true;
    }
    const double wait = seconds.value_or(0) == 0 ? 10 : *seconds;
    const Deadline deadline(wait);
    while (deadline.ahead()) {
        if (tryAppend()) {
            return true;
        }
    }
    nachricht("Datensatz kann nicht angelegt werden ??");
    return false;
}

// The engine refuses an append whose header lock another station holds with an error that
// allows a default; the error handler lets that pass as a failed append.
bool DbServ::tryAppend() {
    try {
        append();
        return true;
    } catch (const platform::DbError& failure) {
        return defError(errorFromDbError(failure));
    }
}

bool DbServ::skip(std::optional<std::int64_t> records) {
    if (records && *records < 0 && bof()) {
        return false;
    }
    DbServer::skip(records.value_or(1));
    return true;
}

void DbServ::reposition() {
    skip();
    if (eof()) {
        goBottom();
    }
}

DbValue DbServ::name() {
    return fieldGet("NAME");
}

DbValue DbServ::name(const DbValue& value) {
    fieldPut("NAME", value);
    return value;
}

} // namespace varo::shared
