/*
 * Shows one chapter out of a list that arrives with the route, as an e-book or as a video, and
 * lets the player step through that list. The route's extra is unpacked into siblings, start index
 * and PDF preference, and the constructor then calls _rebuild. That method sets the title and
 * schedules _showBody, which makes the actual view one event loop turn later. m_lastChapterId ties
 * the two together: it names the chapter last asked for, so a repeated rebuild keeps the running
 * view and an outdated turn does nothing.
 */
#include "features/chapter_register/presentation/register_video_play_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/timetable/data/auto_period_engine.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_message.h"

#include <QStackedLayout>
#include <QTimer>

namespace {

// The extra may hold an ordered map, a variant map (what extraFor builds) or a hash. Another type,
// or a missing key, gives an invalid QVariant, which the callers turn into their defaults.
QVariant playExtraValue(const QVariant& extra, const QString& key) {
  if (extra.metaType() == QMetaType::fromType<kit::OrderedMap>()) return extra.value<kit::OrderedMap>().value(key);
  if (extra.typeId() == QMetaType::QVariantMap) return extra.toMap().value(key);
  if (extra.typeId() == QMetaType::QVariantHash) return extra.toHash().value(key);
  return {};
}

// The chapters of "siblings": a list of chapters, or a variant list whose chapter entries count.
QList<ChapterContent> playSiblings(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QList<ChapterContent>>()) return value.value<QList<ChapterContent>>();
  QList<ChapterContent> chapters;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& item : value.toList()) {
      // Entries of another type are dropped, which shifts the later ones: with a stray entry at 1,
      // the chapter at 2 ends up at index 1.
      if (item.metaType() == QMetaType::fromType<ChapterContent>()) chapters.append(item.value<ChapterContent>());
    }
  }
  return chapters;
}

QString withBlanks(QString name) {
  return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

}  // namespace

RegisterVideoPlayPage::RegisterVideoPlayPage(kit::ProviderContainer& container, QList<ChapterContent> siblings,
                                             int startIndex, std::optional<bool> preferPdf, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_siblings(std::move(siblings)),
      m_index(startIndex),
      m_preferPdf(preferPdf) {
  setObjectName(QStringLiteral("registerVideoPlayPage"));
  auto* holder = new QWidget;
  m_stack = new QStackedLayout(holder);
  m_scaffold = AppPageScaffold::fill(this, container, BiText("Class Register", "कक्षा रजिस्टर"), holder,
                                     {.showDrawer = false, .showLogout = false});
  // Comes last because it needs the stack and the scaffold made above.
  _rebuild();
}

RegisterVideoPlayPage* RegisterVideoPlayPage::fromRoute(kit::ProviderContainer& container,
                                                        const kit::RouterState& state) {
  const QVariant start = playExtraValue(state.extra, QStringLiteral("startIndex"));
  const QVariant prefer = playExtraValue(state.extra, QStringLiteral("preferPdf"));
  bool whole = false;
  // A bool is ruled out first, since QVariant would turn true into the number 1 and open the
  // second chapter. An index outside the list is let through here and gives no chapter in
  // chapter().
  int index = start.isValid() && start.typeId() != QMetaType::Bool ? static_cast<int>(start.toLongLong(&whole)) : 0;
  if (!whole) index = 0;
  return new RegisterVideoPlayPage(container,
                                   playSiblings(playExtraValue(state.extra, QStringLiteral("siblings"))), index,
                                   prefer.typeId() == QMetaType::Bool ? std::optional<bool>(prefer.toBool()) : std::nullopt);
}

QVariantMap RegisterVideoPlayPage::extraFor(const QList<ChapterContent>& siblings, int startIndex, bool preferPdf) {
  // The keys and value types must match what fromRoute and playSiblings look for, as a mismatch
  // falls back to a default without any message.
  return {{QStringLiteral("siblings"), QVariant::fromValue(siblings)},
          {QStringLiteral("startIndex"), startIndex},
          {QStringLiteral("preferPdf"), preferPdf}};
}

std::optional<ChapterContent> RegisterVideoPlayPage::chapter() const {
  // The start index comes from the route unchecked, so -1, or 3 in a list of three, ends here as
  // "no chapter".
  if (m_index < 0 || m_index >= m_siblings.size()) return std::nullopt;
  return m_siblings.at(m_index);
}

QString RegisterVideoPlayPage::title() const {
  return m_scaffold->title();
}

bool RegisterVideoPlayPage::_wantsPdf(const ChapterContent& chapter) const {
  // A stated preference wins over the content. Without one, a chapter with a PDF and two video
  // parts opens as video, and one with just a PDF opens as e-book. A preference for a PDF that
  // does not exist is caught in _showBody, which then takes the video player.
  if (m_preferPdf) return *m_preferPdf;
  return chapter.videoParts.isEmpty() && chapter.hasPdf();
}

void RegisterVideoPlayPage::_rebuild() {
  const std::optional<ChapterContent> current = chapter();
  if (!current) {
    // A second call in the empty state must not stack another message widget.
    if (m_bodyKind == QLatin1String("empty")) return;
    // Only reached with a list or index no register tile gives: nothing to play.
    m_bodyKind = QStringLiteral("empty");
    auto* empty = new PageMessage(BiText("No chapters found.", "कोई अध्याय नहीं मिला।"));
    empty->setObjectName(QStringLiteral("registerPlayEmpty"));
    m_body = empty;
    m_stack->addWidget(empty);
    m_stack->setCurrentWidget(empty);
    return;
  }
  m_scaffold->setTitle(BiText(current->subject + QStringLiteral(" · ") + withBlanks(current->chapterName)));
  // After markTaught the chapter is the same, so the view stays and playback is not torn down.
  if (m_lastChapterId == current->id()) return;
  const QString id = current->id();
  m_lastChapterId = id;
  m_bodyKind.clear();  // until the chapter's view is made
  const qint64 position = m_container.read(autoPeriodEngineProvider).positionFor(id);
  // The start position is handed over after this frame, and the chapter's view is made right after it,
  // so the new player takes the position up (and clears it) instead of leaving it to a later video.
  QPointer<RegisterVideoPlayPage> self(this);
  QTimer::singleShot(0, this, [self, id, position] {
    // When go() has moved on before this turn runs, the ids differ and the newer turn makes the
    // view. Otherwise the start position of the skipped chapter would be set for the wrong player.
    if (!self || self->m_lastChapterId != id) return;
    self->m_container.read(videoInitialPositionProvider).setState(position);
    self->_showBody(id);
  });
}

void RegisterVideoPlayPage::_showBody(const QString& chapterId) {
  const std::optional<ChapterContent> current = chapter();
  if (!current || current->id() != chapterId) return;
  QWidget* old = m_body;
  QWidget* next = nullptr;
  // hasPdf is tested again because _wantsPdf can be true from the preference alone, and the next
  // lines dereference the PDF.
  if (_wantsPdf(*current) && current->hasPdf()) {
    m_bodyKind = QStringLiteral("ebook");
    next = new EbookAiTeachWidget(m_container, *current->pdf, withBlanks(current->chapterName));
  } else {
    m_bodyKind = QStringLiteral("video");
    const ChapterContent shown = *current;
    QPointer<RegisterVideoPlayPage> self(this);
    OfflineVideoPlayer::Options options;
    // Holds its own copy of the chapter, so the mark goes to the video that ended and not to
    // whatever m_index names by then.
    options.onVideoEnd = [this, shown] {
      // Silently: the chapter has played to its end.
      m_container.read(autoPeriodEngineProvider).markCompleted(shown);
    };
    // The step callbacks stay unset at the ends of the list. With three chapters, index 0 gets
    // next, index 1 gets both and index 2 gets previous.
    if (m_index < m_siblings.size() - 1)
      options.onNextChapter = [self] {
        if (self) self->go(1);
      };
    if (m_index >= 1)
      options.onPreviousChapter = [self] {
        if (self) self->go(-1);
      };
    options.onChapterDone = [self] {
      if (self) self->markTaught();
    };
    options.autoPlay = false;
    next = new OfflineVideoPlayer(m_container, shown, options);
  }
  m_body = next;
  m_stack->addWidget(next);
  m_stack->setCurrentWidget(next);
  // The old view goes after the new one is current, so the stack has a widget to show throughout.
  if (old) {
    m_stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
}

void RegisterVideoPlayPage::go(int step) {
  const int next = m_index + step;
  if (next < 0 || next >= m_siblings.size()) return;
  m_index = next;
  // Forgets the id so that _rebuild does not return early even if the neighbour has the same
  // chapter id. The old player often calls go() itself; it outlives that call because the
  // replacement waits for the next event loop turn.
  m_lastChapterId.reset();
  _rebuild();
}

void RegisterVideoPlayPage::markTaught() {
  const std::optional<ChapterContent> current = chapter();
  if (!current) return;
  // Acts on the chapter at the current index. The register tiles read their taught mark from the
  // same engine.
  m_container.read(autoPeriodEngineProvider).markCompleted(*current);
  _rebuild();
  AppSnackBar::show(this, ::tr("Marked as taught ✓", "पढ़ाया हुआ चिह्नित ✓"),
                    {.background = AppColors::color(AppColors::success)});
}
