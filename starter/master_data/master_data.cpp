#include "starter/master_data/master_data.hpp"

#include "shared/bit_fields.hpp"
#include "shared/runtime_error.hpp"

#include <array>

namespace varo::starter {

namespace {

platform::DbServer& server(platform::DbServer* table, const char* name) {
    if (table == nullptr) {
        throw shared::RuntimeError(
            shared::makeError(shared::gencode::noTable, std::string(name) + " ist nicht offen"));
    }
    return *table;
}

std::string text(const platform::DbValue& value, std::string_view field) {
    if (const auto* stored = std::get_if<std::string>(&value)) {
        return *stored;
    }
    throw shared::RuntimeError(shared::makeError(
        shared::gencode::argument, "Feld " + std::string(field) + " ist kein Textfeld"));
}

std::string numberedName(platform::DbServer* table, const char* tableName, const char* prefix,
                         int number) {
    if (number > 30 || number < 0) {
        return {};
    }
    const std::string field = prefix + std::to_string(number);
    return text(server(table, tableName).fieldGet(field), field);
}

} // namespace

MasterData& masterData() {
    static MasterData values;
    return values;
}

std::string setBit(int bitNumber, std::string_view field) {
    // The same split as askBit's: 8.01, so that bit 8 stays in the first character.
    const auto k = static_cast<long>(bitNumber / 8.01);
    const long b = bitNumber - 8 * k;
    const std::size_t before = k > 0 ? static_cast<std::size_t>(k) : 0;
    const int code = before < field.size() ? static_cast<unsigned char>(field[before]) : 0;
    const int toggled = shared::numXor(code, setbit(0, static_cast<int>(b)));
    const long afterCount = 31 - k;
    std::string result(field.substr(0, before));
    result += static_cast<char>(toggled);
    if (afterCount > 0) {
        const auto after = std::min(field.size(), static_cast<std::size_t>(afterCount));
        result += field.substr(field.size() - after);
    }
    return result;
}

void setBit(int bitNumber) {
    platform::DbServer& stamm = server(masterData().stamm, "STAMM");
    stamm.fieldPut("SEL", setBit(bitNumber, text(stamm.fieldGet("SEL"), "SEL")));
}

int setbit(int flags, int bit) {
    if (bit < 1 || bit > 8) {
        return flags;
    }
    return flags | (1 << (bit - 1));
}

std::string getAbt(int number) {
    return numberedName(masterData().konst, "KONST", "ABT", number);
}
std::string getDs(int number) {
    return numberedName(masterData().konst, "KONST", "DS", number);
}
std::string getDg(int number) {
    return numberedName(masterData().konst, "KONST", "DG", number);
}
std::string getFu(int number) {
    return numberedName(masterData().konst1, "KONST1", "FU", number);
}
std::string getEhr(int number) {
    return numberedName(masterData().konst1, "KONST1", "EHR", number);
}

bool sec(int function) {
    platform::DbServer& secure = server(masterData().secure, "SECURE");
    if (text(secure.fieldGet("BENU1"), "BENU1").starts_with('#')) {
        return false;
    }
    const std::string field = "BENU" + std::to_string(masterData().nUserNo);
    const std::string rights = text(secure.fieldGet(field), field);
    if (rights.starts_with('#')) {
        return false;
    }
    const bool allowed = function >= 1 && static_cast<std::size_t>(function) <= rights.size() &&
                         rights[static_cast<std::size_t>(function) - 1] == '*';
    return !allowed;
}

std::string getLehr(const platform::DbValue& key) {
    platform::DbServer& lehrgang = server(masterData().lehrgang, "LEHRGANG");
    lehrgang.seek(key);
    return text(lehrgang.fieldGet("BEZ"), "BEZ");
}

std::vector<std::pair<std::string, int>> abt() {
    std::vector<std::pair<std::string, int>> departments;
    for (int n = 0; n < 30; ++n) {
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        const std::string field = "ABT" + std::to_string(n);
        departments.emplace_back(
            number + " " + text(server(masterData().konst, "KONST").fieldGet(field), field), n);
    }
    return departments;
}

std::vector<std::pair<std::string, int>> geld() {
    return {{" DM", 0}, {"EUR", 1}, {"   ", 2}, {"   ", 3}};
}

} // namespace varo::starter
