#pragma once

#include "kit/zip_reader.h"

#include <QString>

// What a chapter package archive may hold, one bound for the verifier that admits a package into the
// library and for the loader that unpacks it, so that School Mode never installs what the player refuses:
// at most "chapterpkg_max_entries" entries (20,000) and "chapterpkg_max_unpacked_bytes" (2 GiB) of
// declared and of inflated bytes. Settings nothing in the program writes; tests lower them.
kit::ZipLimits chapterPackageZipLimits();

// A whole-number setting of the chapter package readers in the "settings" box; absent, of another kind or
// unreadable, it reads `fallback`.
qint64 chapterPackageSetting(const QString& key, qint64 fallback);
