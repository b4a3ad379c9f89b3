#pragma once
// Texts. The programs hold every text as Windows-1252 bytes ("ANSI"), as the logs and INI files
// store them; the dBASE tables store OEM code page 850. These are the conversions between them
// and to UTF-8 for the Linux console and file names.
#include <optional>
#include <string>
#include <string_view>

namespace varo::platform {

std::string oem2Ansi(std::string_view oem);  // code page 850 -> 1252
std::string ansi2Oem(std::string_view ansi); // code page 1252 -> 850
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8); // characters outside 1252 become '?'

// Upper and lower case of Windows-1252 text (letters with accents included).
std::string upper(std::string_view ansi);
std::string lower(std::string_view ansi);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

std::string trimRight(std::string_view text); // trailing blanks
std::string trimLeft(std::string_view text);  // leading blanks
std::string trim(std::string_view text);

// Writes one line to the program's console (standard output); UTF-8 on Linux. False when the
// line could not be written: no standard output, or one whose reader has gone (a pipe to a
// launcher's log reader that has ended), or a full disk.
bool consoleLine(std::string_view ansi);
// True when the program's standard input is a terminal, where someone can answer.
bool consoleIsTerminal();
// Writes a question without a line end to the console and reads one line of the answer from
// standard input (ANSI; UTF-8 on Linux, converted); nothing at the end of the input, and
// nothing when the question could not be written (nobody would see what to answer).
std::optional<std::string> consoleAsk(std::string_view question);

} // namespace varo::platform
