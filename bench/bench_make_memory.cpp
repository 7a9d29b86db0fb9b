// Peak memory of one make. Run in two steps so that making the inputs does not count:
//   bench_make_memory --inputs DIR   writes the benchmark design's inputs under DIR
//   bench_make_memory --make DIR     makes DIR/out.zdc once and prints the figures

#include "bench_data.h"

#include "dlfile/file_maker.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The design of --inputs, named again without making the files.
kvr::clsProject DesignIn(const fs::path& root) {
    kvr::clsProject p;
    p.SetPlcType(4);
    p.WithUpload = true;
    p.WithDataTables = true;
    p.BurnApp = true;
    p.AfterDownloadPlcOp = 3;
    p.AppFileName = (root / "inputs" / "PROGRAM1.QDF").string();
    p.OsFileName = (root / "inputs" / "Q87_OS_v1_20315.ZOS").string();
    p.BootFileName = (root / "inputs" / "QCB102003_BT.ZOS").string();
    p.FpgaFileName = (root / "inputs" / "QCF200104_FP.ZOS").string();
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --inputs DIR | --make DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[2];
    if (std::strcmp(argv[1], "--inputs") == 0) {
        kvr::bench::MakeBenchDesign(root);
        return 0;
    }
    if (std::strcmp(argv[1], "--make") != 0)
        return 2;

    const kvr::clsProject project = DesignIn(root);
    auto made = kvr::MakeDownloadFile(project, root / "program", root / "out.zdc");
    if (!made) {
        std::fprintf(stderr, "make failed: %s\n", made.error().message.c_str());
        return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const double streamMiB = static_cast<double>(made->streamLength) / (1 << 20);
    const double fileMiB = static_cast<double>(fs::file_size(root / "out.zdc")) / (1 << 20);
    std::printf("inner stream: %.1f MiB\n.ZDC file: %.1f MiB\npeak memory (max RSS): %.1f MiB\n"
                "peak / inner stream: %.2f\n",
                streamMiB, fileMiB, peakMiB, peakMiB / streamMiB);
    return 0;
}
