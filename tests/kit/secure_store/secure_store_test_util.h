/*
 * Shared shorthands and file helpers for the secure store tests.
 */
#pragma once

#include "kit/secure_store.h"
#include "support/file_modes.h"
#include "support/test_util.h"

#include <QFile>

#include <gtest/gtest.h>

namespace securestore_test {

using lumora::test::await;
using lumora::test::modeOf;
using Status = kit::SecureResult::Status;

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper; the calling test runs on.
inline void replaceContent(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// An Error status without a message does not count, so callers also check that failures are
// explained.
inline ::testing::AssertionResult isError(const kit::SecureResult& r) {
  if (r.status == Status::Error && !r.error.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "status " << static_cast<int>(r.status) << ", error \"" << r.error.toStdString() << "\"";
}

}  // namespace securestore_test
