#pragma once

#include <QString>

#include <optional>

// Content drives are made on Windows, whose file systems match names without case: a fixed name
// ("notes.pdf", "ai_pack", ...) is found in a folder whatever case it was saved in.

// The path of the entry of `folder` named `name` in any case (the exact name first), or none.
std::optional<QString> findEntryIgnoringCase(const QString& folder, const QString& name);

// `folder` and `name` joined with the platform's separator.
QString joinContentPath(const QString& folder, const QString& name);
