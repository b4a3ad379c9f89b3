#include "platform/db_server.hpp"

#include "platform/clock.hpp"
#include "platform/common/dbf_layout.hpp"
#include "platform/common/dbt_memo.hpp"
#include "platform/common/work_area_registry.hpp"
#include "platform/text.hpp"

#include <algorithm>

namespace varo::platform {

DbError::DbError(Kind kind, std::string fileName, const std::string& description, unsigned osCode)
    : std::runtime_error(description), kind_(kind), fileName_(std::move(fileName)),
      osCode_(osCode) {}

bool DbError::canDefault() const {
    return kind_ == Kind::appendLock ||
           (kind_ == Kind::open && osCode_ == winerror::sharingViolation);
}

namespace {

std::size_t nameStart(std::string_view path) {
    const auto separator = path.find_last_of("\\/:");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

std::string tablePath(std::string_view path) {
    std::string result(path);
    if (result.find('.', nameStart(result)) == std::string::npos) {
        result += ".DBF";
    }
    return result;
}

std::string memoPath(const std::string& table) {
    return table.substr(0, table.rfind('.')) + ".DBT";
}

std::string aliasOf(const std::string& table) {
    const std::string name = table.substr(nameStart(table));
    return upper(name.substr(0, name.find('.')));
}

} // namespace

struct DbServer::Table {
    File file;
    std::optional<dbf::MemoFile> memo;
    std::string path;
    std::string alias;
    DbShare share = DbShare::shared;
    DbAccess access = DbAccess::readWrite;
    dbf::Layout layout;
    std::uint32_t recNo = 0;
    bool bof = false;
    bool eof = false;
    bool found = false;
    std::string record;
    bool dirty = false;   // the current record holds changes not yet written
    bool changed = false; // the table was written since it was opened
    std::vector<std::uint32_t> locks;
    bool fileLocked = false;
    int orderField = 0;

    [[noreturn]] void fail(DbError::Kind kind, const std::string& what) const {
        throw DbError(kind, path, what, lastFileError());
    }
    void seekTo(std::uint64_t offset, DbError::Kind kind) {
        if (file.seek(static_cast<std::int64_t>(offset)) < 0) {
            fail(kind, kind == DbError::Kind::read ? "Lesefehler" : "Schreibfehler");
        }
    }
    std::string readAt(std::uint64_t offset, std::size_t count) {
        seekTo(offset, DbError::Kind::read);
        std::string bytes = file.read(count);
        if (bytes.size() != count) {
            fail(DbError::Kind::read, "Lesefehler: Tabelle ist k\xFCrzer als erwartet");
        }
        return bytes;
    }
    void writeAt(std::uint64_t offset, std::string_view bytes) {
        seekTo(offset, DbError::Kind::write);
        if (file.write(bytes) != bytes.size()) {
            fail(DbError::Kind::write, "Schreibfehler");
        }
    }
    std::uint64_t recordOffset(std::uint32_t number) const {
        return layout.headerLength + std::uint64_t{number - 1} * layout.recordLength;
    }
    bool lockRecord(std::uint32_t number) {
        if (!file.tryLockRange(dbf::recordLockBase + number, 1)) {
            return false;
        }
        locks.push_back(number);
        return true;
    }
    void unlockRecords() {
        for (const std::uint32_t number : locks) {
            file.unlockRange(dbf::recordLockBase + number, 1);
        }
        locks.clear();
    }
};

DbServer::DbServer() = default;

DbServer::DbServer(std::string_view path, DbShare share, DbAccess access) {
    open(path, share, access);
}

DbServer::~DbServer() {
    try {
        close();
    } catch (const DbError&) {
        // A destructor cannot report; a caller that needs to know closes explicitly.
    }
}

DbServer::Table& DbServer::table() const {
    if (!table_) {
        throw DbError(DbError::Kind::notOpen, "", "Tabelle ist nicht ge\xF6\x66\x66net");
    }
    return *table_;
}

void DbServer::open(std::string_view path, DbShare share, DbAccess access) {
    close();
    auto table = std::make_unique<Table>();
    table->path = tablePath(path);
    table->share = share;
    table->access = access;
    const Access fileAccess = access == DbAccess::readOnly ? Access::read : Access::readWrite;
    const Share fileShare = share == DbShare::exclusive ? Share::denyAll : Share::denyNone;
    table->file = File::open(table->path, fileAccess, fileShare);
    if (!table->file.isOpen()) {
        table->fail(DbError::Kind::open, "Tabelle kann nicht ge\xF6\x66\x66net werden");
    }
    // The header before the file's size: another station writes a new record before the header
    // that counts it, so the size read afterwards always holds what the header claims.
    table->seekTo(0, DbError::Kind::read);
    const std::string prefix = table->file.read(dbf::prefixSize);
    const std::size_t headerLength = dbf::headerLength(prefix, table->path);
    table->seekTo(0, DbError::Kind::read);
    const std::string header = table->file.read(headerLength);
    const std::int64_t size = table->file.seekEnd();
    if (size < 0) {
        table->fail(DbError::Kind::read, "Lesefehler");
    }
    table->layout = dbf::parseHeader(header, static_cast<std::uint64_t>(size), table->path);
    if (table->layout.hasMemo) {
        const std::string memoName = memoPath(table->path);
        File memo = File::open(memoName, fileAccess, fileShare);
        if (!memo.isOpen()) {
            throw DbError(DbError::Kind::open, memoName,
                          "Memodatei kann nicht ge\xF6\x66\x66net werden", lastFileError());
        }
        table->memo.emplace(std::move(memo), memoName);
    }
    const auto entry = workareas::detail::enter(*this, aliasOf(table->path));
    table->alias = entry.alias;
    workArea_ = entry.number;
    table_ = std::move(table);
    try {
        goTop();
    } catch (...) {
        table_->file.close();
        workareas::detail::leave(*this);
        workArea_ = 0;
        table_.reset();
        throw;
    }
}

bool DbServer::close() {
    if (!table_) {
        return false;
    }
    Table& t = *table_;
    std::exception_ptr failure;
    try {
        commit();
    } catch (const DbError&) {
        failure = std::current_exception();
    }
    t.unlockRecords();
    if (t.fileLocked) {
        t.file.unlockRange(dbf::fileLockOffset, dbf::fileLockLength);
    }
    workareas::detail::leave(*this);
    workArea_ = 0;
    table_.reset();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

bool DbServer::used() const {
    return table_ != nullptr;
}

const std::string& DbServer::name() const {
    return table().path;
}

const std::string& DbServer::alias() const {
    return table().alias;
}

// --- Fields ------------------------------------------------------------------------------------

int DbServer::fieldCount() const {
    return static_cast<int>(table().layout.fields.size());
}

const DbField& DbServer::fieldInfo(int position) const {
    const Table& t = table();
    if (position < 1 || position > fieldCount()) {
        throw DbError(DbError::Kind::field, t.path,
                      "Feldnummer au\xDF"
                      "erhalb der Tabelle: " +
                          std::to_string(position));
    }
    return t.layout.fields[static_cast<std::size_t>(position - 1)];
}

int DbServer::fieldPos(std::string_view name) const {
    const auto& fields = table().layout.fields;
    const std::string wanted = trim(name);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (equalsIgnoreCase(fields[i].name, wanted)) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

namespace {
int requiredField(const DbServer& server, std::string_view name) {
    const int position = server.fieldPos(name);
    if (position == 0) {
        throw DbError(DbError::Kind::field, server.name(),
                      "Feld nicht gefunden: " + std::string(name));
    }
    return position;
}
} // namespace

DbValue DbServer::fieldGet(int position) {
    const DbField& field = fieldInfo(position);
    Table& t = table();
    const std::string_view stored =
        std::string_view(t.record).substr(t.layout.offsets[static_cast<std::size_t>(position - 1)],
                                          static_cast<std::size_t>(field.length));
    if (field.type == 'M') {
        return t.memo->read(dbf::memoBlock(stored, t.path));
    }
    return dbf::decode(field, stored);
}

DbValue DbServer::fieldGet(std::string_view name) {
    return fieldGet(requiredField(*this, name));
}

void DbServer::fieldPut(int position, const DbValue& value) {
    const DbField& field = fieldInfo(position);
    Table& t = table();
    if (t.access == DbAccess::readOnly) {
        throw DbError(DbError::Kind::write, t.path, "Tabelle ist nur zum Lesen ge\xF6\x66\x66net",
                      winerror::accessDenied);
    }
    if (t.eof) {
        throw DbError(DbError::Kind::write, t.path, "Kein Satz: die Tabelle steht am Ende");
    }
    const std::size_t offset = t.layout.offsets[static_cast<std::size_t>(position - 1)];
    const auto width = static_cast<std::size_t>(field.length);
    std::string stored;
    if (field.type == 'M') {
        if (!std::holds_alternative<std::string>(value)) {
            dbf::encode(field, value, t.path); // throws the type error
        }
        const std::uint32_t previous =
            dbf::memoBlock(std::string_view(t.record).substr(offset, width), t.path);
        stored = dbf::memoField(t.memo->write(previous, std::get<std::string>(value)));
    } else {
        stored = dbf::encode(field, value, t.path);
    }
    t.record.replace(offset, width, stored);
    t.dirty = true;
}

void DbServer::fieldPut(std::string_view name, const DbValue& value) {
    fieldPut(requiredField(*this, name), value);
}

// --- Records -----------------------------------------------------------------------------------

void DbServer::flushRecord() {
    Table& t = table();
    if (!t.dirty) {
        return;
    }
    t.writeAt(t.recordOffset(t.recNo), t.record);
    t.dirty = false;
    t.changed = true;
}

std::uint32_t DbServer::readCount() {
    Table& t = table();
    if (t.share == DbShare::shared) {
        t.layout.count = dbf::readUint32(t.readAt(dbf::countOffset, 4));
    }
    return t.layout.count;
}

void DbServer::load(std::uint32_t record) {
    Table& t = table();
    t.record = t.readAt(t.recordOffset(record), t.layout.recordLength);
    t.recNo = record;
}

void DbServer::standAtEnd() {
    Table& t = table();
    t.recNo = t.layout.count + 1;
    t.record.assign(t.layout.recordLength, ' ');
    t.eof = true;
}

// The first record from `from` on that is not deleted, loaded; 0 when there is none up to the
// end of the table (read afresh in shared use, as other stations append).
std::uint32_t DbServer::nextLive(std::uint32_t from, std::uint32_t last) {
    Table& t = table();
    for (std::uint32_t record = from;; ++record) {
        if (record > last) {
            last = readCount();
            if (record > last) {
                return 0;
            }
        }
        load(record);
        if (t.record[0] != dbf::deletedFlag) {
            return record;
        }
    }
}

std::uint32_t DbServer::previousLive(std::uint32_t from) {
    Table& t = table();
    for (std::uint32_t record = std::min(from, t.layout.count); record >= 1; --record) {
        load(record);
        if (t.record[0] != dbf::deletedFlag) {
            return record;
        }
    }
    return 0;
}

void DbServer::goTop() {
    Table& t = table();
    flushRecord();
    t.bof = t.eof = false;
    if (nextLive(1, t.layout.count) == 0) {
        standAtEnd();
        t.bof = true;
    }
}

void DbServer::goBottom() {
    Table& t = table();
    flushRecord();
    t.bof = t.eof = false;
    if (previousLive(readCount()) == 0) {
        standAtEnd();
        t.bof = true;
    }
}

void DbServer::goTo(std::uint32_t record) {
    Table& t = table();
    flushRecord();
    t.bof = t.eof = false;
    if (record >= 1 && (record <= t.layout.count || record <= readCount())) {
        load(record);
    } else {
        standAtEnd();
    }
}

void DbServer::skip(std::int64_t records) {
    Table& t = table();
    flushRecord();
    if (records == 0) {
        if (!t.eof) {
            load(t.recNo);
        }
        return;
    }
    if (records > 0) {
        t.bof = false;
        for (; records > 0 && !t.eof; --records) {
            if (nextLive(t.recNo + 1, t.layout.count) == 0) {
                standAtEnd();
            }
        }
        return;
    }
    if (t.eof) {
        t.recNo = readCount() + 1;
    }
    t.eof = false;
    for (; records < 0; ++records) {
        if (previousLive(t.recNo - 1) == 0) {
            goTop();
            t.bof = true;
            return;
        }
    }
    t.bof = false;
}

std::uint32_t DbServer::recNo() const {
    return table().recNo;
}

bool DbServer::bof() const {
    return table().bof;
}

bool DbServer::eof() const {
    return table().eof;
}

bool DbServer::deleted() const {
    const Table& t = table();
    return !t.eof && t.record[0] == dbf::deletedFlag;
}

std::uint32_t DbServer::lastRec() {
    return readCount();
}

void DbServer::append() {
    Table& t = table();
    if (t.access == DbAccess::readOnly) {
        throw DbError(DbError::Kind::write, t.path, "Tabelle ist nur zum Lesen ge\xF6\x66\x66net",
                      winerror::accessDenied);
    }
    flushRecord();
    const auto refused = [&] {
        throw DbError(DbError::Kind::appendLock, t.path,
                      "Satz kann nicht angeh\xE4ngt werden: Tabelle ist gesperrt",
                      winerror::lockViolation);
    };
    if (!t.file.tryLockRange(dbf::headerLockOffset, 1)) {
        refused();
    }
    try {
        // Under the header lock the count in the file is the one all stations agree on.
        const std::uint32_t count = dbf::readUint32(t.readAt(dbf::countOffset, 4));
        const std::uint32_t record = count + 1;
        if (!t.fileLocked) {
            t.unlockRecords();
            if (!t.lockRecord(record)) {
                refused();
            }
        }
        std::string blank(t.layout.recordLength, ' ');
        t.layout.count = count;
        // The record (with the end-of-file mark behind it) first, then the header that counts it.
        t.writeAt(t.recordOffset(record), blank + dbf::endOfFile);
        t.writeAt(dbf::dateOffset, dbf::dateBytes(today()) + dbf::uint32Bytes(record));
        t.layout.count = record;
        t.recNo = record;
        t.record = std::move(blank);
        t.bof = t.eof = false;
        t.changed = true;
    } catch (...) {
        t.file.unlockRange(dbf::headerLockOffset, 1);
        throw;
    }
    t.file.unlockRange(dbf::headerLockOffset, 1);
}

void DbServer::commit() {
    Table& t = table();
    flushRecord();
    if (t.changed) {
        t.writeAt(dbf::dateOffset, dbf::dateBytes(today()));
        t.changed = false;
    }
}

// --- Seek --------------------------------------------------------------------------------------

void DbServer::setOrder(std::string_view keyField) {
    Table& t = table();
    t.orderField = trim(keyField).empty() ? 0 : requiredField(*this, keyField);
}

bool DbServer::seek(const DbValue& key) {
    Table& t = table();
    if (t.orderField == 0) {
        throw DbError(DbError::Kind::field, t.path, "Keine Ordnung gesetzt");
    }
    flushRecord();
    const DbField& field = fieldInfo(t.orderField);
    const std::size_t offset = t.layout.offsets[static_cast<std::size_t>(t.orderField - 1)];
    const auto width = static_cast<std::size_t>(field.length);
    std::string wanted;
    if (field.type == 'C' && std::holds_alternative<std::string>(key)) {
        wanted = std::get<std::string>(key);
        // Blanks past the field's width cannot differ from what the field holds.
        if (wanted.size() > width && wanted.find_first_not_of(' ', width) == std::string::npos) {
            wanted.resize(width);
        }
    } else {
        wanted = dbf::encode(field, key, t.path);
    }
    std::uint32_t best = 0;
    std::string bestKey;
    const std::uint32_t last = readCount();
    for (std::uint32_t record = 1; record <= last && wanted.size() <= width; ++record) {
        load(record);
        const std::string_view stored = std::string_view(t.record).substr(offset, width);
        if (t.record[0] != dbf::deletedFlag && stored.substr(0, wanted.size()) == wanted &&
            (best == 0 || stored < bestKey)) {
            best = record;
            bestKey = std::string(stored);
        }
    }
    t.bof = t.eof = false;
    t.found = best != 0;
    if (t.found) {
        load(best);
    } else {
        standAtEnd();
    }
    return t.found;
}

bool DbServer::found() const {
    return table().found;
}

// --- Locks -------------------------------------------------------------------------------------

bool DbServer::rlock() {
    Table& t = table();
    if (t.fileLocked) {
        return true;
    }
    t.unlockRecords();
    return t.lockRecord(t.recNo);
}

bool DbServer::rlock(std::uint32_t record) {
    Table& t = table();
    if (t.fileLocked || std::find(t.locks.begin(), t.locks.end(), record) != t.locks.end()) {
        return true;
    }
    return t.lockRecord(record);
}

bool DbServer::flock() {
    Table& t = table();
    if (t.fileLocked) {
        return true;
    }
    t.unlockRecords();
    t.fileLocked = t.file.tryLockRange(dbf::fileLockOffset, dbf::fileLockLength);
    return t.fileLocked;
}

void DbServer::unlock() {
    Table& t = table();
    flushRecord();
    t.unlockRecords();
    if (t.fileLocked) {
        t.file.unlockRange(dbf::fileLockOffset, dbf::fileLockLength);
        t.fileLocked = false;
    }
}

void DbServer::unlock(std::uint32_t record) {
    Table& t = table();
    const auto held = std::find(t.locks.begin(), t.locks.end(), record);
    if (held == t.locks.end()) {
        return;
    }
    if (record == t.recNo) {
        flushRecord();
    }
    t.file.unlockRange(dbf::recordLockBase + record, 1);
    t.locks.erase(held);
}

std::vector<std::uint32_t> DbServer::rlockList() const {
    return table().locks;
}

} // namespace varo::platform
