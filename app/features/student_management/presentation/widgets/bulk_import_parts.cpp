/*
 * Builds the shared pieces of the bulk import pages: the template card, file buttons, preview,
 * validation report, import button, upload history and snack bar messages. The pieces keep no
 * import data of their own; texts, rows and callbacks come from the caller, and a tap goes back
 * out through the callback it was given. Tab content goes through tabColumn, whose lower area is
 * emptied by refill and then filled again with new widgets, so a change of state is shown by
 * rebuilding rather than by patching. The two questions to the user, editRow and confirmRollback,
 * are coroutines that resume once their dialog is answered. Text that comes from files or errors
 * mostly goes through plainText.
 */
#include "features/student_management/presentation/widgets/bulk_import_parts.h"

#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/student_management/presentation/widgets/bulk_import_look.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace BulkImportParts {

namespace {

// Names, file names and error texts from outside are shown as they are, never read as markup.
AppText* plainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// Picks the school to import into. A passed value counts only when it is a string that is not
// blank after trimming and the user may access that school, so " s1 " is checked and returned as
// "s1". A refused or missing id is not reported; the choice moves on to the effective school.
QString schoolOf(kit::ProviderContainer& container, const QVariant& passed) {
  const AppUser user = container.read(currentUserProvider);
  // The type is checked first because toString() would also turn a number or another convertible
  // value into text and let it pass as a school id.
  const QString asked = passed.typeId() == QMetaType::QString ? passed.toString().trimmed() : QString();
  if (!asked.isEmpty() && RoleHierarchy::canAccessSchool(user.ngoId, user.role, user.schoolId, asked)) return asked;
  if (const std::optional<QString> effective = container.read(effectiveSchoolIdProvider);
      effective && !effective->isEmpty())
    return *effective;
  return QStringLiteral("school_001");
}

// Fills the given page widget itself and returns nothing, so a page calls this in place of
// building its normal body.
void fillDenied(QWidget* page, kit::ProviderContainer& container) {
  auto* message = new PageMessage(BiText(QStringLiteral("Permission denied"), QStringLiteral("अनुमति नहीं")));
  message->setObjectName(QStringLiteral("permissionDenied"));
  AppPageScaffold::fill(
      page, container, BiText(QStringLiteral("Bulk Import")),
      LayoutTools::centredBox(message, QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl)), {});
}

// The name serves twice: the card carries it as is and the button carries it with "Download"
// added, so "template" gives "template" and "templateDownload". Renaming the card renames the
// button as well.
QWidget* templateCard(BiText heading, BiText button, std::function<void()> download, const QString& name) {
  auto* card = new AppCard({.name = name});
  card->add(new AppText(std::move(heading), {.role = AppType::bodyLarge.weighted(700)}));
  auto* action = new CommonSecondaryButton(std::move(button), std::move(download),
                                           {.icon = AppIcons::download, .ink = BulkImportLook::tonalInk});
  action->setObjectName(name + QStringLiteral("Download"));
  card->add(action, 0, Qt::AlignLeft);
  return card;
}

// No ink is passed, so the button keeps its default colour; that sets it apart from the tonal
// template and export buttons.
QWidget* fileButton(BiText label, AppIcon icon, std::function<void()> action, const QString& name) {
  auto* button = new CommonSecondaryButton(std::move(label), std::move(action), {.fullWidth = true, .icon = icon});
  button->setObjectName(name);
  return button;
}

// Starts empty and hidden, so it takes no room in the layout. The caller keeps the pointer, sets
// the text and shows it when there is something to say. Its colour is the success one, which makes
// it unfit for errors.
AppText* zipMessage(const QString& name) {
  auto* text = new AppText(BiText(), {.role = AppType::body.weighted(600), .color = AppColors::success, .name = name});
  text->hide();
  return text;
}

// Joins the parts in a fixed order. For "a.csv" with 12 rows, 10 valid and 2 errors it gives
// "File: a.csv · Rows: 12 · Valid: 10 · Errors: 2". Without a file name or a row count it gives
// "File: - · Valid: 0 · Errors: 0": the dash stands in for the name, while the rows part is left
// out. The numbers are printed as passed and not checked against each other.
QString summaryText(const std::optional<QString>& fileName, std::optional<int> rows, int valid, int errors) {
  const QString file = fileName && !fileName->isEmpty() ? *fileName : QStringLiteral("-");
  QString out = QStringLiteral("File: ") + file;
  if (rows) out += QStringLiteral(" · Rows: ") + QString::number(*rows);
  out += QStringLiteral(" · Valid: ") + QString::number(valid) + QStringLiteral(" · Errors: ") +
         QString::number(errors);
  return out;
}

// The summary contains the file name, which the user's file supplies, hence the plain text label.
AppText* summaryLine(const QString& text) {
  return plainText(text, {.role = AppType::body.weighted(600), .name = QStringLiteral("importSummary")});
}

// Returns null when there are no issues, so the caller must test the result before adding it to a
// layout. Otherwise the widget has no parent yet and belongs to the caller until it is placed.
QWidget* validationReport(const QStringList& issues) {
  if (issues.isEmpty()) return nullptr;
  auto* report = new QWidget;
  report->setObjectName(QStringLiteral("validationReport"));
  auto* column = new QVBoxLayout(report);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xxs);
  column->addWidget(new AppText(BiText(QStringLiteral("Validation Report"), QStringLiteral("सत्यापन रिपोर्ट")),
                                {.role = AppType::body.weighted(700), .color = AppColors::danger}));
  // Only the first kReportLines issues become labels, which bounds the widget count for a file
  // with very many errors.
  for (qsizetype i = 0; i < issues.size() && i < kReportLines; ++i) {
    column->addWidget(plainText(QStringLiteral("• ") + issues[i],
                                {.role = BulkImportLook::reportLine, .name = QStringLiteral("reportLine")}));
  }
  return report;
}

AppText* heading(BiText text, const QString& name) {
  return new AppText(std::move(text), {.role = AppType::bodyLarge.weighted(700), .name = name});
}

// Builds one tile for each of the first kPreviewTiles rows. Both callbacks receive the row's own
// rowIndex, not its place in the list, so the two may differ: if the third tile has rowIndex 7,
// tapping it calls edit(7).
QWidget* previewTiles(const QList<PreviewRow>& rows, const std::function<void(int)>& edit,
                      const std::function<void(int)>& remove) {
  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("previewTiles"));
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xs);
  for (qsizetype i = 0; i < rows.size() && i < kPreviewTiles; ++i) {
    const PreviewRow& row = rows[i];
    // Copied out of the row because the lambdas below run long after this loop, when the list
    // behind the reference may be gone. The same number goes into the object names, so rowIndex
    // has to be unique for a tile to be found by name.
    const int index = row.rowIndex;
    // edit is captured by value, as remove is below: the parameters are references that may not
    // outlive this call.
    auto* tile = new TappableCard([edit, index] { edit(index); },
                                  {.elevation = AppCard::Elevation::flat,
                                   .radius = AppRadius::s,
                                   .padding = {AppSpace::m, AppSpace::xs, AppSpace::xs, AppSpace::xs},
                                   .name = QStringLiteral("previewTile_%1").arg(index)});
    auto* line = new QWidget;
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(AppSpace::m);
    h->addWidget(new AppIconView(row.valid ? AppIcons::checkCircle : AppIcons::error,
                                 {.size = BulkImportLook::stateIcon,
                                  .color = row.valid ? AppColors::success : AppColors::danger}),
                 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainText(row.title, {.role = AppType::body.weighted(600), .name = QStringLiteral("tileTitle")}));
    // The subtitle's colour follows its own flag and not row.valid, so the caller sets the two
    // separately.
    texts->addWidget(plainText(row.subtitle,
                               {.role = BulkImportLook::tileSubtitle,
                                .color = row.subtitleIsError ? AppColors::danger : AppColors::secondaryText,
                                .name = QStringLiteral("tileSubtitle")}));
    h->addLayout(texts, 1);
    auto* drop = new IconButton(AppIcons::deleteIcon, BiText(QStringLiteral("Remove"), QStringLiteral("हटाएँ")),
                                [remove, index] { remove(index); },
                                {.color = AppColors::danger,
                                 .iconSize = BulkImportLook::deleteIcon,
                                 .boxSize = 32,
                                 .name = QStringLiteral("removeRow_%1").arg(index)});
    h->addWidget(drop, 0, Qt::AlignVCenter);
    tile->add(line);
    column->addWidget(tile);
  }
  return area;
}

// Asks for new values for one row. The result holds one trimmed text per field, in the order of
// the fields passed in, or nullopt when the user does not save. For fields with "Ann " and "7"
// left untouched, Save gives "Ann" and "7". Nothing is validated here.
QCoro::Task<std::optional<QStringList>> editRow(QWidget* context, int rowIndex,
                                                QList<std::pair<QString, QString>> fields) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  QList<TextField*> edits;
  for (const auto& [label, text] : fields) {
    // All inputs share one object name, so they are told apart by position alone; the same order
    // carries over to the returned list.
    auto* field = new TextField({.label = BiText(label), .name = QStringLiteral("editField")});
    field->setText(text);
    column->addWidget(field);
    edits << field;
  }
  AppDialog::Options options{.title = BiText(QStringLiteral("Edit Row ") + QString::number(rowIndex)),
                             .content = content,
                             .buttons = {{BiText(QStringLiteral("Cancel")), DialogTone::text, QStringLiteral("cancel")},
                                         {BiText(QStringLiteral("Save")), DialogTone::primary, QStringLiteral("save")}},
                             .name = QStringLiteral("editRow"),
                             .minWidth = 400};
  // The fields live in the dialog: their texts are read as it closes, before it goes away.
  kit::Future<std::optional<QStringList>> edited;
  AppDialog* dialog = AppDialog::open(context, std::move(options));
  // The lambda holds copies of edited and of the field list. The field pointers are valid only
  // while the dialog lives, which is why the texts are taken here and not after the co_await.
  QObject::connect(dialog, &QDialog::finished, dialog, [edited, dialog, edits](int) mutable {
    // Answers are positions in the buttons list above: 0 is Cancel, 1 is Save. Reordering the
    // buttons means changing this test too. Closing the dialog in some way other than Save also
    // ends in nullopt.
    if (dialog->answer() != 1) {
      edited.complete(std::nullopt);
      return;
    }
    QStringList texts;
    for (TextField* field : edits) texts << field->text().trimmed();
    edited.complete(texts);
  });
  // Covers a dialog that is destroyed without finishing, for example along with its parent;
  // without this the co_await below would wait forever. After a normal close this runs as well, so
  // the first completion has to be the one that counts.
  QObject::connect(dialog, &QObject::destroyed, [edited]() mutable { edited.complete(std::nullopt); });
  std::optional<QStringList> texts = co_await edited;
  co_return texts;
}

// run is kept in m_run besides being given to the button, because show() takes the action away and
// later has to put it back.
ImportButton::ImportButton(std::function<void()> run, const QString& name, QWidget* parent)
    : QWidget(parent), m_run(std::move(run)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_button = new CommonPrimaryButton(BiText(), m_run, {.labelWhileLoading = true, .icon = AppIcons::cloudUpload});
  m_button->setObjectName(name);
  layout->addWidget(m_button, 0, Qt::AlignLeft);
}

// Sets label, spinner and action together, so callers pass the full state each time. The action is
// in place only when enabled and not importing; during an import it is replaced by an empty
// function, which keeps a second tap from starting the same import again.
void ImportButton::show(BiText label, bool enabled, bool importing) {
  m_button->setLabel(std::move(label));
  m_button->setLoading(importing);
  m_button->setAction(enabled && !importing ? m_run : std::function<void()>());
}

// An upload without a time gives an empty string, so the caller can drop or keep that part of its
// line.
QString uploadTime(const std::optional<kit::LocalDateTime>& at) {
  if (!at) return {};
  return kit::formatDate(*at, u"yyyy-MM-dd HH:mm");
}

// An empty rollback function means the import cannot be rolled back from this card, and no button
// is built. The title and each line are shown as plain text.
QWidget* historyCard(const QString& title, const QStringList& lines, std::function<void()> rollback,
                     const QString& name) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = name});
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(AppSpace::m);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(plainText(title, {.role = AppType::body.weighted(600), .name = QStringLiteral("historyTitle")}));
  for (const QString& line : lines)
    texts->addWidget(plainText(line, {.role = AppType::caption, .color = AppColors::secondaryText,
                                      .name = QStringLiteral("historyLine")}));
  h->addLayout(texts, 1);
  // The function is tested before it is moved into the button; after the move it must not be used
  // here.
  if (rollback) {
    auto* button = new AppTextButton(BiText(QStringLiteral("Rollback")), std::move(rollback), {.tone = ButtonTone::danger});
    button->setObjectName(QStringLiteral("rollbackButton"));
    h->addWidget(button, 0, Qt::AlignVCenter);
  }
  card->add(row);
  return card;
}

// The body is taken by value because a coroutine may outlive the caller's string while the dialog
// is open.
QCoro::Task<bool> confirmRollback(QWidget* context, QString body) {
  AppDialog::Options options{
      .title = BiText(QStringLiteral("Rollback Import?")),
      .body = BiText(body),
      .buttons = {{BiText(QStringLiteral("Cancel")), DialogTone::text, QStringLiteral("cancel")},
                  {BiText(QStringLiteral("Rollback")), DialogTone::danger, QStringLiteral("rollback")}},
      .name = QStringLiteral("rollback")};
  const std::optional<int> answer = co_await AppDialog::ask(context, std::move(options));
  // Position 1 is the Rollback button. An optional without a value never equals 1, so a dialog
  // dismissed without an answer counts as no.
  co_return answer == 1;
}

// The empty text is copied into m_emptyText before the parameter is moved into the label. The copy
// is needed because setCards may overwrite the label with an error and later has to restore the
// original wording.
HistoryList::HistoryList(BiText emptyText, const QString& name, QWidget* parent)
    : QWidget(parent), m_emptyText(emptyText) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  m_empty = new AppText(std::move(emptyText), {.role = AppType::bodyLarge,
                                               .color = AppColors::secondaryText,
                                               .align = Qt::AlignCenter,
                                               .name = QStringLiteral("noHistory")});
  column->addSpacing(AppSpace::xl);
  column->addWidget(m_empty);
  auto* cards = new QWidget;
  // The cards get a widget of their own, so that clearing them leaves the message label above
  // untouched.
  m_cards = new QVBoxLayout(cards);
  m_cards->setContentsMargins(0, 0, 0, 0);
  m_cards->setSpacing(AppSpace::s);
  column->addWidget(cards);
  column->addStretch(1);
}

// Replaces the whole list; the new cards become children of the inner widget. An error does not
// hide cards: with 3 cards and an error, the error appears in the danger colour above them and
// m_count is 3. With no cards and no error the empty text returns in its normal colour.
void HistoryList::setCards(const QList<QWidget*>& cards, const std::optional<QString>& error) {
  // Clearing has to come before adding, since it works on the whole widget and would take the new
  // cards too.
  LayoutTools::clearLater(m_cards->parentWidget());
  for (QWidget* card : cards) m_cards->addWidget(card);
  m_count = static_cast<int>(cards.size());
  m_empty->setText(error ? BiText(*error) : m_emptyText);
  m_empty->setColor(error ? AppColors::danger : AppColors::secondaryText);
  m_empty->setVisible(cards.isEmpty() || error.has_value());
}

// isHidden() reflects the setVisible call in setCards, not whether the label is on screen, so the
// message can be read even while the list's tab or page is not showing.
QString HistoryList::message() const { return m_empty->isHidden() ? QString() : m_empty->biText().text(); }

// Appends to the area without clearing it, so a second call on the same layout doubles the
// buttons. The enabled flag is read once here; a later change shows only after the area is
// refilled.
void addExportButtons(QVBoxLayout* area, const QList<ExportAction>& actions) {
  for (const ExportAction& action : actions) {
    // The outlined button draws no disabled state of its own: an export with nothing to export is greyed.
    auto* button = new CommonSecondaryButton(
        BiText(action.label), action.enabled ? action.run : std::function<void()>(),
        {.icon = action.icon, .ink = action.enabled ? BulkImportLook::tonalInk : BulkImportLook::idleInk});
    button->setObjectName(action.name);
    area->addWidget(button, 0, Qt::AlignLeft);
  }
}

// Splits the tab into a fixed part, filled once through its layout, and an area below it that can
// be emptied and refilled. The stretch after both keeps them at the top when the content is short.
// The area's layout is a QVBoxLayout because refill relies on that type.
TabColumn tabColumn(const QString& name) {
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = name});
  auto* fixed = new QWidget;
  auto* fixedLayout = new QVBoxLayout(fixed);
  fixedLayout->setContentsMargins(0, 0, 0, 0);
  fixedLayout->setSpacing(AppSpace::m);
  column->add(fixed);
  auto* area = new QWidget;
  area->setObjectName(name + QStringLiteral("Area"));
  auto* areaLayout = new QVBoxLayout(area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  areaLayout->setSpacing(AppSpace::m);
  column->add(area);
  column->addStretch(1);
  return {column, fixedLayout, area};
}

// Empties the area and hands back its existing layout, so margins and spacing set in tabColumn
// stay. An area without a QVBoxLayout gives null.
QVBoxLayout* refill(QWidget* area) {
  LayoutTools::clearLater(area);
  return qobject_cast<QVBoxLayout*>(area->layout());
}

// The error text is appended unchanged after the lead in the user's language, on the danger
// background that the other failure messages share.
void showExportFailure(QWidget* context, const QString& error) {
  AppSnackBar::show(context, ::tr("Export failed: ", "निर्यात विफल: ") + error,
                    {.background = AppColors::color(AppColors::danger)});
}

// Speaks up only when the file was saved but not handed over, since the path is then how the user
// finds it. An empty path means there is no place to name, so nothing is shown.
void showExportOutcome(QWidget* context, bool handedOver, const QString& path) {
  if (handedOver || path.isEmpty()) return;
  AppSnackBar::show(context, ::tr("Saved: ", "सेव हुआ: ") + path);
}

void showImportFailure(QWidget* context, const QString& error) {
  AppSnackBar::show(context, ::tr("Import failed: ", "आयात विफल: ") + error,
                    {.background = AppColors::color(AppColors::danger)});
}

// Kept apart from showImportFailure so that the user can tell a file that could not be read from
// an import that failed.
void showReadFailure(QWidget* context, const QString& error) {
  AppSnackBar::show(context, ::tr("Could not read the file: ", "फ़ाइल पढ़ी नहीं जा सकी: ") + error,
                    {.background = AppColors::color(AppColors::danger)});
}

}  // namespace BulkImportParts
