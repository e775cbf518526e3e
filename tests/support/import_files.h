#pragma once

// Import files for the people import tests (app tests only): workbooks from rows of cells, a file the
// fake picker hands over, and a share target that records what was shared.
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_reader.h"
#include "core/export/xlsx_writer.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "kit/provider.h"
#include "support/fake_file_selector.h"
#include "support/recording_share_target.h"
#include "support/test_util.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lumora::test {

// A one-sheet workbook whose rows hold the cells given from column A on, as a report writes them: an
// invalid QVariant leaves its cell empty, a number of any type is a number cell.
inline QByteArray importWorkbook(const std::vector<QVariantList>& rows, const QString& sheetName = "Sheet1") {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.sheet(sheetName);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (qsizetype c = 0; c < rows[r].size(); ++c) {
      const QVariant& value = rows[r][c];
      if (value.isValid()) sheet.setCell(static_cast<int>(r), static_cast<int>(c), xlsxCellValue(value));
    }
  }
  QString why;
  const QByteArray bytes = encodeXlsx(book, &why);
  EXPECT_FALSE(bytes.isEmpty()) << why.toStdString();
  return bytes;
}

inline QByteArray importFileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// The workbook of a written template.
inline XlsxWorkbook importTemplateBook(const QString& path) {
  XlsxReadResult read = readXlsx(importFileBytes(path));
  EXPECT_TRUE(read.workbook) << read.error.toStdString();
  return read.workbook ? std::move(*read.workbook) : XlsxWorkbook();
}

// Row `row` of the sheet as texts, as far as its last cell.
inline QStringList importSheetRow(const XlsxSheet& sheet, int row) {
  QStringList cells;
  for (const auto& [at, value] : sheet.cells()) {
    if (at.first != row) continue;
    while (cells.size() < at.second) cells << QStringLiteral("<none>");
    cells << value.toString();
  }
  return cells;
}

// The temporary folder pointed at a fresh folder, and the share sheet recorded, for one test.
class ImportTemplateScope {
 public:
  explicit ImportTemplateScope(const QString& folder)
      : m_previous(qEnvironmentVariable("TMPDIR")), m_target(std::make_shared<RecordingShareTarget>()) {
    qputenv("TMPDIR", folder.toUtf8());
    ErpExportService::setShareTarget(m_target);
  }
  ~ImportTemplateScope() {
    ErpExportService::setShareTarget(nullptr);
    if (m_previous.isEmpty()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", m_previous.toUtf8());
    }
  }
  const std::vector<SharedFile>& shared() const { return m_target->files; }

 private:
  QString m_previous;
  std::shared_ptr<RecordingShareTarget> m_target;
};

// A provider container whose file picker hands over the files a test writes.
class ImportPickerScope {
 public:
  explicit ImportPickerScope(const QString& folderName) : m_folder(freshDir(folderName)) {
    auto owned = std::make_unique<FakeFileSelector>();
    picker = owned.get();
    m_registry.registrarForPlugin("file_selector").addPlugin(std::move(owned));
    container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))});
  }

  // The next pick hands over a file `name` holding `bytes`.
  void pick(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(m_folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    picker->answer = path;
  }

  FakeFileSelector* picker = nullptr;
  std::unique_ptr<kit::ProviderContainer> container;

 private:
  QString m_folder;
  engine::PluginRegistry m_registry;
};

}  // namespace lumora::test
