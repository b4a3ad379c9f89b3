#pragma once
// The suite's master-data routines that the starter carries for the main program: temporary
// table names, the selection bit field of the master records, the department, service,
// function and honour names of the constants tables, the user-right test, course names and
// the choice lists of departments and currencies. The main program opens the tables and sets
// the values below before it calls them; none of the routines checks them, apart from the
// in-use tests of tempFile.
#include "platform/db_server.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varo::starter {

struct MasterData {
    platform::DbServer* konst = nullptr;         // KONST: ABT0..ABT30, DS0..DS30, DG0..DG30
    platform::DbServer* konst1 = nullptr;        // KONST1: FU0..FU30, EHR0..EHR30
    platform::DbServer* secure = nullptr;        // SECURE: the rights texts BENU1, BENU2, ...
    platform::DbServer* lehrgang = nullptr;      // LEHRGANG: courses, ordered by their key; BEZ
    platform::DbServer* stamm = nullptr;         // STAMM: the master records with the field SEL
    platform::DbServer* oStationSetup = nullptr; // the station settings
    // The temporary tables TEMP, TEMP1, TEMP2, TEMP51 and T_GERAET; a missing one counts as
    // closed.
    platform::DbServer* temp = nullptr;
    platform::DbServer* temp1 = nullptr;
    platform::DbServer* temp2 = nullptr;
    platform::DbServer* temp51 = nullptr;
    platform::DbServer* tGeraet = nullptr;
    std::string tName;    // T_NAME: the temporary base name handed out last
    bool tempDel = false; // TEMPDEL: tempFile may start again at 01 and erase old files
    int nUserNo = 0;      // the current user, for sec
};
// The values of this process; the GUI thread alone reads and writes them.
MasterData& masterData();

// TEMP_FILE. Mode 0: the name handed out last. Otherwise the next free temporary base name
// TEMP_DISK + "TEMP" + station prefix + two digits, one whose .DBF and .NTX files do not exist;
// the caller adds the extension. After 25 names, with tempDel, without a second argument and
// while no temporary table is open, the numbering starts again and the old TEMP*.DB* and
// TEMP*.NTX files are erased. When no name is free after 500 probes: the message "Fatal : Keine
// freien TEMP-Dateien !" and a break to the caller's recovery block.
std::string tempFile(int mode);
std::string tempFile(int mode, bool secondArgument);

// SET_BIT: toggles bit n (1 to 256) of a 32-character selection field and returns the new
// field; without a field, toggles it in STAMM's field SEL of the current record.
std::string setBit(int bitNumber, std::string_view field);
void setBit(int bitNumber);
// SETBIT: the flags with bit 1 to 8 set; any other bit number leaves them unchanged.
int setbit(int flags, int bit);

// The department (ABT), the two service (DS, DG), function (FU) and honour (EHR) names of
// number 0 to 30, as stored (blank-padded); "" for any other number.
std::string getAbt(int number);
std::string getDs(int number);
std::string getDg(int number);
std::string getFu(int number);
std::string getEhr(int number);

// SEC: true when function n is locked for the current user: unless BENU1 or the user's rights
// text starts with "#", every function whose place in the rights text holds no "*".
bool sec(int function);

// GETLEHR: the name (BEZ) of the course with this key; blank when there is none.
std::string getLehr(const platform::DbValue& key);

// ABT_: the thirty departments 0 to 29 as {"nn " + name, n}; GELD: the four currencies.
std::vector<std::pair<std::string, int>> abt();
std::vector<std::pair<std::string, int>> geld();

} // namespace varo::starter
