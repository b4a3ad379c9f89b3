#pragma once
// The table engine: dBASE III tables (.DBF) with their memos (.DBT), shared over the network with
// the suite's other xBase programs. A DbServer is one open table in a work area of its own.
//
// - Character and memo values are the bytes as stored (OEM code page 850, blank-padded);
//   numbers are doubles, dates Date (empty for blanks), logicals bool.
// - Navigation follows xBase: deleted records are skipped by goTop, goBottom, skip and seek
//   (goTo reaches them); past the last record the server stands on the phantom record
//   lastRec() + 1, whose fields are blank, with eof(); skipping back past the first record
//   leaves it on the first with bof().
// - Changes of the current record are written when the server moves, commits or closes: first
//   the record, then the header, so an interrupted write never leaves a record count that the
//   file does not hold.
// - Locks are byte ranges on the table file at the places xBase programs of this kind use:
//   record n at 1,000,000,000 + n, the file lock over 1,000,000,001 and the next 999,999,999
//   bytes, the append (header) lock at 1,000,000,000. The server takes no lock by itself except
//   while appending.
// - Seeks run on a controlling order over one key field; no index file (.NTX, .NDX) is read or
//   written: a seek reads the table.
// Failures are DbError exceptions. Everything runs on the thread that owns the server.
#include "platform/date.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varo::platform {

// A field value: text (character and memo fields, raw bytes), number, date or logical.
using DbValue = std::variant<std::string, double, Date, bool>;

struct DbField {
    std::string name; // upper case as stored, at most 10 characters
    char type = 'C';  // 'C' character, 'N' numeric, 'D' date, 'L' logical, 'M' memo
    int length = 0;
    int decimals = 0;
};

// A failure of the engine. kind says what failed; osCode the Windows error code of a failed
// file operation (32 sharing violation, 2 file not found, 33 lock held elsewhere, ...), else 0.
// canDefault: the operation may give up and report failure instead (an open refused by
// sharing, an append whose header lock another station holds), which is how a caller lets
// those network cases pass.
class DbError : public std::runtime_error {
  public:
    enum class Kind {
        open,       // the table or its memo file cannot be opened
        corrupt,    // the file is no dBASE III table, or its sizes or memo pointers lie
        read,       // a read failed or came short
        write,      // a write failed, or the table is open read-only
        field,      // no such field, or a value of the wrong type for it
        notOpen,    // the server is closed
        appendLock, // the header lock for an append is held by another station
    };
    DbError(Kind kind, std::string fileName, const std::string& description, unsigned osCode = 0);

    Kind kind() const { return kind_; }
    unsigned osCode() const { return osCode_; }
    bool canDefault() const;
    const std::string& fileName() const { return fileName_; }
    // The German description that error reports show, e.g. "Tabellenkopf fehlerhaft".
    std::string description() const { return what(); }

  private:
    Kind kind_;
    std::string fileName_;
    unsigned osCode_;
};

enum class DbShare { shared, exclusive };
enum class DbAccess { readWrite, readOnly };

class DbServer {
  public:
    DbServer(); // a closed server; open() opens it
    // Opens a table by its Windows path (".DBF" is added to a name without extension), and its
    // memo file (same name, ".DBT") when it has memo fields; stands on the first record.
    explicit DbServer(std::string_view path, DbShare share = DbShare::shared,
                      DbAccess access = DbAccess::readWrite);
    virtual ~DbServer();
    DbServer(const DbServer&) = delete;
    DbServer& operator=(const DbServer&) = delete;

    void open(std::string_view path, DbShare share = DbShare::shared,
              DbAccess access = DbAccess::readWrite);
    // Writes what is pending, releases all locks, closes the files and leaves the work area.
    // Returns false when the server was not open.
    virtual bool close();
    bool used() const;

    // The table's path as opened, and its alias: the file name without extension in upper case,
    // with "_2", "_3", ... appended while another open server has that alias.
    const std::string& name() const;
    const std::string& alias() const;
    // The work area's number (1, 2, ...), 0 once closed.
    int workArea() const { return workArea_; }

    // Fields, numbered from 1.
    int fieldCount() const;
    const DbField& fieldInfo(int position) const; // DbError(field) outside 1..fieldCount()
    int fieldPos(std::string_view name) const;    // 0 for a missing field; any case
    virtual DbValue fieldGet(int position);
    DbValue fieldGet(std::string_view name);
    // Puts a value of the field's type (text for character and memo fields); a text longer than
    // a character field is cut, a number too wide for its field is stored as asterisks.
    virtual void fieldPut(int position, const DbValue& value);
    void fieldPut(std::string_view name, const DbValue& value);

    // Appends a blank record under the header lock and stands on it; in shared use it then
    // holds the new record's lock alone (other record locks are released). Throws
    // DbError(appendLock), which allows a default, when another station holds the header lock
    // or the new record's lock.
    void append();

    // Navigation.
    void goTop();
    void goBottom();
    void goTo(std::uint32_t record);
    void skip(std::int64_t records = 1);
    std::uint32_t recNo() const;
    bool bof() const;
    bool eof() const;
    bool deleted() const;
    // The record count as the table's header holds it now (shared: read afresh from the file).
    std::uint32_t lastRec();
    std::uint32_t recCount() { return lastRec(); }

    // Seek on the controlling order: the key field by name (DbError(field) if missing), or
    // none (empty name). seek finds the first record in key order whose key starts with the
    // given key (a text for character fields; a number or date for others, compared as
    // stored) and stands on it; when none is found it stands at the end of file.
    void setOrder(std::string_view keyField);
    bool seek(const DbValue& key);
    bool found() const;

    // Locks. rlock() releases this server's record locks and locks the current record;
    // rlock(n) adds record n. flock() releases the record locks and locks the table. Each
    // answers false while another open of the table holds the lock.
    bool rlock();
    bool rlock(std::uint32_t record);
    bool flock();
    void unlock(); // every lock of this server
    void unlock(std::uint32_t record);
    std::vector<std::uint32_t> rlockList() const; // in the order taken

    // Writes the pending change of the current record and the header's date.
    void commit();

  private:
    struct Table;
    Table& table() const;
    void load(std::uint32_t record);
    void flushRecord();
    std::uint32_t readCount();
    std::uint32_t nextLive(std::uint32_t from, std::uint32_t last);
    std::uint32_t previousLive(std::uint32_t from);
    void standAtEnd();

    std::unique_ptr<Table> table_;
    int workArea_ = 0;
};

// Work areas: the open servers of the program, one of them current, and the program-wide named
// values. Opening a server selects its work area; closing the current one leaves none current.
namespace workareas {
DbServer* select(std::string_view alias); // nullptr (and nothing selected) when no such alias
DbServer* select(int workArea);
DbServer* current();
DbServer* find(std::string_view alias);
// Named values are kept under the name in upper case.
void setNamedValue(std::string_view name, DbValue value);
std::optional<DbValue> namedValue(std::string_view name);
void clearNamedValues();
// What a name evaluates to: the field of that name in the current work area, as stored (a
// subclass's fieldGet is not called), else the named value; DbError(field) when it is neither.
DbValue evaluate(std::string_view name);
} // namespace workareas

} // namespace varo::platform
