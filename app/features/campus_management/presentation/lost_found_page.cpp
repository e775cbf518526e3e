/*
 * Builds a page with a report form above a live list of lost and found reports, and asks a matcher
 * for suggestions on a single report. The constructor lays out form and board, then subscribes to
 * the school's feed; each delivery replaces m_shown and rebuilds the cards from it. Cards and
 * showMatches() refer to a report by its index in m_shown. Saving and matching run as detached
 * coroutines that hold the page through a QPointer, since the page may be destroyed while they
 * wait. Without a school the page stops at a message and opens no feed.
 */
#include "features/campus_management/presentation/lost_found_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/data/campus_lost_found_ai_service.h"
#include "features/campus_management/presentation/campus_board.h"
#include "features/campus_management/presentation/campus_look.h"
#include "features/campus_management/presentation/campus_page_task.h"
#include "kit/async.h"
#include "kit/format.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString kLostFoundPageTag = QStringLiteral("LostFoundPage");
const QString kLostKind = QStringLiteral("lost");
const QString kFoundKind = QStringLiteral("found");

BiText reportButtonLabel(bool lost) {
  return lost ? BiText("Report Lost") : BiText("Report Found");
}

// The suggestions as rows: the matched report's title and its share of the words below it.
QWidget* lostFoundMatchList(const QList<LostFoundMatch>& matches) {
  // The widget is created without a parent; _aiMatch() hands it on as the dialog's content. Row
  // numbers in the object names start at 0 and follow the order the matcher returned.
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("lostFoundMatches"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  if (matches.isEmpty()) {
    column->addWidget(new AppText(BiText("No matches found"), {.name = QStringLiteral("lostFoundNoMatch")}));
    return list;
  }
  for (int i = 0; i < matches.size(); ++i) {
    auto* row = new QVBoxLayout;
    row->setSpacing(AppSpace::xxs);
    row->addWidget(new AppText(BiText(matches[i].item.title),
                               {.role = AppType::bodyLarge.weighted(600),
                                .name = QStringLiteral("lostFoundMatchTitle:%1").arg(i)}));
    row->addWidget(new AppText(BiText(LostFoundPage::matchText(matches[i].score)),
                               {.role = AppType::caption,
                                .color = AppColors::secondaryText,
                                .name = QStringLiteral("lostFoundMatchScore:%1").arg(i)}));
    column->addLayout(row);
  }
  return list;
}

}  // namespace

// Rounds to the nearest whole percent: 0.666 becomes 66.6 and then "67% match", while
// storedScoreText() gives "AI 66%" for the same score.
QString LostFoundPage::matchText(double score) {
  return QString::number(kit::roundToInt(score * 100)) + QStringLiteral("% match");
}

// Truncation drops the fraction, so 0.999 shows as "AI 99%" instead of being rounded up to 100.
QString LostFoundPage::storedScoreText(double score) {
  return QStringLiteral("AI ") + QString::number(static_cast<qint64>(std::trunc(score * 100))) + u'%';
}

LostFoundPage::LostFoundPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("lostFoundPage"));
  // An empty id stands for "no school selected"; the end of this constructor and report() both
  // test for it. The id is read once, so a page keeps the school it was built with.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(QString());

  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("lostFoundColumn")});
  auto* form = column->add(new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("lostFoundForm")}));
  form->column()->setSpacing(AppSpace::m);
  // The callback reaches m_report through _chooseKind(), and that pointer is still null here. It
  // must therefore not run before the button below has been built.
  m_kind = form->add(new SegmentedChoice({{kLostKind, BiText("Lost")}, {kFoundKind, BiText("Found")}}, kLostKind,
                                         [this](const QString& kind) { _chooseKind(kind); }));
  m_kind->setObjectName(QStringLiteral("lostFoundKind"));
  m_title = form->add(new TextField({.label = BiText("Item Title"), .name = QStringLiteral("lostFoundTitle")}));
  m_description =
      form->add(new TextField({.label = BiText("Description"), .name = QStringLiteral("lostFoundDescription")}));
  m_name = form->add(new TextField({.label = BiText("Your Name"), .name = QStringLiteral("lostFoundName")}));
  // The label starts as "Report Lost" because the choice above starts on kLostKind; the two
  // initial values have to be changed together.
  m_report = form->add(new CommonPrimaryButton(reportButtonLabel(true), [this] { report(); },
                                               {.icon = AppIcons::add}),
                       0, Qt::AlignLeft);
  m_report->setObjectName(QStringLiteral("lostFoundReport"));

  // The board is given the column after the form was added and before the stretch, which keeps the
  // order form, board, empty space.
  m_board = std::make_unique<CampusBoard>(column, BiText("No items reported"), QStringLiteral("lostFoundBoard"),
                                          AppSpace::s, QStringLiteral("lostFoundMessage"));
  column->addStretch();

  AppPageScaffold::fill(this, container, BiText("Lost & Found", "खोया-पाया"), column);

  // Nothing is asked of the cloud without a school to ask about.
  if (m_schoolId.isEmpty()) {
    m_board->setMessage(BiText("No school selected.", "कोई स्कूल चुना नहीं गया।"));
    return;
  }
  // Subscribing comes last, when the board that the listener writes to exists. The listener is
  // registered with this page as its context.
  m_feed = container.read(campusFirestoreServiceProvider).watchLostFound(m_schoolId);
  m_feed->listen(this, [this](const CampusFeed<LostFoundItem>& feed) {
    // m_shown must be replaced before _render(), because the row builder reads its reports from
    // there. The rows are rendered whether or not the feed carries an error.
    m_shown = feed.items;
    m_board->showError(feed.error);
    _render();
  });
}

// Defined here and not in the header, where CampusBoard is only forward declared: unique_ptr needs
// the complete type to delete it.
LostFoundPage::~LostFoundPage() = default;

bool LostFoundPage::_lostChosen() const {
  return m_kind->selected() == kLostKind;
}

// The selection is set first because _lostChosen() reads it back from the control; in the other
// order the button would get the label of the previous kind.
void LostFoundPage::_chooseKind(const QString& kind) {
  m_kind->setSelected(kind);
  m_report->setLabel(reportButtonLabel(_lostChosen()));
}

// The board receives a row count and a builder that turns an index into a card, so the count has
// to come from the same list the builder indexes.
void LostFoundPage::_render() {
  m_board->showRows(static_cast<int>(m_shown.size()), [this](int i) { return _card(m_shown[i], i); });
}

// The index goes into the object names and into the match button's callback. It is a position, not
// an identity: it means whatever report m_shown holds there when the button is pressed.
QWidget* LostFoundPage::_card(const LostFoundItem& item, int index) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s},
                            .name = QStringLiteral("lostFoundCard:%1").arg(index)});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(item.isLostReport ? CampusLook::lostIcon : CampusLook::foundIcon,
                                 {.size = 28, .color = CampusLook::reportIcon}),
                 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(item.title), {.role = AppType::bodyLarge.weighted(600),
                                                    .name = QStringLiteral("lostFoundTitle:%1").arg(index)}));
  const QString kind = item.isLostReport ? QStringLiteral("Lost") : QStringLiteral("Found");
  texts->addWidget(new AppText(BiText(kind + QStringLiteral(" · ") + item.reporterName),
                               {.role = AppType::caption,
                                .color = AppColors::secondaryText,
                                .name = QStringLiteral("lostFoundSubtitle:%1").arg(index)}));
  row->addLayout(texts, 1);
  // Tests whether a score is present, not its size: a stored score of 0 still gives the chip "AI
  // 0%". A report with a stored score has no match button.
  if (item.aiMatchScore) {
    row->addWidget(new AppChip(BiText(storedScoreText(*item.aiMatchScore)),
                               {.name = QStringLiteral("lostFoundScore:%1").arg(index)}),
                   0, Qt::AlignVCenter);
  } else {
    row->addWidget(new IconButton(CampusLook::matchIcon, BiText("AI Match Suggestions"),
                                  [this, index] { showMatches(index); },
                                  {.color = AppColors::primary, .name = QStringLiteral("lostFoundMatch:%1").arg(index)}),
                   0, Qt::AlignVCenter);
  }
  card->column()->addLayout(row);
  return card;
}

QString LostFoundPage::messageText() const {
  return m_board->messageText();
}

void LostFoundPage::_fail(const QString& message) {
  AppSnackBar::show(this, message, {.background = AppColors::color(AppColors::danger)});
}

// Checks the form, then starts the save without waiting for it. The school check comes first and
// returns silently.
void LostFoundPage::report() {
  if (m_schoolId.isEmpty()) return;
  // A report nobody can name on the board is not saved; the field says why.
  if (m_title->text().trimmed().isEmpty()) {
    const BiText required("Item Title is required");
    m_title->setError(required);
    _fail(required.text());
    return;
  }
  // Clears the error left by an earlier attempt, now that the title has passed.
  m_title->setError(std::nullopt);
  // The trimmed title serves the check alone; the text is stored as typed, so " Blue bag " keeps
  // its spaces. Description and name may be empty. The fields are read here, so typing during the
  // save does not alter the report.
  LostFoundItem item{.schoolId = m_schoolId,
                     .isLostReport = _lostChosen(),
                     .title = m_title->text(),
                     .description = m_description->text(),
                     .reporterName = m_name->text(),
                     .reporterContact = QString(),
                     .status = LostFoundStatus::reported,
                     .reportedAt = kit::LocalDateTime::now()};
  kit::detached(_report(QPointer<LostFoundPage>(this), std::move(item)), kLostFoundPageTag);
}

// True means the matching was started, not that suggestions were found or a dialog opened. The
// report is copied into the coroutine, so a feed update that replaces m_shown meanwhile cannot
// change it.
bool LostFoundPage::showMatches(int index) {
  if (index < 0 || index >= m_shown.size()) return false;
  kit::detached(_aiMatch(QPointer<LostFoundPage>(this), m_shown[index]), kLostFoundPageTag);
  return true;
}

// Saves first and asks the matcher only if the save gave a result. Being static, it has no
// implicit page pointer that could dangle; everything goes through the QPointer.
QCoro::Task<> LostFoundPage::_report(QPointer<LostFoundPage> page, LostFoundItem item) {
  if (!page) co_return;
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  CampusLostFoundAi& matcher = page->m_container.read(campusLostFoundAiProvider);
  // Copied out of the page before the first wait, because the page may be gone when the matcher is
  // called.
  const QString schoolId = page->m_schoolId;
  const std::optional<QString> saved = co_await campusPageStep(page, store.reportLostFound(item));
  if (!saved) co_return;
  const std::optional<QList<LostFoundMatch>> matches = co_await campusPageStep(page, matcher.suggestMatches(schoolId, item));
  // The page is checked again after the wait. An empty list ends quietly here, whereas _aiMatch()
  // opens its dialog to say that nothing matched.
  if (!page || !matches || matches->isEmpty()) co_return;
  AppSnackBar::show(page, QStringLiteral("AI found %1 possible match(es)").arg(matches->size()));
}

QCoro::Task<> LostFoundPage::_aiMatch(QPointer<LostFoundPage> page, LostFoundItem item) {
  if (!page) co_return;
  CampusLostFoundAi& matcher = page->m_container.read(campusLostFoundAiProvider);
  const QString schoolId = page->m_schoolId;
  const std::optional<QList<LostFoundMatch>> matches = co_await campusPageStep(page, matcher.suggestMatches(schoolId, item));
  if (!page || !matches) co_return;
  // The list is built only after the page check, so no parentless widget is created for a page
  // that has gone.
  AppDialog::open(page, {.title = BiText("AI Match Suggestions"),
                         .content = lostFoundMatchList(*matches),
                         .buttons = {{.label = BiText("Close")}},
                         .name = QStringLiteral("lostFoundSuggestions")});
}
