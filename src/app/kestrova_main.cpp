// The Kestrova application: command-line entry.
#include <cstdio>
#include <cstring>

#include "version.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Kestrova %s\n", KESTROVA_VERSION);
            return 0;
        }
    }
    std::fprintf(stderr, "usage: kestrova [--version]\n");
    return 2;
}
