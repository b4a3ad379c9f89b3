// varo-dde-standin [--service NAME] [--root DIR] [--record FILE] [--nack] [--delay MS]
//                  [--hang-up]
#include "tools/dde-standin/standin.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* usage =
    "usage: varo-dde-standin [--service NAME] [--root DIR] [--record FILE] [--nack]\n"
    "                        [--delay MS] [--hang-up]\n"
    "Serves the DDE service NAME (default Varo) and prints every poke it receives as\n"
    "\"<topic> <item> <value>\".\n"
    "  --root DIR     Linux: the Windows root (default $VARO_WINROOT or its default)\n"
    "  --record FILE  also append each poke to FILE, which is emptied once the service listens\n"
    "  --nack         refuse every poke\n"
    "  --delay MS     wait MS milliseconds before each answer\n"
    "  --hang-up      end the conversation after each answer\n";

bool parse(int argc, char** argv, varo::tools::StandInOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--service" && hasValue) {
            options.service = argv[++i];
        } else if (option == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (option == "--record" && hasValue) {
            options.recordFile = argv[++i];
        } else if (option == "--nack") {
            options.refuse = true;
        } else if (option == "--hang-up") {
            options.hangUp = true;
        } else if (option == "--delay" && hasValue) {
            char* end = nullptr;
            const long milliseconds = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || milliseconds < 0) {
                return false;
            }
            options.delay = std::chrono::milliseconds(milliseconds);
        } else {
            return false;
        }
    }
    return !options.service.empty();
}

} // namespace

int main(int argc, char** argv) {
    varo::tools::StandInOptions options;
    if (!parse(argc, argv, options)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const varo::tools::PokeLog log(options.recordFile);
    return varo::tools::serve(options, log);
}
