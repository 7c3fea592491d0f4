// Build-time generator of the program folder's template databases:
//   velmora_make_templates <seed folder> <program folder>
#include "store/templates.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s <carpeta de semillas> <carpeta del programa>\n", argv[0]);
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[2]);
        store::buildProgramTemplates(argv[1], argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
