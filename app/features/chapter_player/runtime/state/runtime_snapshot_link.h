#pragma once

#include "kit/provider.h"

class SmartBoardRuntimeController;

// Mirrors the runtime's package, playback and timeline into the classroom snapshots' runtime link on
// every change of one of them (a highlight alone is not mirrored), and hands the link the runtime's speed
// and play commands until the runtime's provider is disposed.
void linkRuntimeToSnapshots(kit::Ref& ref, SmartBoardRuntimeController& runtime);
