#pragma once

#include <QString>

namespace kit {

// Root of all local data: LUMORA_HOME when set, else the user's data folder for Lumora.
// Created on first use.
QString dataRoot();
// A folder below the data root (created on first use).
QString dataPath(const QString& relative);
// The user's documents folder, where generated reports are saved.
QString documentsFolder();

}  // namespace kit
