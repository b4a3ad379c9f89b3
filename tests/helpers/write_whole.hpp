// How the helper programs hand a result to the test that started them: the file appears under
// its name only once it holds the whole text, so a test never reads half of it.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace varo::test {

inline bool writeWhole(const std::string& file, const std::string& text) {
    const std::string partial = file + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            return false;
        }
    }
    return std::rename(partial.c_str(), file.c_str()) == 0;
}

} // namespace varo::test
