/*
 * Builds the administrators' page of four tabs and keeps their contents up to date. Posts and
 * audit records are pushed by streams that the tab builders subscribe to, while the AI analysis
 * and the backup status are fetched on demand by coroutines. Fetched results are stored in members
 * first and then drawn by the matching render method, which clears its area and builds it again.
 * The coroutines are static and hold the page through a QPointer, since it may be closed while
 * they wait. Submitting or deciding a post does not edit the list; the change shows when the post
 * stream delivers it.
 */
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/logging/app_logger.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTabBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kNgoAdminPageTag = QStringLiteral("NgoAdminEcosystemPage");
constexpr int kNgoAdminAuditLimit = 100;

AppText* ngoAdminHeading(const QString& text) {
  // Scaled with the display mode like the lines under it (a section title keeps its size on the board).
  return new AppText(BiText(text), {.role = AppType::title});
}

// A label on the left and its value in bold on the right.
QWidget* ngoAdminInfo(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  // The stretch gives the label the spare width, which pushes the value to the right edge.
  layout->addWidget(new AppText(BiText(label)), 1);
  layout->addWidget(ngoPlainText(value, {.role = AppType::body.weighted(700), .wrap = false}));
  return row;
}

// An icon before one line of text.
QWidget* ngoAdminIconLine(AppIcon icon, QRgb color, const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
  layout->setSpacing(AppSpace::s);
  layout->addWidget(new AppIconView(icon, {.size = 20, .color = color}), 0, Qt::AlignVCenter);
  layout->addWidget(ngoPlainText(text), 1);
  return row;
}

// A post's text in at most two lines, the second cut with an ellipsis.
class NgoAdminPostText : public AppText {
 public:
  explicit NgoAdminPostText(const QString& text) : AppText(BiText(text), {.role = AppType::bodyLarge}) {
    // Post text is typed by users, so markup in it stays literal. The inherited measuring then
    // also works on the same plain characters that paintEvent draws.
    setTextFormat(Qt::PlainText);
  }
  // Caps the wrapped height at two lines. With a line spacing of 20, a text that needs 60 gets 40,
  // and one that needs 20 keeps 20.
  int heightForWidth(int width) const override {
    return std::min(AppText::heightForWidth(width), 2 * fontMetrics().lineSpacing());
  }
  // The same cap as in heightForWidth, so the preferred size does not ask for room that paintEvent
  // leaves empty.
  QSize sizeHint() const override {
    const QSize hint = AppText::sizeHint();
    return {hint.width(), std::min(hint.height(), 2 * fontMetrics().lineSpacing())};
  }

 protected:
  // Takes the place of the inherited painting and breaks the lines itself: the first is drawn as
  // it was broken, the second either whole or, when more text follows, shortened with an ellipsis.
  // The cap of two lines must match heightForWidth and sizeHint.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    QTextLayout layout(text(), font());
    layout.setTextOption(QTextOption(Qt::AlignLeft));
    layout.beginLayout();
    qreal y = 0;
    for (int n = 0; n < 2; ++n) {
      QTextLine line = layout.createLine();
      // No text is left after the first line, so a short post stops here.
      if (!line.isValid()) break;
      line.setLineWidth(width());
      // True when the second line does not reach the end of the text. If it starts at 50 and holds
      // 48 characters, a text of 120 is cut because 98 < 120, while a text of 98 is drawn whole.
      const bool last = n == 1 && line.textStart() + line.textLength() < text().size();
      if (last) {
        // Elides all the text from the start of this line, not just the line's own part: that part
        // was broken to fit the width and would get no ellipsis.
        const QString rest = metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, width());
        painter.drawText(QPointF(0, y + metrics.ascent()), rest);
        break;
      }
      // drawText takes the baseline, so the ascent is added to the line's top. Trimming removes
      // the space left at the point where the line was broken.
      painter.drawText(QPointF(0, y + metrics.ascent()),
                       text().mid(line.textStart(), line.textLength()).trimmed());
      y += metrics.lineSpacing();
    }
    layout.endLayout();
  }
};

}  // namespace

NgoAdminEcosystemPage::NgoAdminEcosystemPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ngoAdminEcosystemPage"));
  // The tab names are English in both languages.
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(this, container, BiText("NGO Admin", "प्रशासन"),
                                                         {{BiText("Social"), _socialTab()},
                                                          {BiText("Compliance"), _complianceTab()},
                                                          {BiText("AI Analytics"), _aiTab()},
                                                          {BiText("Backup"), _backupTab()}},
                                                         {.name = QStringLiteral("ngoAdmin")});
  m_tabs = parts.tabs;
  // Comes after the tabs are built, because the result is drawn into m_backupArea, which
  // _backupTab creates.
  _loadBackup();
}

QWidget* NgoAdminEcosystemPage::_socialTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("ngoAdminSocial")});
  column->add(new AppText(BiText("Social Media — Admin approval required before publishing"),
                          {.role = AppType::bodyLarge.weighted(600)}));
  m_postField =
      new TextArea({.label = BiText("Post content"), .lines = 3, .name = QStringLiteral("ngoAdminPost")});
  column->add(m_postField);
  m_platform = new SelectBox({.name = QStringLiteral("ngoAdminPlatform")});
  QList<SelectOption> platforms;
  // The option's value is the platform's name, which _submit compares to find the enumerator
  // again. A platform added here must be added to the loop there too.
  for (SocialPlatform p : {SocialPlatform::facebook, SocialPlatform::instagram, SocialPlatform::twitter})
    platforms.append({nameOf(p), BiText(nameOf(p))});
  m_platform->setChoices(platforms, nameOf(SocialPlatform::facebook));
  column->add(m_platform);
  m_submit = new CommonPrimaryButton(BiText("Submit for Approval"), [this] { _submit(); });
  m_submit->setObjectName(QStringLiteral("ngoAdminSubmit"));
  column->add(m_submit, 0, Qt::AlignLeft);
  column->add(new AppDivider);
  m_postList = ngoListArea(column);
  column->addStretch();
  m_postStream = m_container.read(ngoEcosystemServiceProvider).watchSocialPosts();
  // Subscribed once m_postList exists, since _renderPosts fills that layout.
  m_postSubscription = m_postStream->listen([this](const NgoFeed<SocialPostDraft>& feed) {
    // A failed read keeps what is shown.
    if (!feed.error) _renderPosts(feed.items);
  });
  return column;
}

// The viewer is read once, while the tab is built, and the audit stream is opened for that user. A
// feed with an error is skipped, so the lines already shown stay.
QWidget* NgoAdminEcosystemPage::_complianceTab() {
  auto* column =
      new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("ngoAdminCompliance")});
  column->add(ngoAdminHeading(QStringLiteral("Audit & Compliance — records cannot be deleted")));
  column->add(new AppText(BiText("Donations · Expenses · Certificates · User Activities"),
                          {.color = AppColors::secondaryText}));
  m_auditList = ngoListArea(column);
  column->addStretch();
  // Only the records this viewer may read: an NGO administrator's NGO, everything for a super
  // administrator.
  m_auditStream = m_container.read(auditLogServiceProvider)
                      .watchRecentFor(m_container.read(currentUserProvider), kNgoAdminAuditLimit);
  m_auditSubscription = m_auditStream->listen([this](const AuditFeed<AuditEntry>& feed) {
    if (!feed.error) _renderAudit(feed.entries);
  });
  return column;
}

QWidget* NgoAdminEcosystemPage::_aiTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("ngoAdminAi")});
  column->add(ngoAdminHeading(QStringLiteral("AI Impact Analytics")));
  column->add(new AppText(BiText("Donation trends · School improvement · Student outcomes"),
                          {.color = AppColors::secondaryText}));
  m_runAi = new CommonPrimaryButton(BiText("Run AI Analysis"), [this] { _runAi(); },
                                    {.labelWhileLoading = true, .icon = AppIcons::insights});
  m_runAi->setObjectName(QStringLiteral("ngoAdminRunAi"));
  column->add(m_runAi, 0, Qt::AlignLeft);
  // The results get a widget of their own, so _renderInsight can clear them without touching the
  // headings and the button. It stays empty until an analysis has finished.
  auto* area = new QWidget;
  m_insightArea = new QVBoxLayout(area);
  m_insightArea->setContentsMargins(0, 0, 0, 0);
  m_insightArea->setSpacing(AppSpace::xs);
  column->add(area);
  column->addStretch();
  return column;
}

QWidget* NgoAdminEcosystemPage::_backupTab() {
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("ngoAdminBackup")});
  column->add(ngoAdminHeading(QStringLiteral("Auto Backup & Disaster Recovery")));
  column->add(new AppText(BiText("Daily backup of NGO and School data to secure cloud storage"),
                          {.color = AppColors::secondaryText}));
  // A separate area for the same reason as in _aiTab: _renderBackup clears it while the button and
  // the notes around it stay.
  auto* area = new QWidget;
  m_backupArea = new QVBoxLayout(area);
  m_backupArea->setContentsMargins(0, 0, 0, 0);
  m_backupArea->setSpacing(0);
  column->add(area);
  m_refresh = new CommonPrimaryButton(BiText("Refresh Status"), [this] { _loadBackup(); },
                                      {.icon = AppIcons::refresh});
  m_refresh->setObjectName(QStringLiteral("ngoAdminRefreshBackup"));
  column->add(m_refresh, 0, Qt::AlignLeft);
  column->add(new AppText(
      BiText("Cloud Function `dailyNgoBackup` runs daily at 2 AM IST. Deploy functions to enable."),
      {.role = AppType::caption, .color = AppColors::secondaryText}));
  column->addStretch();
  return column;
}

// Rebuilds the list from the whole feed instead of patching single cards. m_postRows and
// m_decideButtons are rebuilt in the same pass, so they describe the cards on the screen.
void NgoAdminEcosystemPage::_renderPosts(const QList<SocialPostDraft>& posts) {
  ngoClearList(m_postList);
  m_postRows.clear();
  // The pointers in this map lead to buttons on the cards just cleared, so they must go with them.
  m_decideButtons.clear();
  for (const SocialPostDraft& post : posts) {
    // A post that is already approved or rejected gets no buttons and no entry in m_decideButtons,
    // which makes decide() return false for it.
    const bool pending = post.status == SocialPostStatus::pending;
    const QString line = nameOf(post.platform) + QStringLiteral(" · ") + nameOf(post.status);
    QList<QWidget*> ends;
    if (pending) {
      NgoEcosystemService* store = &m_container.read(ngoEcosystemServiceProvider);
      const QString id = post.id;
      // Makes the click handler for one status. The id is captured as a copy because post refers
      // to an item of the feed, which need not exist any more when the button is clicked.
      auto decideWith = [this, store, id](SocialPostStatus status) {
        return [this, store, id, status] {
          kit::detached(_decide(QPointer<NgoAdminEcosystemPage>(this), store, id, status), kNgoAdminPageTag);
        };
      };
      auto* tick =
          new IconButton(AppIcons::checkCircle, BiText("Approve"), decideWith(SocialPostStatus::approved),
                         {.color = AppColors::success, .name = QStringLiteral("ngoAdminApprove")});
      auto* cross = new IconButton(AppIcons::cancel, BiText("Reject"), decideWith(SocialPostStatus::rejected),
                                   {.color = AppColors::danger, .name = QStringLiteral("ngoAdminReject")});
      ends = {tick, cross};
      // The tick goes first and the cross second; decide() picks between them by that order.
      m_decideButtons.insert(post.id, {tick, cross});
    }
    m_postList->addWidget(ngoRowCard(QStringLiteral("ngoAdminPostCard"), nullptr,
                                     {new NgoAdminPostText(post.content),
                                      new AppText(BiText(line), {.color = AppColors::secondaryText})},
                                     ends));
    m_postRows.append({post.id, post.content, line, pending});
  }
}

// Clicks the real button, so a call takes the same path as a tap. True means that a button was
// found and clicked, not that the store accepted the decision, which _decide learns later.
bool NgoAdminEcosystemPage::decide(const QString& postId, bool approve) {
  const auto found = m_decideButtons.constFind(postId);
  if (found == m_decideButtons.constEnd()) return false;
  (approve ? found->first : found->second)->click();
  return true;
}

// Draws two lines for an entry and records the same texts in m_auditRows. An entry with action
// "update" on a "donation" has the title "update — donation"; the actor's name and the entity's id
// stand below it.
void NgoAdminEcosystemPage::_renderAudit(const std::vector<AuditEntry>& entries) {
  ngoClearList(m_auditList);
  m_auditRows.clear();
  for (const AuditEntry& entry : entries) {
    const QString title = entry.action + QStringLiteral(" — ") + entry.entityType;
    const QString below = entry.actorName + QStringLiteral(" · ") + entry.entityId;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ngoAdminAuditRow"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
    layout->setSpacing(0);
    layout->addWidget(ngoPlainText(title, {.role = AppType::body.weighted(600)}));
    layout->addWidget(ngoPlainText(below, {.role = AppType::caption, .color = AppColors::secondaryText}));
    m_auditList->addWidget(row);
    m_auditRows.append({title, below});
  }
}

void NgoAdminEcosystemPage::_submit() {
  SocialPostDraft draft;
  draft.ngoId = kNgoEcosystemNgoId;
  draft.content = m_postField->text();
  const std::optional<QString> chosen = m_platform->value();
  // Turns the chosen name back into its enumerator. An empty choice equals none of the names, so
  // draft.platform then keeps its initial value.
  for (SocialPlatform p : {SocialPlatform::facebook, SocialPlatform::instagram, SocialPlatform::twitter}) {
    if (chosen == nameOf(p)) draft.platform = p;
  }
  // Pending is the status for which _renderPosts offers the tick and the cross.
  draft.status = SocialPostStatus::pending;
  draft.createdAt = kit::LocalDateTime::now();
  // The draft is moved into the coroutine, which owns it from then on and needs nothing from this
  // call.
  kit::detached(_save(QPointer<NgoAdminEcosystemPage>(this), &m_container.read(ngoEcosystemServiceProvider),
                      std::move(draft)),
                kNgoAdminPageTag);
}

QCoro::Task<> NgoAdminEcosystemPage::_save(QPointer<NgoAdminEcosystemPage> page, NgoEcosystemService* store,
                                           SocialPostDraft draft) {
  // Tells a finished write from a swallowed failure, as both reach the lines after the try block.
  bool saved = false;
  try {
    co_await store->addSocialDraft(std::move(draft));
    saved = true;
  } catch (...) {
    // A post that cannot be saved keeps its text in the field.
  }
  // The field is emptied after the store has taken the post, and just when the page still exists.
  if (page && saved) page->m_postField->setText(QString());
}

// The id is taken by value so that it lives in the coroutine while the update is awaited. Success
// changes nothing on the page here; the new status arrives through the post stream. An exception
// not derived from std::exception goes on to the detached task.
QCoro::Task<> NgoAdminEcosystemPage::_decide(QPointer<NgoAdminEcosystemPage> page, NgoEcosystemService* store,
                                             QString postId, SocialPostStatus status) {
  std::optional<QString> refused;
  try {
    co_await store->updateSocialStatus(postId, status);
  } catch (const std::exception& e) {
    // Copied out here because the text from what() lasts no longer than the exception.
    refused = QString::fromUtf8(e.what());
  }
  // A refused decision shows nothing: the list keeps showing what is stored.
  if (refused && page) AppLogger::info(QStringLiteral("post not decided: ") + *refused, kNgoAdminPageTag);
}

void NgoAdminEcosystemPage::_runAi() {
  // One analysis at a time: further calls are ignored until _analyze resets the flag.
  if (m_running) return;
  // Flag and loading state are set before the coroutine is called. A QCoro task starts running at
  // the call, so if it finished at once, setting them afterwards would leave the page marked as
  // running.
  m_running = true;
  m_runAi->setLoading(true);
  kit::detached(
      _analyze(QPointer<NgoAdminEcosystemPage>(this), &m_container.read(ngoAiAnalyticsServiceProvider)),
      kNgoAdminPageTag);
}

QCoro::Task<> NgoAdminEcosystemPage::_analyze(QPointer<NgoAdminEcosystemPage> page,
                                              NgoAiAnalyticsService* analytics) {
  // Result and error are held in locals until the page is known to exist.
  std::optional<NgoAiInsight> insight;
  std::optional<QString> error;
  try {
    insight = co_await analytics->analyze();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    // Catching the remaining exceptions matters for more than the message: one that escaped would
    // skip the lines below, and the button would stay in its loading state.
    error = QStringLiteral("unknown failure");
  }
  // Left while it ran: the result is dropped.
  if (!page) co_return;
  // A failed run keeps the earlier insight, while the error is replaced either way. After a
  // success and then a failure, the message stands above the old result; the next success empties
  // the error and replaces the insight.
  if (insight) page->m_insight = std::move(insight);
  page->m_aiError = std::move(error);
  page->m_running = false;
  page->m_runAi->setLoading(false);
  page->_renderInsight();
}

void NgoAdminEcosystemPage::_renderInsight() {
  ngoClearList(m_insightArea);
  if (m_aiError) {
    m_insightArea->addWidget(
        ngoPlainText(QStringLiteral("Error: ") + *m_aiError, {.color = AppColors::danger}));
  }
  // Not an else branch, because an error and an earlier insight can both be shown. If the first
  // run fails, the error line is all there is.
  if (!m_insight) return;
  m_insightArea->addWidget(ngoPlainText(m_insight->summary, {.role = AppType::bodyLarge}));
  m_insightArea->addSpacing(AppSpace::s);
  m_insightArea->addWidget(ngoAdminHeading(QStringLiteral("Trends")));
  for (const QString& trend : m_insight->trends)
    m_insightArea->addWidget(ngoAdminIconLine(AppIcons::trendingUp, AppColors::primary, trend));
  m_insightArea->addSpacing(AppSpace::s);
  m_insightArea->addWidget(ngoAdminHeading(QStringLiteral("Recommendations")));
  for (const QString& tip : m_insight->recommendations)
    m_insightArea->addWidget(ngoAdminIconLine(AppIcons::lightbulb, AppColors::warning, tip));
}

// Shared by the constructor and the refresh button, so the first read and later ones behave alike.
void NgoAdminEcosystemPage::_loadBackup() {
  kit::detached(
      _readBackup(QPointer<NgoAdminEcosystemPage>(this), &m_container.read(ngoEcosystemServiceProvider)),
      kNgoAdminPageTag);
}

QCoro::Task<> NgoAdminEcosystemPage::_readBackup(QPointer<NgoAdminEcosystemPage> page,
                                                 NgoEcosystemService* store) {
  std::optional<BackupStatus> status;
  try {
    status = co_await store->getBackupStatus();
  } catch (...) {
    // A failed read leaves the last status on the screen.
  }
  // Nothing is drawn when the page has been closed or the read failed. m_backup is replaced just
  // by a status that was really read.
  if (!page || !status) co_return;
  page->m_backup = std::move(status);
  page->_renderBackup();
}

void NgoAdminEcosystemPage::_renderBackup() {
  ngoClearList(m_backupArea);
  m_backupRows.clear();
  if (!m_backup) return;
  // The T that ISO 8601 puts between date and time becomes a space. A status without a completion
  // time shows "Never".
  const QString last = m_backup->completedAt ? m_backup->completedAt->toIso8601().replace(u'T', u' ')
                                             : QStringLiteral("Never");
  m_backupRows = {{QStringLiteral("Status"), m_backup->status},
                  {QStringLiteral("Records"), QString::number(m_backup->recordCount)},
                  {QStringLiteral("Last Backup"), last}};
  // The lines are built from m_backupRows, so backupRows() returns the texts on the screen. Each
  // row must hold a label and a value, as both are read by index.
  for (const QStringList& row : m_backupRows) m_backupArea->addWidget(ngoAdminInfo(row[0], row[1]));
}
