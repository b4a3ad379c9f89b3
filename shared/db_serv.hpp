#pragma once
// DBSERV, the converter's data server: a table of the engine with explicit locks only, listed in
// aOpenAreas while it is open, whose character and memo fields read and write as Windows-1252
// text (the tables store code page 850), with a timed record lock, file lock and append.
#include "platform/db_server.hpp"
#include "shared/call_levels.hpp"

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::shared {

// One open DBSERV: its alias and who opened it, the source files of the three calling levels
// above the constructor, nearest first, joined by " - ".
struct OpenArea {
    std::string alias;
    std::string callers;
};
// The open servers in the order of opening. Start-up creates it empty; the GUI thread alone
// reads and writes it.
std::vector<OpenArea>& aOpenAreas();

class DbServ : public platform::DbServer {
  public:
    // Opens the table as the engine does (it takes no lock by itself) and lists it in
    // aOpenAreas. callers: the calling levels above the constructor, the caller's place unless
    // it hands on more.
    explicit DbServ(std::string_view path, platform::DbShare share = platform::DbShare::shared,
                    platform::DbAccess access = platform::DbAccess::readWrite,
                    const CallLevels& callers = {});

    // Takes the entry out of aOpenAreas, reporting "Alias <alias> nicht gefunden !" when there
    // is none; then releases all locks and closes with the engine's result.
    bool close() override;
    // The same with an argument, whatever it holds: a missing entry is not reported.
    bool close(const std::any& argument);

    // Field values: character and memo fields converted from the stored OEM text to
    // Windows-1252 and back; other types pass unchanged.
    using DbServer::fieldGet;
    using DbServer::fieldPut;
    platform::DbValue fieldGet(int position) override;
    void fieldPut(int position, const platform::DbValue& value) override;

    // A field read or written by name as a property of the server. A name that is no field of
    // the table reads as no value after the message "NOIVARGET meldet: Fehlerhafter Feldname
    // (<name>) !"; a write leaves such a name to the engine.
    std::optional<platform::DbValue> noIVarGet(std::string_view name);
    void noIVarPut(std::string_view name, const platform::DbValue& value);

    // The timed record lock of the current record (default, and for 0, 5 seconds): tries at
    // once, then every half second while window events go on, each retry after the message
    // "<alias>: Eintrag wird bereits bearbeitet ..."; a lock taken writes the log line
    // "LOCKING <alias> DATA :". After the time-out "<alias>: Eintrag wird bereits bearbeitet -
    // Abgebrochen !" and false.
    bool recLock(std::optional<double> seconds = std::nullopt);
    // The timed file lock (default 5 seconds, 0 means 10): tries without pause; after the
    // time-out "<alias> : Datei ist momentan nicht verfügbar !" and false.
    bool filLock(std::optional<double> seconds = std::nullopt);
    // The timed append of a blank record (default, and for 0, 10 seconds): tries without pause;
    // after the time-out "Datensatz kann nicht angelegt werden ??" and false.
    bool addRec(std::optional<double> seconds = std::nullopt);

    // Skips as the engine does (one record without an argument) and answers true, except a
    // step back at the begin of file: false, and the server stays.
    bool skip(std::optional<std::int64_t> records = std::nullopt);
    // One record forward, but never past the last.
    void reposition();

    // The table field NAME (converted); the engine's name of the table is dbfFileName().
    platform::DbValue name();
    platform::DbValue name(const platform::DbValue& value);
    const std::string& dbfFileName() const { return DbServer::name(); }

  private:
    bool closeAndUnlist(bool reportMissing);
    bool tryAppend();
};

} // namespace varo::shared
