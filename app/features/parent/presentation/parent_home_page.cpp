/*
 * Builds the parent home: a banner over six tabs for a linked child, or a single message without
 * one. Attendance, homework, results and notices are built once in the constructor from the record
 * read there. The fees and progress tabs get empty areas that `_renderFees` and `_renderProgress`
 * fill, first while the cloud read runs and again when it answers. Both background reads hold the
 * page through a QPointer and stop after the wait if it is gone, so closing the page early is
 * allowed.
 */
#include "features/parent/presentation/parent_home_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/communication/presentation/communication_look.h"
#include "features/communication/presentation/widgets/whatsapp_group_prompt.h"
#include "features/parent/data/parent_data_service.h"
#include "features/parent/data/parent_fees_service.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kParentHomeTag = QStringLiteral("ParentHomePage");
constexpr int kParentBadgeSize = 36;
constexpr int kParentDotSize = 10;

// Takes a percentage, not a fraction: 75 gives "75%" with no decimals and "75.0%" with one.
QString parentShare(double share, int decimals) {
  return kit::fixed(share, decimals) + QLatin1Char('%');
}

// Works on its own copy, so the caller's text keeps its underscores: "Class_8" is shown as "Class
// 8".
QString parentBlanks(QString text) {
  return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

PageColumn* parentTabColumn(const QString& name) {
  return new PageColumn({.width = PageColumn::Width::wide, .name = name});
}

QWidget* parentRow(QWidget* leading, QWidget* middle, QWidget* trailing) {
  return LayoutTools::listRow(leading, middle, trailing, AppSpace::m);
}

// For text that comes from stored or cloud data: the plain format shows characters such as "<" as
// written, where a label could otherwise take them for markup.
AppText* parentPlain(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A row of the attendance tab: a dot in the row's colour, the label and the value in bold.
QWidget* parentStatRow(const BiText& label, int value, QRgb color, const QString& name) {
  // A radius of half the size, 5 for a dot of 10, makes the square surface a circle.
  auto* dot = new PlainSurface({.fill = color, .radius = kParentDotSize / 2.0});
  dot->setFixedSize(kParentDotSize, kParentDotSize);
  auto* valueText = new AppText(BiText(QString::number(value)),
                                {.role = AppType::title, .color = color, .wrap = false, .name = name});
  return parentRow(dot, new AppText(label, {.role = AppType::bodyLarge}), valueText);
}

// A row of label and value (the progress tab, the fees' due date and receipts).
QWidget* parentValueRow(const BiText& label, const QString& value, const QString& name) {
  auto* valueText =
      parentPlain(value, {.role = AppType::bodyLarge.weighted(700), .wrap = false, .name = name});
  return parentRow(nullptr, new AppText(label, {.role = AppType::bodyLarge}), valueText);
}

// How a homework level looks: the letter goes into the round badge in `color` on `fill`, the
// English word into the detail line under the question.
struct ParentLevelLook {
  QString letter;
  QString english;
  QRgb color;
  QRgb fill;
};

ParentLevelLook parentLevelLook(HomeworkLevel level) {
  switch (level) {
    case HomeworkLevel::medium:
      return {QStringLiteral("म"), QStringLiteral("Medium"), AppColors::warning, AppColors::warningFill};
    case HomeworkLevel::advanced:
      return {QStringLiteral("क"), QStringLiteral("Advanced"), AppColors::danger, AppColors::dangerFill};
    // Easy leaves the switch for the final return, which also serves a value none of the cases
    // names, so a look is returned in every case.
    case HomeworkLevel::easy: break;
  }
  return {QStringLiteral("आ"), QStringLiteral("Easy"), AppColors::success, AppColors::successFill};
}

QWidget* parentBadge(const ParentLevelLook& look) {
  const QString& letter = look.letter;
  const QRgb color = look.color;
  auto* badge = new PlainSurface({.fill = look.fill, .radius = kParentBadgeSize / 2.0});
  badge->setFixedSize(kParentBadgeSize, kParentBadgeSize);
  auto* layout = new QVBoxLayout(badge);
  // Without the layout's default margins the letter has the full 36 by 36 badge to be centred in.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AppText(BiText(letter), {.role = AppType::title,
                                                 .color = color,
                                                 .align = Qt::AlignCenter,
                                                 .wrap = false,
                                                 .name = QStringLiteral("parentHomeworkBadge")}));
  return badge;
}

QWidget* parentLines(const QList<QWidget*>& lines) {
  return LayoutTools::stackedLines(lines, AppSpace::xxs);
}

AppCard* parentCard(const QString& name) {
  return new AppCard({.padding = {AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m}, .name = name});
}

QWidget* parentEmptyText(const BiText& text, const QString& name) {
  auto* message = new AppText(text, {.color = AppColors::mutedText, .align = Qt::AlignCenter, .name = name});
  return message;
}

}  // namespace

// Rounds to whole rupees and adds no digit grouping: 125000.2 becomes "₹125000". Paise are
// therefore not visible on this page, though the sums behind it include them.
QString ParentHomePage::money(double rupees) {
  return QStringLiteral("₹") + QString::number(kit::roundToInt(rupees));
}

// Day and month carry no leading zero: 5 August 2025 is "5/8/2025", the same pattern the receipt
// labels use.
QString ParentHomePage::dateText(const kit::LocalDateTime& at) {
  return kit::formatDate(at, u"d/M/yyyy");
}

// The order of the steps matters: the record is read before the tab builders use it, the layouts
// of the fees and progress tabs exist before the fees read starts, and the group holder exists
// before the link is asked for.
ParentHomePage::ParentHomePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("parentHomePage"));
  const AppUser user = container.read(currentUserProvider);
  m_data = container.read(parentDashboardProvider);

  AppPageScaffold::Options frame{.showBackButton = false};
  // The group button comes and goes with its link: it stands in a holder the frame keeps.
  m_groupHolder = new QWidget;
  m_groupHolder->setObjectName(QStringLiteral("parentGroupHolder"));
  auto* holderLayout = new QHBoxLayout(m_groupHolder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  // Hidden until `_loadGroupLink` finds a link, so a school without one leaves no empty holder in
  // the bar.
  m_groupHolder->hide();
  auto* gallery = AppBarActions::icon(
      AppIcons::photoLibrary, [this] { _openRoute("/school_gallery"_screen); },
      BiText("School Gallery", "स्कूल गैलरी"));
  gallery->setObjectName(QStringLiteral("parentGallery"));
  frame.actions = {m_groupHolder, gallery};

  QWidget* body = nullptr;
  // Without a child neither the tabs nor the fees and progress layouts are created, and the fees
  // are not read. Code that touches those members must run in the other branch or after it.
  if (!m_data.hasChild) {
    body = new PageMessage(BiText("No child linked to this account", "इस खाते से कोई बच्चा नहीं जुड़ा"));
    body->setObjectName(QStringLiteral("parentNoChild"));
  } else {
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("parentTabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // The order here must match the order in which the views are added below, since the tab's
    // index is used directly as the page's index: 0 is attendance, 3 fees and 5 progress. A new
    // tab needs its label and its view at the same position.
    const QList<BiText> labels{BiText("Attendance", "उपस्थिति"), BiText("Homework", "गृहकार्य"),
                               BiText("Results", "परिणाम"),     BiText("Fees", "शुल्क"),
                               BiText("Notices", "सूचनाएँ"),      BiText("Progress", "प्रगति")};
    for (const BiText& label : labels) m_tabs->addTab(label.text());
    // The tab bar takes plain strings, so its labels are set again on each language change. The
    // connection has the tab bar as its context and ends with it; the labels are captured by value
    // because the local list is gone by then.
    connect(&AppLocale::hindiListenable(), &AppLocale::changed, m_tabs, [tabs = m_tabs, labels] {
      for (int i = 0; i < labels.size(); ++i) tabs->setTabText(i, labels[i].text());
    });

    m_views = new QStackedWidget;
    m_views->setObjectName(QStringLiteral("parentTabViews"));
    m_views->addWidget(_attendanceTab());
    m_views->addWidget(_homeworkTab());
    m_views->addWidget(_resultsTab());
    PageColumn* fees = parentTabColumn(QStringLiteral("parentFeesTab"));
    // The redrawn content has an area of its own. The stretch below it belongs to the column, so
    // clearing the area leaves the stretch in place.
    auto* feesArea = fees->add(new QWidget);
    m_feesLayout = new QVBoxLayout(feesArea);
    m_feesLayout->setContentsMargins(0, 0, 0, 0);
    m_feesLayout->setSpacing(AppSpace::m);
    fees->addStretch(1);
    m_views->addWidget(fees);
    m_views->addWidget(_noticesTab());
    PageColumn* progress = parentTabColumn(QStringLiteral("parentProgressTab"));
    auto* progressCard = progress->add(parentCard(QStringLiteral("parentProgressCard")));
    // As with the fees, the layout belongs to an inner widget, so a redraw replaces the rows and
    // keeps the card around them.
    m_progressLayout = new QVBoxLayout(progressCard->add(new QWidget));
    m_progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLayout->setSpacing(AppSpace::m);
    progress->addStretch(1);
    m_views->addWidget(progress);
    // The first tab became current before this connection existed; that is no loss, as the stack
    // starts at its first page too.
    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    frame.bottom = m_tabs;

    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_banner());
    column->addWidget(m_views, 1);
    // Must be set before the read starts. If the read finishes without suspending, it has already
    // cleared the flag when the call returns, and setting it afterwards would leave the tab at
    // "Loading…".
    m_feesLoading = true;
    // A read answered at once draws the fees itself; otherwise the tab says it is loading.
    kit::detached(_loadFees(QPointer<ParentHomePage>(this)), kParentHomeTag);
    // Still true means the read is waiting: the fees tab gets its loading text, and the progress
    // tab its local figures with a dash for the fees.
    if (m_feesLoading) {
      _renderFees();
      _renderProgress();
    }
  }
  AppPageScaffold::fill(this, container, BiText("Parent — " + user.name, "अभिभावक — " + user.name), body,
                        frame);
  // Runs for a parent without a linked child as well, since the button stands in the bar and not
  // in the tabs.
  kit::detached(_loadGroupLink(QPointer<ParentHomePage>(this)), kParentHomeTag);
}

// Qt calls this each time the page is shown, not once per page, so the prompt is started again on
// a return to it.
void ParentHomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The prompt itself decides whether it shows (once per school on this machine).
  startWhatsappGroupPrompt(this, m_container);
}

// Uses the page through `self` alone, because the page may be destroyed while the read waits. The
// container reference and the copies are taken before the wait, and the container is not touched
// after it.
QCoro::Task<> ParentHomePage::_loadFees(QPointer<ParentHomePage> self) {
  kit::ProviderContainer& container = self->m_container;
  const AppUser user = container.read(currentUserProvider);
  // A user without a school gives "", which the service answers with none before any query.
  const QString school = user.storedSchoolId().value_or(QString());
  const ParentDashboardData data = self->m_data;
  std::optional<ParentFeeStatus> fees =
      co_await container.read(parentFeesServiceProvider).load(school, data.childId, data.className);
  if (!self) co_return;
  // The result and the flag are stored before drawing, because `_renderFees` reads both and
  // `_renderProgress` reads the result. An empty result is stored too and shows as a failed read.
  self->m_fees = std::move(fees);
  self->m_feesLoading = false;
  self->_renderFees();
  self->_renderProgress();
}

// Adds the group button once the school's link is known. With no link, or with the page gone,
// nothing is added and the holder stays hidden.
QCoro::Task<> ParentHomePage::_loadGroupLink(QPointer<ParentHomePage> self) {
  kit::ProviderContainer& container = self->m_container;
  const AppUser user = container.read(currentUserProvider);
  std::optional<QString> link = co_await container.read(schoolWhatsappGroupProvider).linkFor(user);
  if (!self || !link) co_return;
  self->m_groupLink = link;
  // The button keeps its own copy of the link, as the coroutine's variable ends with this call.
  // The page is captured as a plain pointer, which relies on the button standing in the page's own
  // bar.
  auto* join =
      new IconButton(AppIcons::groups, BiText("Join WhatsApp Group", "WhatsApp ग्रुप में जुड़ें"),
                     [page = self.data(), value = *link] { openWhatsappGroupLink(page->m_container, value); },
                     {.color = CommunicationLook::whatsappGreen,
                      .hover = IconButtonHover::onDark,
                      .iconSize = 24,
                      .boxSize = 40,
                      .fixedSize = true,
                      .name = QStringLiteral("parentWhatsappGroup")});
  self->m_groupHolder->layout()->addWidget(join);
  self->m_groupHolder->show();
}

void ParentHomePage::_openRoute(const QString& route) {
  // Outside a router the lookup gives null and the tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

QWidget* ParentHomePage::_banner() const {
  const AttendanceSummary& a = m_data.attendance;
  // The id stands in when both names are empty, as for a child found in no roster. One name is
  // enough to use the "Hindi / English" form.
  const QString name = m_data.childNameHindi.isEmpty() && m_data.childName.isEmpty()
                           ? m_data.childId
                           : m_data.childNameHindi + QStringLiteral(" / ") + m_data.childName;
  const QString share = parentShare(a.share(), 0);
  const QString klass = parentBlanks(m_data.className);
  auto* banner = new BrandHero(BiText(name), BiText(klass + QStringLiteral(" · Attendance ") + share,
                                                    klass + QStringLiteral(" · उपस्थिति ") + share));
  banner->setObjectName(QStringLiteral("parentBanner"));
  return banner;
}

// The rows, the bar and the overall line come from one summary, so they agree with each other.
// Nothing here is redrawn later; the figures are those read when the page was built.
QWidget* ParentHomePage::_attendanceTab() const {
  const AttendanceSummary& a = m_data.attendance;
  PageColumn* column = parentTabColumn(QStringLiteral("parentAttendanceTab"));
  AppCard* card = column->add(parentCard(QStringLiteral("parentAttendanceCard")));
  card->column()->setSpacing(AppSpace::m);
  card->add(parentStatRow(BiText("Present", "उपस्थित"), a.present, AppColors::success,
                          QStringLiteral("parentPresent")));
  card->add(parentStatRow(BiText("Absent", "अनुपस्थित"), a.absent, AppColors::danger,
                          QStringLiteral("parentAbsent")));
  card->add(parentStatRow(BiText("Late", "देर से"), a.late, AppColors::warning, QStringLiteral("parentLate")));
  card->add(parentStatRow(BiText("Total Days", "कुल दिन"), a.total, AppColors::primary,
                          QStringLiteral("parentTotal")));
  auto* bar = card->add(new ProgressLine(AppColors::outlineVariant, AppColors::success, 8));
  bar->setObjectName(QStringLiteral("parentAttendanceBar"));
  // The bar takes a fraction from 0 to 1, whereas `share` gives a percentage: 18 present of 20
  // days fill 0.9 and read "90.0%" below. The test avoids dividing by zero when there are no
  // records. Late days count in the total but not as present, so they lower both figures.
  bar->setFraction(a.total < 1 ? 0.0 : static_cast<qreal>(a.present) / a.total);
  const QString share = parentShare(a.share(), 1);
  card->add(new AppText(BiText(QStringLiteral("Overall: ") + share, QStringLiteral("कुल: ") + share),
                        {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("parentOverall")}));
  column->addStretch(1);
  return column;
}

QWidget* ParentHomePage::_homeworkTab() const {
  PageColumn* column = parentTabColumn(QStringLiteral("parentHomeworkTab"));
  // No return is needed after the message: the loop has nothing to go through, and the stretch
  // still keeps the message at the top.
  if (m_data.homework.isEmpty()) {
    column->add(parentEmptyText(BiText("No homework assigned today.", "आज कोई होमवर्क नहीं।"),
                                QStringLiteral("parentNoHomework")));
  }
  for (const HomeworkItem& item : m_data.homework) {
    const ParentLevelLook look = parentLevelLook(item.level);
    AppCard* card = column->add(parentCard(QStringLiteral("parentHomeworkCard")));
    // At most two lines, cut with an ellipsis.
    auto* question = new BrandText(BiText(item.question), AppType::bodyLarge.weighted(600),
                                   AppColors::color(AppColors::onSurface), 2);
    question->setObjectName(QStringLiteral("parentHomeworkQuestion"));
    auto* detail =
        parentPlain(item.subject + QStringLiteral(" · ") + look.english,
                    {.color = AppColors::secondaryText, .name = QStringLiteral("parentHomeworkDetail")});
    // Done and pending items differ in icon, colour and object name, so a lookup by object name
    // finds the items of one state.
    auto* mark =
        new AppIconView(item.isDone ? AppIcons::checkCircle : AppIcons::schedule,
                        {.size = 24, .color = item.isDone ? AppColors::success : AppColors::warning});
    mark->setObjectName(item.isDone ? QStringLiteral("parentHomeworkDone")
                                    : QStringLiteral("parentHomeworkPending"));
    card->add(parentRow(parentBadge(look), parentLines({question, detail}), mark));
  }
  column->addStretch(1);
  return column;
}

QWidget* ParentHomePage::_resultsTab() const {
  PageColumn* column = parentTabColumn(QStringLiteral("parentResultsTab"));
  if (m_data.quizResults.isEmpty()) {
    column->add(parentEmptyText(BiText("No quiz results yet.", "अभी कोई परिणाम नहीं।"),
                                QStringLiteral("parentNoResults")));
  }
  // Keeps the order of the record, which is newest first and holds ten at most.
  for (const QuizResult& result : m_data.quizResults) {
    AppCard* card = column->add(parentCard(QStringLiteral("parentResultCard")));
    auto* emoji = new AppText(BiText(result.gradeEmoji()), {.role = AppType::headline, .wrap = false});
    auto* chapter = parentPlain(parentBlanks(result.chapterName), {.role = AppType::bodyLarge.weighted(600)});
    // A score of 8 out of 10 in Maths reads "Maths · 8/10"; the grade beside it is worked out by
    // the result itself.
    auto* detail =
        parentPlain(result.subject + QStringLiteral(" · ") + QString::number(result.score) +
                        QLatin1Char('/') + QString::number(result.total),
                    {.color = AppColors::secondaryText, .name = QStringLiteral("parentResultDetail")});
    auto* grade = new AppText(BiText(result.grade()), {.role = AppType::title,
                                                       .color = AppColors::primary,
                                                       .wrap = false,
                                                       .name = QStringLiteral("parentResultGrade")});
    card->add(parentRow(emoji, parentLines({chapter, detail}), grade));
  }
  column->addStretch(1);
  return column;
}

// Has no text for an empty list, unlike homework and results, because `notices` returns two
// entries on each call.
QWidget* ParentHomePage::_noticesTab() const {
  PageColumn* column = parentTabColumn(QStringLiteral("parentNoticesTab"));
  for (const SchoolNotice& notice : m_data.notices) {
    AppCard* card = column->add(parentCard(QStringLiteral("parentNoticeCard")));
    auto* icon = new AppIconView(AppIcons::campaign, {.size = 28, .color = AppColors::brandAccent});
    auto* title =
        parentPlain(notice.titleHindi + QStringLiteral(" / ") + notice.title,
                    {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("parentNoticeTitle")});
    // The date goes on a line of its own; plain text format keeps the line break.
    auto* body = parentPlain(notice.body + QLatin1Char('\n') + dateText(notice.date),
                             {.color = AppColors::secondaryText, .name = QStringLiteral("parentNoticeBody")});
    card->add(parentRow(icon, parentLines({title, body}), nullptr));
  }
  column->addStretch(1);
  return column;
}

// Can be called again at any time: it clears the area first, so the new content replaces the old.
// It draws one of three states, loading, failed or the figures.
void ParentHomePage::_renderFees() {
  LayoutTools::clearLater(m_feesLayout->parentWidget());
  // Tested before the result, because `m_fees` is empty both during the read and after a failed
  // one; the flag alone tells them apart.
  if (m_feesLoading) {
    m_feesLayout->addWidget(
        parentEmptyText(BiText("Loading…", "लोड हो रहा है…"), QStringLiteral("parentFeesLoading")));
    return;
  }
  if (!m_fees) {
    // A failed read shows no figures at all rather than figures that may be wrong.
    m_feesLayout->addWidget(
        parentEmptyText(BiText("Could not load fees", "शुल्क लोड नहीं हुआ"), QStringLiteral("parentFeesFailed")));
    return;
  }
  // From here on `m_fees` holds a value, which the dereferences below rely on.
  auto* summary = parentCard(QStringLiteral("parentFeesCard"));
  summary->add(new AppText(
      BiText(QStringLiteral("Paid: ") + money(m_fees->paid), QStringLiteral("भुगतान: ") + money(m_fees->paid)),
      {.role = AppType::title, .color = AppColors::success, .name = QStringLiteral("parentPaid")}));
  summary->add(new AppText(
      BiText(QStringLiteral("Pending: ") + money(m_fees->pending),
             QStringLiteral("बकाया: ") + money(m_fees->pending)),
      {.role = AppType::title, .color = AppColors::danger, .name = QStringLiteral("parentPending")}));
  m_feesLayout->addWidget(summary);
  // The payments page is a screen of its own; until it is built its button stays hidden.
  if (ScreenEntries::shows("/parent_payments"_screen)) {
    auto* pay = new AppButton(BiText("Pay Fees & History", "भुगतान व इतिहास"),
                              [this] { _openRoute("/parent_payments"_screen); }, {.icon = AppIcons::history});
    pay->setObjectName(QStringLiteral("parentPayFees"));
    m_feesLayout->addWidget(pay);
  }
  auto* rows = parentCard(QStringLiteral("parentFeeRows"));
  rows->column()->setSpacing(AppSpace::s);
  // A dash stands for no structure due today or later, which says nothing about the pending
  // amount: past structures can still be owed.
  rows->add(parentValueRow(BiText("Next Due", "अगली देय तिथि"),
                           m_fees->nextDue ? dateText(*m_fees->nextDue) : QStringLiteral("—"),
                           QStringLiteral("parentNextDue")));
  // One row per payment, newest first as the service sorted them, with the receipt label on the
  // left and the amount on the right.
  for (const FeeReceiptSummary& receipt : m_fees->receipts)
    rows->add(parentValueRow(BiText(receipt.label), money(receipt.amount), QStringLiteral("parentReceipt")));
  m_feesLayout->addWidget(rows);
}

// Draws the progress card from the local record and the fees result. It does not look at the
// loading flag, so the fees row shows a dash both while the read runs and after it failed.
void ParentHomePage::_renderProgress() {
  LayoutTools::clearLater(m_progressLayout->parentWidget());
  int done = 0;
  // Counts the finished items for the "done/all" text: two done of three read "2/3", and an empty
  // list reads "0/0".
  for (const HomeworkItem& item : m_data.homework) done += item.isDone ? 1 : 0;
  m_progressLayout->addWidget(parentValueRow(BiText("Attendance", "उपस्थिति"),
                                             parentShare(m_data.attendance.share(), 0),
                                             QStringLiteral("parentProgressAttendance")));
  m_progressLayout->addWidget(
      parentValueRow(BiText("Homework Done", "होमवर्क पूर्ण"),
                     QString::number(done) + QLatin1Char('/') + QString::number(m_data.homework.size()),
                     QStringLiteral("parentProgressHomework")));
  // Counts the results the page holds, so it stops at ten even when more quizzes are stored.
  m_progressLayout->addWidget(parentValueRow(BiText("Quiz Results", "क्विज़ परिणाम"),
                                             QString::number(m_data.quizResults.size()),
                                             QStringLiteral("parentProgressQuizzes")));
  // Uses the same pending amount and rounding as the fees tab; as both are redrawn together after
  // the read, the two tabs show the same figure.
  m_progressLayout->addWidget(parentValueRow(BiText("Fees Pending", "बकाया शुल्क"),
                                             m_fees ? money(m_fees->pending) : QStringLiteral("—"),
                                             QStringLiteral("parentProgressFees")));
}
