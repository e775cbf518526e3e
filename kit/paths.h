#pragma once

#include <QString>

namespace kit {

// Root of all local data: LUMORA_HOME when set, else the user's data folder for Lumora.
// Created on first use. The root and every folder below it that dataPath gives are the user's alone
// (0700): an existing one of ours is tightened on each call, so data an older version left open is
// closed at the next start.
QString dataRoot();
// A folder below the data root (created on first use, private as above).
QString dataPath(const QString& relative);
// The user's documents folder, where generated reports are saved.
QString documentsFolder();

}  // namespace kit
