#pragma once

namespace velmo
{

// The slow paths that the engine's exact shortcuts replaced, kept so that tests can show on real recordings
// that each shortcut gives exactly what its slow path gives. The application never takes them.
struct EngineSlowPaths {
    // Sync refinement measures every tone power afresh for each grid hit, on one thread, instead of keeping
    // the powers that grid hits of one search share.
    bool refinementPowersMeasuredAfresh = false;
    // The overlap pass writes each residual to a temporary WAV file and reads it back, instead of reading
    // the residual's bytes in memory.
    bool residualsThroughFiles = false;
    // A whole-recording scan takes its sections one after another on the calling thread, instead of side
    // by side on the cores there are.
    bool sectionsOneAfterAnother = false;
};

// What scans take now: all shortcuts unless a test chose otherwise.
EngineSlowPaths engineSlowPaths();

// For tests only, and only while no scan runs.
void setEngineSlowPaths(const EngineSlowPaths& paths);

} // namespace velmo
