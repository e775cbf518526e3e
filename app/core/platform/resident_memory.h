#pragma once

#include <QtGlobal>

// The process's resident memory (its working set) in bytes; 0 when the system does not tell.
qint64 residentMemoryBytes();
