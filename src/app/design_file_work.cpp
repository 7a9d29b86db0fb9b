/*
 * Runs the core's make and open for the window. A std::bad_alloc thrown while building or reading
 * a download file becomes an OutOfMemory error result; any other exception still propagates to the
 * caller.
 */
#include "app/design_file_work.h"

#include "dlfile/download_file.h"

#include <new>

namespace kvr {

namespace {

Error OutOfMemory() {
    return MakeError(ErrorCode::OutOfMemory, "There is not enough memory for this file.");
}

} // namespace

Result<MadeFile> CoreDesignFileWork::Make(const clsProject& project, const DataFolders& dataFolders,
                                          const std::filesystem::path& target,
                                          const ProgressFn& progress) {
    try {
        return MakeDownloadFile(project, dataFolders, target, progress);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

Result<void> CoreDesignFileWork::Open(const std::filesystem::path& path, clsProject& project,
                                      const ProgressFn& progress) {
    try {
        return OpenDownloadFile(path, project, progress);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

} // namespace kvr
