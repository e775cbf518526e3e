/*
 * Checks both ways of writing a zip by reading the result back with the zip reader: encodeZip
 * builds an archive in memory from a list, ZipFileWriter adds entries to a file one at a time. The
 * file writer needs finish() for its archive to stay; when it is dropped early or an add fails,
 * the file is removed. Both refuse a repeated entry name.
 */
#include "kit/zip_reader.h"
#include "kit/zip_writer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ZipWriterTest, TheArchiveReadsBackEntryForEntryWithTheirSizes) {
  // A non-ASCII value makes the byte size differ from the character count, so the size check below
  // would catch a mix-up.
  const QByteArray text = QStringLiteral("{\"name\":\"सुनीता\"}").toUtf8();
  const QByteArray big(300'000, 'a');
  const QByteArray archive = kit::encodeZip({{"backup.json", text}, {"empty.txt", {}}, {"dir/big.bin", big}});
  // 300,000 equal bytes compress to far less, so an archive smaller than that entry alone cannot
  // hold it uncompressed.
  EXPECT_LT(archive.size(), big.size()) << "entries are deflated";
  kit::ZipReader reader = kit::ZipReader::openBytes(archive);
  ASSERT_EQ(reader.entries().size(), 3);
  const QList<std::pair<QString, QByteArray>> expected{
      {"backup.json", text}, {"empty.txt", {}}, {"dir/big.bin", big}};
  for (int i = 0; i < 3; ++i) {
    const kit::ZipEntry& entry = reader.entries()[i];
    EXPECT_EQ(entry.name, expected[i].first);
    EXPECT_EQ(entry.declaredSize, expected[i].second.size());
    EXPECT_EQ(reader.readAll(entry), expected[i].second);
  }
}

TEST(ZipWriterTest, NoFilesMakeAnEmptyArchive) {
  const QByteArray archive = kit::encodeZip({});
  EXPECT_TRUE(kit::ZipReader::openBytes(archive).entries().isEmpty());
}

TEST(ZipWriterTest, TwoFilesOfOneNameAreRefused) {
  EXPECT_THROW(kit::encodeZip({{"a.txt", "1"}, {"a.txt", "2"}}), std::runtime_error);
}

TEST(ZipFileWriterTest, EntriesWrittenOneByOneReadBackFromTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cards.zip");
  const QByteArray big(300'000, 'b');
  // The list covers a short entry, an empty one, and a large one whose name is not ASCII.
  const QList<std::pair<QString, QByteArray>> expected{
      {"STU-1.pdf", "%PDF-1"}, {"empty.txt", {}}, {"सुनीता.pdf", big}};
  {
    kit::ZipFileWriter writer(path);
    for (const auto& [name, bytes] : expected) writer.add(name, bytes);
    // Without this call the writer would remove the file at the end of the scope.
    writer.finish();
  }
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_LT(QFile(path).size(), big.size()) << "entries are deflated";
  kit::ZipReader reader = kit::ZipReader::openFile(path);
  ASSERT_EQ(reader.entries().size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(reader.entries()[i].name, expected[i].first);
    EXPECT_EQ(reader.readAll(reader.entries()[i]), expected[i].second);
  }
}

TEST(ZipFileWriterTest, AFinishedArchiveWithoutEntriesOpens) {
  QTemporaryDir dir;
  const QString path = dir.filePath("none.zip");
  kit::ZipFileWriter writer(path);
  writer.finish();
  // The writer is still alive here, so finish() alone completes the file; reading it need not wait
  // for the destructor.
  EXPECT_TRUE(kit::ZipReader::openFile(path).entries().isEmpty());
}

// A run that stops half way (dropped, a repeated name) must leave no archive that looks whole.
TEST(ZipFileWriterTest, AnUnfinishedOrFailedArchiveIsRemoved) {
  QTemporaryDir dir;
  const QString dropped = dir.filePath("dropped.zip");
  {
    // The scope ends without finish(), so the destructor has to remove the file.
    kit::ZipFileWriter writer(dropped);
    writer.add("a.pdf", "1");
  }
  EXPECT_FALSE(QFile::exists(dropped));
  const QString repeated = dir.filePath("repeated.zip");
  kit::ZipFileWriter writer(repeated);
  writer.add("a.pdf", "1");
  EXPECT_THROW(writer.add("a.pdf", "2"), std::runtime_error);
  // The writer still exists at this point, so the failed add itself removed the file, not the
  // destructor.
  EXPECT_FALSE(QFile::exists(repeated));
}

}  // namespace
