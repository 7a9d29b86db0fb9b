// One Open of a .ZDC file as the designer does it, in a process of its own, for the
// whole-process benchmark:   bench_open_file FILE
// Exits 0 when the file opened, 1 with the message when it did not.

#include "dlfile/download_file.h"
#include "project/project.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    kvr::clsProject project;
    if (auto opened = kvr::OpenDownloadFile(argv[1], project); !opened) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    return 0;
}
