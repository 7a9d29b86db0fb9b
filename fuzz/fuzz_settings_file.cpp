// The communication settings file the settings dialog writes (a profile file).
#include "comm/comm_settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = kvr::fuzz::ScratchFile("KorComGui2.ini", data, size);
    // Refused or read, either is right for hostile bytes; neither may crash.
    (void)kvr::ReadCommSettingsFile(path);
    (void)kvr::GetPrivateProfileString("KorComGui2", "Baudrate", "9600", path);
    return 0;
}
