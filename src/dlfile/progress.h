#pragma once
// How far a make or an open has come, for a caller that shows it; the caller may ask to stop.

#include "base/result.h"

#include <functional>

namespace kvr {

enum class ProgressStep {
    ReadingInputs, // a make reads and unpacks the named inputs and builds the stream
    Packing,       // a make compresses and seals the stream
    Writing,       // a make writes the file
    Reading,       // an open reads the file
    Unpacking,     // an open unpacks the container
    Decoding,      // an open decodes the stream into the design
    Signing,       // the designer unlocks the signing key and signs a made file
};

// fraction runs from 0 to 1 within a step. Returning false asks the operation to stop at the
// next point where it can: it then fails with ErrorCode::Cancelled and has written nothing.
// An empty function reports nowhere and never stops.
using ProgressFn = std::function<bool(ProgressStep step, double fraction)>;

// The step as a person reads it: "Reading inputs", "Packing", ...
const char* ProgressStepText(ProgressStep step);

// Calls progress when there is one; false when the caller asked to stop.
bool ReportProgress(const ProgressFn& progress, ProgressStep step, double fraction);

// What a make or an open that was asked to stop fails with.
Error StoppedByTheUser();

} // namespace kvr
