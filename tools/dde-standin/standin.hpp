#pragma once
// varo-dde-standin: a stand-in for the main program's side of the scanner conversation. It
// serves a DDE service, prints every poke it receives and, when asked, records the pokes in a
// file (for tests). Not part of the programs: they offer no DDE service.
#include <chrono>
#include <string>
#include <string_view>

namespace varo::tools {

struct StandInOptions {
    std::string service = "Varo";
    std::string root;                   // Linux: the Windows root whose run/dde/ holds the socket
    std::string recordFile;             // empty: print only
    bool refuse = false;                // answer every poke with a refusal (NACK)
    bool hangUp = false;                // end the conversation after each answer
    std::chrono::milliseconds delay{0}; // wait this long before each answer
};

// What the server saw. Record lines: "<conversation> <topic> <item> <value>" per poke and
// "<conversation> end" when a conversation ends; conversations are numbered from 1 in the
// order they began. Control characters and backslashes of the value are written as \xHH.
class PokeLog {
  public:
    explicit PokeLog(std::string recordFile);
    // Empties the record file: the sign that the service can be reached.
    void ready() const;
    void poke(int conversation, std::string_view topic, std::string_view item,
              std::string_view value) const;
    void ended(int conversation) const;

  private:
    void record(const std::string& line) const;
    std::string recordFile_;
};

// Serves until stopped (Ctrl+C, SIGTERM, WM_QUIT); returns the exit code.
int serve(const StandInOptions& options, const PokeLog& log);

} // namespace varo::tools
