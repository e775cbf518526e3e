#pragma once

// What the student and personnel import pages share: the template card, the file buttons, the summary
// line, the validation report, the preview tiles, the row editor, the import button, the history cards
// with their rollback question, the export buttons and the way a page of tabs is framed.
#include "core/auth/domain/app_user.h"
#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "kit/date_time.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AppText;
class CommonPrimaryButton;
class QVBoxLayout;
namespace kit {
class ProviderContainer;
}

namespace BulkImportParts {

// At most this many rows show as tiles and this many issues as report lines.
inline constexpr int kPreviewTiles = 100;
inline constexpr int kReportLines = 20;

// The school a page works on: the one handed over with the navigation when the user may reach it,
// else the user's effective school, and "school_001" when neither is known. A school role never works
// on a foreign school passed in.
QString schoolOf(kit::ProviderContainer& container, const QVariant& passed);

// The frame of a user the page does not admit: "Bulk Import" over the centred "Permission denied".
void fillDenied(QWidget* page, kit::ProviderContainer& container);

// A card with a bold heading and a button with a download icon.
QWidget* templateCard(BiText heading, BiText button, std::function<void()> download, const QString& name);
// An outlined button with an icon; `name` names it.
QWidget* fileButton(BiText label, AppIcon icon, std::function<void()> action, const QString& name);
// The ZIP run's message, in green; hidden while empty.
AppText* zipMessage(const QString& name);

// "File: <name or ->" then " · Rows: n" when rows are counted, " · Valid: v · Errors: e".
QString summaryText(const std::optional<QString>& fileName, std::optional<int> rows, int valid, int errors);
AppText* summaryLine(const QString& text);
// The bold red "Validation Report" and the first 20 issues as "• " lines; null without issues.
QWidget* validationReport(const QStringList& issues);
// A bold heading of a tab's content.
AppText* heading(BiText text, const QString& name = {});

// One preview row: its index in the sheet, whether it is valid, its title and its subtitle (the row's
// errors when it has any, shown in red).
struct PreviewRow {
  int rowIndex = 0;
  bool valid = false;
  QString title;
  QString subtitle;
  bool subtitleIsError = false;
};
// The tiles of the first 100 rows; a tap opens the editor (`edit`), the delete button removes the row.
QWidget* previewTiles(const QList<PreviewRow>& rows, const std::function<void(int rowIndex)>& edit,
                      const std::function<void(int rowIndex)>& remove);

// "Edit Row <n>" with one text field per (label, text) and "Cancel" / "Save": the edited texts, or none
// when the dialog was not saved.
QCoro::Task<std::optional<QStringList>> editRow(QWidget* context, int rowIndex,
                                                QList<std::pair<QString, QString>> fields);

// The import button: its label and whether it may run now, and while an import runs the spinner in its
// icon's place.
class ImportButton : public QWidget {
  Q_OBJECT
 public:
  ImportButton(std::function<void()> run, const QString& name, QWidget* parent = nullptr);
  void show(BiText label, bool enabled, bool importing);
  CommonPrimaryButton* button() const { return m_button; }

 private:
  std::function<void()> m_run;
  CommonPrimaryButton* m_button;
};

// The upload time as local "yyyy-MM-dd hh:mm" (empty without one).
QString uploadTime(const std::optional<kit::LocalDateTime>& at);
// One batch of a history list: the title, the lines below it and "Rollback" when `rollback` is set.
QWidget* historyCard(const QString& title, const QStringList& lines, std::function<void()> rollback,
                     const QString& name);
// "Rollback Import?" over `body` with "Cancel" and "Rollback": true when confirmed.
QCoro::Task<bool> confirmRollback(QWidget* context, QString body);

// A live history list's area: its cards, or the centred empty text while there are none, or why the
// list could not be read.
class HistoryList : public QWidget {
  Q_OBJECT
 public:
  HistoryList(BiText emptyText, const QString& name, QWidget* parent = nullptr);
  void setCards(const QList<QWidget*>& cards, const std::optional<QString>& error = std::nullopt);
  int cardCount() const { return m_count; }
  // The text shown in place of cards (the empty text or the error), empty while cards show.
  QString message() const;

 private:
  BiText m_emptyText;
  QVBoxLayout* m_cards;
  AppText* m_empty;
  int m_count = 0;
};

// One tonal export button: its label and icon (English in both languages), whether there is anything
// to export, its object name and what it runs.
struct ExportAction {
  QString label;
  AppIcon icon;
  bool enabled = false;
  QString name;
  std::function<void()> run;
};
// The buttons one under the other, each as wide as its label.
void addExportButtons(QVBoxLayout* area, const QList<ExportAction>& actions);

// A scrolling column for a tab, and the area below its fixed parts that a redraw fills again.
struct TabColumn {
  QWidget* view = nullptr;
  QVBoxLayout* fixed = nullptr;
  QWidget* area = nullptr;
};
TabColumn tabColumn(const QString& name);
// Empties `area` (hidden first, deleted later) and gives its layout for the new content.
QVBoxLayout* refill(QWidget* area);

// Says how an export ended: nothing when the file was handed over, "Saved: <path>" when it was left in
// the documents folder, the error in red when it failed.
void showExportFailure(QWidget* context, const QString& error);
void showExportOutcome(QWidget* context, bool handedOver, const QString& path);

// "Import failed: <error>" and "Could not read the file: <error>" in red.
void showImportFailure(QWidget* context, const QString& error);
void showReadFailure(QWidget* context, const QString& error);

}  // namespace BulkImportParts
