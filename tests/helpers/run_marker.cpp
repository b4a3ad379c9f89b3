// Started by the process tests: writes its arguments after the first into the file that the
// first names (relative to its current directory), one a line. The file appears whole.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    const std::string target = argv[1];
    const std::string partial = target + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (int i = 2; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        if (!out) {
            return 1;
        }
    }
    return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
