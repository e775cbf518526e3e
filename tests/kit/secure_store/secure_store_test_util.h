#pragma once

#include "kit/secure_store.h"
#include "support/test_util.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace securestore_test {

using lumora::test::await;
using Status = kit::SecureResult::Status;

// Permission bits of a file or folder, -1 when it cannot be inspected.
inline int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

inline QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void replaceContent(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

inline ::testing::AssertionResult isError(const kit::SecureResult& r) {
  if (r.status == Status::Error && !r.error.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "status " << static_cast<int>(r.status) << ", error \"" << r.error.toStdString() << "\"";
}

}  // namespace securestore_test
