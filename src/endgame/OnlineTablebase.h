#pragma once
#include <string>

// The online tablebase of positions with at most seven men.

// Called with the probed position's key (its FEN, blanks written as "_")
// once the probe has ended, with or without an answer.
using TTablebaseProbeCallback = void (*)(const std::string& key);

// Looks the position up and puts the answer into the tablebase cache; runs
// on the caller's thread until the answer or a failure, then calls callback.
// `placement` is the FEN placement field, `fen` the whole FEN.
void ProbeOnlineTablebase(const std::string& placement, const std::string& fen, TTablebaseProbeCallback callback);
