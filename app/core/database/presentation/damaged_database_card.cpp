/*
 * Shows why the local database file could not be read and runs the confirmed move of that file.
 * Each status change leads to _refresh(), which derives visibility, tone and text from the status
 * alone. A press goes through moveAside(), which sets m_moving and starts the static coroutine
 * that asks, calls the notifier and reports the result. m_moving stays set from the press until
 * the refusal or the result, so only one run is under way for a card. The coroutine holds the card
 * through a QPointer, because the card may be destroyed during either wait.
 */
#include "core/database/presentation/damaged_database_card.h"

#include "core/database/local_database_status.h"
#include "core/l10n/app_locale.h"
#include "core/sync/sync_dashboard_providers.h"
#include "core/theme/app_icon.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/section_card.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace {

const QString kDamagedCardTag = QStringLiteral("DamagedDatabaseCard");

// The placeholders are numbered because the Hindi sentence names the folder before the file.
// Passing all values to one arg() call replaces them in a single pass, so a "%1" inside a path or
// reason is left as it is.
BiText unreadableText(const LocalDatabaseStatus& status) {
  const QString name = QFileInfo(status.path).fileName();
  return BiText(QStringLiteral("%1 in %2 could not be read: %3. Nothing was deleted. Restore a school backup "
                               "below, or ask your administrator; or move the damaged file aside and start "
                               "with an empty local database.")
                    .arg(name, status.folder(), status.reason),
                QStringLiteral("%2 में %1 पढ़ी नहीं जा सकी: %3। कुछ भी मिटाया नहीं गया। नीचे से स्कूल का बैकअप वापस "
                               "लाएँ, या अपने एडमिन से पूछें; या ख़राब फ़ाइल को हटाकर ख़ाली लोकल डेटाबेस से शुरू करें।")
                    .arg(name, status.folder(), status.reason));
}

// The folder still comes from the original path, which holds because the move renames the file
// within its own folder.
BiText movedText(const LocalDatabaseStatus& status, const QString& movedTo) {
  return BiText(QStringLiteral("The damaged file was renamed to %1 and is kept in %2. The program now uses a "
                               "new, empty local database.")
                    .arg(movedTo, status.folder()),
                QStringLiteral("ख़राब फ़ाइल का नाम बदलकर %1 कर दिया गया है और वह %2 में रखी है। अब प्रोग्राम नए, "
                               "ख़ाली लोकल डेटाबेस से चल रहा है।")
                    .arg(movedTo, status.folder()));
}

}  // namespace

DamagedDatabaseCard::DamagedDatabaseCard(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notice(new Notice({.tone = NoticeTone::error, .name = QStringLiteral("damagedDatabaseNotice")})),
      m_move(
          new AppButton(BiText("Move the damaged file aside and start empty", "ख़राब फ़ाइल हटाकर ख़ाली शुरू करें"),
                        [this] { moveAside(); }, {.icon = AppIcons::warning, .tone = ButtonTone::danger})) {
  setObjectName(QStringLiteral("damagedDatabase"));
  m_move->setObjectName(QStringLiteral("moveDamagedDatabaseButton"));
  // Created without a parent: the layout makes this widget the parent of the notice and the
  // button, and the section card receives it below.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::m);
  column->addWidget(m_notice);
  column->addWidget(m_move, 0, Qt::AlignLeft);
  auto* layout = new QVBoxLayout(this);
  // In line with the page's other cards, which keep room for their shadow.
  layout->setContentsMargins(AppSpace::s - 2, 0, AppSpace::s - 2, 0);
  layout->addWidget(new SectionCard({.title = BiText("Local data file", "लोकल डेटा फ़ाइल"),
                                     .icon = AppIcons::warning,
                                     .accent = QColor::fromRgba(AppColors::danger)},
                                    content));
  m_container.listen(localDatabaseStatusProvider, this, [this] { _refresh(); });
  // Fills the card from the present status, without waiting for the next change.
  _refresh();
}

void DamagedDatabaseCard::_refresh() {
  const LocalDatabaseStatus& status = m_container.read(localDatabaseStatusProvider).state();
  // Unreadable is tested before movedTo further down because both can hold at once: when the file
  // was moved but no new database could be made, the card must show the error and keep the button.
  setVisible(status.isUnreadable() || status.movedTo.has_value());
  m_move->setVisible(status.isUnreadable());
  m_move->setLoading(m_moving);
  if (status.isUnreadable()) {
    m_notice->setTone(NoticeTone::error);
    m_notice->setMessage(unreadableText(status));
  } else if (status.movedTo) {
    m_notice->setTone(NoticeTone::success);
    m_notice->setMessage(movedText(status, *status.movedTo));
  }
}

void DamagedDatabaseCard::moveAside() {
  if (m_moving || !m_container.read(localDatabaseStatusProvider).state().isUnreadable()) return;
  // Set before the dialog opens, so a second press meanwhile ends at the guard above.
  m_moving = true;
  _refresh();
  // The coroutine gets the container itself, not by way of the card, so it can go on after the
  // card is destroyed; the container must outlive it.
  kit::detached(_moveAside(QPointer(this), &m_container), kDamagedCardTag);
}

QCoro::Task<> DamagedDatabaseCard::_moveAside(QPointer<DamagedDatabaseCard> card,
                                              kit::ProviderContainer* container) {
  const LocalDatabaseStatus status = container->read(localDatabaseStatusProvider).state();
  // Built apart: GCC 12 cannot compile a braced list inside an awaited expression.
  AppDialog::Options question{
      .title = BiText("Move the damaged file aside?", "ख़राब फ़ाइल हटाएँ?"),
      .body = BiText(QStringLiteral("%1 is renamed with the present time and stays in %2; nothing is "
                                    "deleted. The program then starts with an empty local database.")
                         .arg(QFileInfo(status.path).fileName(), status.folder()),
                     QStringLiteral("%1 का नाम अभी के समय के साथ बदल दिया जाएगा और वह %2 में ही रहेगी; कुछ भी "
                                    "मिटाया नहीं जाएगा। उसके बाद प्रोग्राम ख़ाली लोकल डेटाबेस से शुरू होगा।")
                         .arg(QFileInfo(status.path).fileName(), status.folder())),
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("cancelButton")},
                  {.label = BiText("Move aside", "हटाएँ"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("moveButton")}},
      .name = QStringLiteral("moveDamagedDatabase")};
  const std::optional<int> answer = co_await AppDialog::ask(card, std::move(question));
  // Without the card there is no flag to reset, and the move is not started.
  if (!card) co_return;
  // The answer is the button's place in the list above, 0 for Cancel and 1 for Move aside. An
  // empty answer also differs from 1 and so moves nothing.
  if (answer != 1) {
    card->m_moving = false;
    card->_refresh();
    co_return;
  }
  // The notifier tests the status again, so if it changed while the dialog was open the move is
  // refused there and comes back as a failure.
  const MoveAsideResult result = co_await container->read(localDatabaseStatusProvider).moveDamagedFileAside();
  // The move has already run at this point; only the message on the card is dropped.
  if (!card) co_return;
  card->m_moving = false;
  card->_refresh();
  // Failure is tested rather than movedTo, since a result can hold both when the file was moved
  // but the new database could not be opened.
  if (result.failure) {
    AppSnackBar::show(card, *result.failure, {.background = AppColors::color(AppColors::danger)});
  } else {
    // The queue counts of the page were read from the damaged file: count the new one.
    container->invalidate(syncCountsProvider);
    AppSnackBar::show(card, ::tr("The damaged file was moved aside.", "ख़राब फ़ाइल हटा दी गई।"),
                      {.background = AppColors::color(AppColors::success)});
  }
}
