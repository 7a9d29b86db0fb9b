#pragma once
// Content IDs (SHA-256 of the inner stream) of the streams of a batch. The units' streams
// share everything before their allowed-ID section, so the hash state after that shared
// part is kept and each unit hashes only its own IDs: the same digest as hashing the whole
// stream, without reading 64 MiB again per unit.

#include "base/bytes.h"

#include <memory>
#include <string>

namespace kvr::cli {

class UnitContentIds {
public:
    explicit UnitContentIds(ByteView shared);
    ~UnitContentIds();
    UnitContentIds(const UnitContentIds&) = delete;
    UnitContentIds& operator=(const UnitContentIds&) = delete;

    // Lower-case hex SHA-256 of the shared part followed by idSection. Thread-safe.
    std::string Of(ByteView idSection) const;

private:
    struct State;
    std::unique_ptr<State> shared_;
};

} // namespace kvr::cli
