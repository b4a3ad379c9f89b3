#pragma once
// Command lines and how Windows splits them (CommandLineToArgvW), for the splitting tests on
// both platforms and the comparison with Windows itself.
#include <string>
#include <vector>

namespace varo::test {

struct CommandLineCase {
    const char* line;
    std::vector<std::string> arguments;
};

inline const std::vector<CommandLineCase> commandLineCases = {
    // The examples of Microsoft's documentation, behind a program name.
    {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
    {R"(prog "ab\"c" "\\" d)", {"prog", R"(ab"c)", R"(\)", "d"}},
    {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
    {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
    {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
    // A doubled quote inside quotes is a literal quote that closes them (the C runtime of
    // 2008 and later keeps them open and gives "ab\" c d" here).
    {R"(prog a"b"" c d)", {"prog", R"(ab")", "c", "d"}},
    // Runs of quotes: each third is literal.
    {R"(prog """")", {"prog", R"(")"}},
    {R"(prog """a b""")", {"prog", R"("a)", R"(b")"}},
    {R"(prog "" x "")", {"prog", "", "x", ""}},
    // The program name: up to the first blank, or quoted; backslashes mean nothing in it.
    {"WVAROSERIAL AUTOSTART", {"WVAROSERIAL", "AUTOSTART"}},
    {R"("C:\Program Files\Varo\WVARO.EXE" /x)", {R"(C:\Program Files\Varo\WVARO.EXE)", "/x"}},
    {R"(C:\VARO\"x y" z)", {R"(C:\VARO\"x)", "y z"}},
    {R"("a b"c d)", {"a b", "c", "d"}},
    {R"("open name)", {"open name"}},
    // Blanks and backslashes.
    {"prog\t a \t b  ", {"prog", "a", "b"}},
    {"   prog x", {"", "prog", "x"}},
    {R"(prog C:\DIR\ a\\)", {"prog", R"(C:\DIR\)", R"(a\\)"}},
    {R"(prog "C:\DIR\\" "open to the end)", {"prog", R"(C:\DIR\)", "open to the end"}},
    {"prog", {"prog"}},
    {"prog ", {"prog"}},
};

} // namespace varo::test
