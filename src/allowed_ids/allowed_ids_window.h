#pragma once
// The editor of the PLC unique IDs a download file may be loaded into.

#include "base/bytes.h"

#include <QDialog>

#include <array>
#include <cstdint>

namespace kvr {

class MessageService;

std::array<std::uint8_t, 4> IdToBytes(std::uint32_t id); // least significant byte first
std::uint32_t BytesToId(ByteView bytes);                 // 0 unless exactly 4 bytes

class frmAllowedPlcIds : public QDialog {
    Q_OBJECT
public:
    // allowedPlcIds is the main window's list; OK replaces it, Cancel and Escape do not.
    frmAllowedPlcIds(Bytes& allowedPlcIds, MessageService& messages, QWidget* parent);

    // Loads the grid from the list unless the window was only hidden (Escape), then runs
    // modally until OK, Cancel or Escape.
    void ShowModal();
};

} // namespace kvr
