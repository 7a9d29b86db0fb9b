#pragma once
// The core work behind Make File and Open. The window runs it away from its own thread;
// a test hands the window a version that waits or reports as it likes.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/download_file.h"
#include "dlfile/progress.h"
#include "project/project.h"

#include <filesystem>

namespace kvr {

class DesignFileWork {
public:
    virtual ~DesignFileWork() = default;
    // As MakeDownloadFile: nothing written unless the result is a value.
    virtual Result<MadeFile> Make(const clsProject& project, const DataFolders& dataFolders,
                                  const std::filesystem::path& target,
                                  const ProgressFn& progress) = 0;
    // As OpenDownloadFile, into project.
    virtual Result<void> Open(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress) = 0;
};

// The core's make and open. Running out of memory on a huge file is a failure the user
// is told of, not the end of the program.
class CoreDesignFileWork : public DesignFileWork {
public:
    Result<MadeFile> Make(const clsProject& project, const DataFolders& dataFolders,
                          const std::filesystem::path& target, const ProgressFn& progress) override;
    Result<void> Open(const std::filesystem::path& path, clsProject& project,
                      const ProgressFn& progress) override;
};

} // namespace kvr
