#include "kit/zip_reader.h"
#include "kit/zip_writer.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(ZipWriterTest, TheArchiveReadsBackEntryForEntryWithTheirSizes) {
  const QByteArray text = QStringLiteral("{\"name\":\"सुनीता\"}").toUtf8();
  const QByteArray big(300'000, 'a');
  const QByteArray archive = kit::encodeZip({{"backup.json", text}, {"empty.txt", {}}, {"dir/big.bin", big}});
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

}  // namespace
