#include "kit/box_store.h"

#include "kit/box_store/box_value_check.h"
#include "kit/box_store/crash_writer/crash_record.h"
#include "support/test_util.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

namespace crash = lumora::test::crash;

struct WriterRun {
  QList<int> acknowledged;
  QString errors;
};

// Starts the writer, waits for `acksBeforeKill` acknowledgements, kills it with SIGKILL while it keeps
// writing, and returns every acknowledgement it managed to print.
WriterRun writeUntilKilled(const QString& dir, int first, int acksBeforeKill) {
  QProcess writer;
  writer.start(QStringLiteral(LUMORA_BOX_CRASH_WRITER), {dir, QString::number(first)});
  WriterRun run;
  if (!writer.waitForStarted(10000)) {
    run.errors = writer.errorString();
    return run;
  }
  QByteArray out;
  while (out.count('\n') < acksBeforeKill && writer.state() == QProcess::Running) {
    writer.waitForReadyRead(10000);
    out += writer.readAllStandardOutput();
  }
  // Killing right on an acknowledgement would always hit the writer between records; a random pause puts the
  // kill anywhere inside a write.
  QThread::msleep(QRandomGenerator::global()->bounded(120));
  writer.kill();
  writer.waitForFinished(10000);
  out += writer.readAllStandardOutput();
  run.errors = QString::fromUtf8(writer.readAllStandardError());
  // Only whole lines count: a number cut short by the kill was never acknowledged.
  const QList<QByteArray> lines = out.split('\n');
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) run.acknowledged.push_back(lines[i].toInt());
  return run;
}

TEST(BoxStoreCrash, KilledWriterLosesNothingAcknowledgedAndLeavesNoHalfRecord) {
  const QString dir = lumora::test::freshDir(QStringLiteral("boxes-crash"));
  int next = 0;
  for (int round = 0; round < 4; ++round) {
    const WriterRun run = writeUntilKilled(dir, next, 15);
    ASSERT_GE(run.acknowledged.size(), 15) << "writer failed: " << run.errors.toStdString();
    const int lastAck = run.acknowledged.back();

    kit::BoxStore store;
    store.init(dir);
    kit::Box& box = store.openBox(crash::boxName());

    // Records found on disk, by index, with the number of their parts present.
    QMap<int, int> partsFound;
    static const QRegularExpression keyPattern(QStringLiteral("^r(\\d+)_p(\\d+)$"));
    for (const QString& key : box.keys()) {
      const auto m = keyPattern.match(key);
      ASSERT_TRUE(m.hasMatch()) << key.toStdString();
      const int index = m.captured(1).toInt();
      const int part = m.captured(2).toInt();
      EXPECT_TRUE(lumora::test::sameValue(box.get(key), crash::value(index, part))) << key.toStdString();
      ++partsFound[index];
    }
    for (auto it = partsFound.cbegin(); it != partsFound.cend(); ++it) {
      EXPECT_EQ(it.value(), crash::kParts) << "record " << it.key() << " is half written";
    }
    for (int index : run.acknowledged)
      EXPECT_TRUE(partsFound.contains(index)) << "acknowledged record " << index;
    // At most the record between its commit and its acknowledgement may be there unacknowledged.
    ASSERT_FALSE(partsFound.isEmpty());
    EXPECT_LE(partsFound.lastKey(), lastAck + 1);
    EXPECT_EQ(partsFound.firstKey(), 0);
    EXPECT_EQ(partsFound.size(), partsFound.lastKey() + 1) << "records are not contiguous";
    next = partsFound.lastKey() + 1;
  }
}

}  // namespace
