/*
 * Connects a drive letter to a network share and takes the connection down again, keeping the
 * outcome in the starter's values. netLogon sets lNetConnected, which netLogoff reads before it
 * cancels anything, and on a failure it stores the error's text in cErr. A fixed table turns error
 * codes into German texts.
 */
#include "starter/net_logon.hpp"

#include "platform/network_drive.hpp"
#include "platform/text.hpp"
#include "starter/messages.hpp"
#include "starter/starter_values.hpp"

#include <string>
#include <utility>

namespace varo::starter {

namespace network = platform::network;

std::string_view connectionErrorText(unsigned code) {
    static constexpr std::pair<unsigned, std::string_view> texts[] = {
        {5, "Zugriff nicht erlaubt"},
        {85, "Gew\xFCnschtes Laufwerk ist bereits verbunden"},
        {66, "Unerlaubte Zuordnung - Drucker ?"},
        {1200, "Fehlerhafte Laufwerksangabe"},
        {67, "Server oder Freigabename ung\xFCltig oder nicht vorhanden"},
        {1206, "Falsches Profile"},
        {1204, "Kein Provider"},
        {170, "Netzwerkfehler"},
        {1223, "Verbindungswunsch wurde abgebrochen"},
        {1205, "The system IS unable TO open the user profile TO process persistent "
               "connections."},
        {1202, "Gew\xFCnschtes Laufwerk bereits im Profile"},
        {1208, "Netzwerkfehler"},
        {86, "Ung\xFCltiges Passwort"},
        {1203, "Netzwerkproblem oder falscher Pfad"},
        {1222, "Netzwerk ist nicht gestartet"},
    };
    // A linear search of the fixed table; a code not in it gives the generic text.
    for (const auto& [known, text] : texts) {
        if (known == code) {
            return text;
        }
    }
    return "Unbekannter Fehler";
}

bool netLogon(std::string_view drive, std::string_view share) {
    // Both sides are compared upper-cased and without trailing blanks, so a share "daten " and a
    // connection "DATEN" match.
    const std::string wanted = platform::trimRight(platform::upper(share));
    std::string connected;
    unsigned result = network::queryConnection(drive, connected);
    // Zero means the letter is already connected. Only a connection to another share refuses; the
    // one found is kept and counts as this start's.
    if (result == 0) {
        if (platform::upper(platform::trimRight(connected)) != wanted) {
            nachricht("Der vorgegebene Laufwerksbuchstabe ist bereits mit " +
                      platform::trimRight(connected) + "verbunden !");
            return false;
        }
    } else {
        // For any other answer to the question, the connection is requested with the normalised
        // share.
        result = network::addConnection(drive, wanted);
        if (result == network::neterror::alreadyAssigned) {
            // Another program connected the letter between the question and the request
            // (several starts at once): when that is the share wanted, this start found it.
            connected.clear();
            if (network::queryConnection(drive, connected) == 0 &&
                platform::upper(platform::trimRight(connected)) == wanted) {
                result = 0;
            }
        }
    }
    StarterValues& values = starter();
    if (result == 0) {
        values.lNetConnected = true;
        return true;
    }
    // Only a failure reaches here; its text stays in cErr after the box.
    values.cErr = std::string(connectionErrorText(result));
    nachricht(values.cErr);
    return false;
}

bool netLogoff() {
    StarterValues& values = starter();
    if (!values.lNetConnected) {
        return true;
    }
    // The drive is the first two characters of the data directory: "G:\DATEN\" gives "G:".
    const unsigned result =
        network::cancelConnection(std::string_view(values.cDBFDir).substr(0, 2), false);
    if (result == network::neterror::deviceInUse || result == network::neterror::openFiles) {
        nachricht("Varo kann das Netzlaufwerk nicht trennen, da es noch in Benutzung ist !");
        return false;
    }
    // Every other result clears the flag, so a second call returns true without a request.
    values.lNetConnected = false;
    return true;
}

} // namespace varo::starter
