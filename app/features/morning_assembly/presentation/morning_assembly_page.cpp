/*
 * Shows one assembly step at a time and speaks it, by hand or as a run through all of them. The
 * state is m_steps, m_current, m_playing and m_newsLoading; methods change it and then call
 * _refresh, which redraws the page from it. Speaking and news loading are static coroutines that
 * hold the page through a QPointer, since it may be closed while they wait. A run also carries the
 * value of m_run it started with and gives up once that has moved on.
 */
#include "features/morning_assembly/presentation/morning_assembly_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/morning_assembly/data/morning_assembly_service.h"
#include "features/morning_assembly/presentation/morning_assembly_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/plain_surface.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace {

// There is no default case, so a compiler can warn about a step without an icon; the return after
// the switch covers values outside the enum.
AppIcon assemblyStepIcon(AssemblyStep step) {
  switch (step) {
    case AssemblyStep::prayer: return AppIcons::selfImprovement;
    case AssemblyStep::anthem: return AppIcons::flag;
    case AssemblyStep::thought: return AppIcons::lightbulb;
    case AssemblyStep::news: return AppIcons::newspaper;
  }
  return AppIcons::selfImprovement;
}

}  // namespace

// m_steps is built from m_service, so m_service must stay declared before it in the class. The
// list is made once, so a page left open past midnight keeps the thought of the day it was opened.
MorningAssemblyPage::MorningAssemblyPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_service(container.read(morningAssemblyServiceProvider)),
      m_steps(m_service.buildSequence()) {
  // The stop button sits in a holder that the frame may show again; the button itself shows while playing.
  m_stopAction = new QWidget;
  auto* holder = new QHBoxLayout(m_stopAction);
  holder->setContentsMargins(0, 0, 0, 0);
  auto* stopButton = new AppBarIconButton(
      AppIcons::stop, [this] { stop(); }, BiText("Stop"));
  // _refresh looks the button up by this name; if the two differ, the button no longer follows
  // m_playing.
  stopButton->setObjectName(QStringLiteral("assemblyStop"));
  holder->addWidget(stopButton);

  auto* column = new PageColumn(
      {.width = PageColumn::Width::wide, .spacing = AppSpace::l, .onDark = true, .name = "assemblyBody"});
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(AppSpace::xs);
  for (int i = 0; i < MorningAssembly::kStepCount; ++i) {
    auto* segment = new PlainSurface({.fill = AssemblyInk::stripLater,
                                      .radius = 3,
                                      .name = QStringLiteral("assemblyStripStep") + QString::number(i)});
    segment->setFixedHeight(AppSpace::s);
    strip->addWidget(segment, 1);
    m_strip << segment;
  }
  column->addLayout(strip);
  column->addSpacing(AppSpace::l);

  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
  m_icon = column->add(new AppIconView(AppIcons::selfImprovement,
                                       QColor::fromRgba(AssemblyInk::stepIcon), {.size = 80}),
                       0, Qt::AlignHCenter);
  m_heading = column->add(new AppText({}, {.role = AppType::title,
                                           .color = AppColors::onDarkMuted,
                                           .align = centred,
                                           .name = "assemblyHeading"}));
  m_title = column->add(new AppText(
      {},
      {.role = AppType::headline, .color = AppColors::onDark, .align = centred, .name = "assemblyTitle"}));
  m_titleHi = column->add(new AppText(
      {},
      {.role = AppType::title, .color = AppColors::onDarkSoft, .align = centred, .name = "assemblyTitleHi"}));
  m_newsProgress =
      column->add(new CircularProgress(AppColors::color(AppColors::onDark)), 0, Qt::AlignHCenter);
  m_newsProgress->setObjectName(QStringLiteral("assemblyNewsLoading"));
  column->addSpacing(AppSpace::l);

  // The control texts are the same in both languages.
  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  controls->setSpacing(AppSpace::m);
  // The four control buttons are made with empty actions; _refresh fills them in according to
  // m_playing.
  m_back = new AppButton(
      BiText("Back"), {},
      {.icon = AppIcons::arrowBack, .tone = ButtonTone::onDark, .variant = AppButtonVariant::text});
  m_back->setObjectName(QStringLiteral("assemblyBack"));
  m_play = new AppButton(BiText("Play Step"), {}, {.icon = AppIcons::playArrow});
  m_play->setObjectName(QStringLiteral("assemblyPlay"));
  m_skip = new AppButton(
      BiText("Skip"), {},
      {.icon = AppIcons::skipNext, .tone = ButtonTone::onDark, .variant = AppButtonVariant::text});
  m_skip->setObjectName(QStringLiteral("assemblySkip"));
  controls->addStretch(1);
  controls->addWidget(m_back);
  controls->addWidget(m_play);
  controls->addWidget(m_skip);
  controls->addStretch(1);
  column->addLayout(controls);
  m_autoRun = column->add(new AppButton(BiText("▶ Auto Run Full Assembly"), {},
                                        {.fullWidth = true, .tone = ButtonTone::saffron}));
  m_autoRun->setObjectName(QStringLiteral("assemblyAutoRun"));
  column->addStretch();

  AppPageScaffold::fill(
      this, container, BiText("Morning Assembly", "प्रातः सभा"), column,
      {.backgroundColor = QColor::fromRgba(AssemblyInk::page), .actions = {m_stopAction}});
  // Must come after all the widgets are made, since _refresh writes to them without null checks.
  // _loadNews refreshes too, so it has to start later still.
  _refresh();
  kit::detached(_loadNews(QPointer<MorningAssemblyPage>(this), &m_service), QStringLiteral("assembly news"));
}

MorningAssemblyPage::~MorningAssemblyPage() {
  // Raised before the engine is stopped: the QPointer is not yet null in this body, so a run that
  // resumes during the stop recognises its end only by the changed m_run.
  ++m_run;
  m_service.stop();
}

void MorningAssemblyPage::back() {
  if (m_playing || m_current == 0) return;
  --m_current;
  _refresh();
}

void MorningAssemblyPage::skip() {
  // With four steps the last index is 3, where 3 + 1 >= 4 ends the stepping.
  if (m_playing || m_current + 1 >= m_steps.size()) return;
  ++m_current;
  _refresh();
}

void MorningAssemblyPage::playStep() {
  if (m_playing) return;
  // The text is fixed at the press, so news arriving while the step is spoken does not alter it.
  // Before the news is there, the news step has no speakText and its loading lines are spoken.
  kit::detached(
      _playStep(QPointer<MorningAssemblyPage>(this), &m_service, m_steps.at(m_current).spokenText()),
      QStringLiteral("assembly step"));
}

void MorningAssemblyPage::runAll() {
  if (m_playing) return;
  // The run gets the present m_run as its ticket. If it starts with 4, Stop makes the member 5 and
  // the run leaves at its next check.
  kit::detached(_runAll(QPointer<MorningAssemblyPage>(this), &m_service, m_run),
                QStringLiteral("assembly run"));
}

void MorningAssemblyPage::stop() {
  // The number moves before the engine stops, because stopping completes the pending speak and the
  // run may resume from it; it must then already find itself out of date.
  ++m_run;
  m_service.stop();
  _setPlaying(false);
}

// Static, with the page as a QPointer, so that nothing after the co_await relies on a `this` that
// may be gone. Before the first co_await the page is used unchecked, as the constructor has just
// passed it in.
QCoro::Task<> MorningAssemblyPage::_loadNews(QPointer<MorningAssemblyPage> page,
                                             MorningAssemblyService* service) {
  page->m_newsLoading = true;
  page->_refresh();
  const QString news = co_await service->fetchNews();
  if (!page) co_return;
  // Only the news step changes; a step being spoken goes on.
  for (AssemblyContent& content : page->m_steps) {
    // The step is found by its kind, not its position, and is replaced whole, so the loading texts
    // go and speakText is set.
    if (content.step == AssemblyStep::news) content = MorningAssembly::newsContent(news);
  }
  page->m_newsLoading = false;
  page->_refresh();
}

QCoro::Task<> MorningAssemblyPage::_playStep(QPointer<MorningAssemblyPage> page,
                                             MorningAssemblyService* service, QString text) {
  page->_setPlaying(true);
  std::optional<QString> failure;
  try {
    co_await service->speak(text);
  } catch (const std::exception& e) {
    // Only noted here and reported further down, once the page is known to exist still.
    failure = QString::fromUtf8(e.what());
  }
  if (!page) co_return;
  if (failure) {
    page->_speechFailed(*failure);
    co_return;
  }
  page->_setPlaying(false);
}

QCoro::Task<> MorningAssemblyPage::_runAll(QPointer<MorningAssemblyPage> page,
                                           MorningAssemblyService* service, int run) {
  page->_setPlaying(true);
  for (int i = 0; i < MorningAssembly::kStepCount; ++i) {
    // Checked again after every wait, and here for the pause of the previous round. A run that is
    // out of date leaves m_playing alone: stop() has already cleared it, and a newer run may have
    // set it again.
    if (!page || page->m_run != run) co_return;
    page->m_current = i;
    page->_refresh();
    // Read from m_steps only when its turn comes, so news that arrived during the earlier steps is
    // what gets spoken.
    const QString text = page->m_steps.at(i).spokenText();
    std::optional<QString> failure;
    try {
      co_await service->speak(text);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    // Stands before the failure is looked at, so an error from a run that was stopped is not
    // shown.
    if (!page || page->m_run != run) co_return;
    if (failure) {
      page->_speechFailed(*failure);
      co_return;
    }
    // The pause follows the last step as well, so the controls come back 2 s after the news has
    // been spoken.
    co_await kit::delay(std::chrono::milliseconds(kPauseAfterStepMs));
  }
  if (page && page->m_run == run) page->_setPlaying(false);
}

// Changes to m_playing go through here, so that the buttons are redrawn with it.
void MorningAssemblyPage::_setPlaying(bool playing) {
  m_playing = playing;
  _refresh();
}

void MorningAssemblyPage::_speechFailed(const QString& reason) {
  ++m_run;
  _setPlaying(false);
  // The leading :: picks the global two-language tr; inside a QObject class a plain tr would find
  // QObject::tr.
  AppSnackBar::show(this,
                    ::tr("The assembly could not be spoken: ", "प्रार्थना सभा बोली नहीं जा सकी: ") + reason,
                    {.background = AppColors::color(AppColors::danger)});
}

// Redraws everything that depends on the state and can be called at any time after construction.
// It relies on m_current being a valid index into m_steps, which back, skip and the run keep to.
void MorningAssemblyPage::_refresh() {
  const AssemblyContent& content = m_steps.at(m_current);
  for (int i = 0; i < m_strip.size(); ++i) {
    // The current step counts as done: at m_current 1 the segments 0 and 1 are blue and 2 and 3
    // faint.
    m_strip.at(i)->setFill(i <= m_current ? AssemblyInk::stripDone
                                          : AssemblyInk::stripLater);
  }
  m_icon->setIcon(assemblyStepIcon(content.step));
  m_heading->setText(MorningAssembly::stepHeading(content.step));
  // The news comes from the model: shown as the plain text it is.
  m_title->setText(content.title);
  m_titleHi->setText(content.titleHi);
  // Loading shows only on the news step, although the request runs from the moment the page opens.
  m_newsProgress->setVisible(m_newsLoading && content.step == AssemblyStep::news);

  const bool last = m_current + 1 >= m_steps.size();
  m_back->setVisible(m_current > 0);
  m_skip->setVisible(!last);
  m_play->button()->setLook(last ? BiText("Restart") : BiText("Play Step"),
                            last ? AppIcons::replay : AppIcons::playArrow, ButtonTone::brand);
  // While something plays the four controls lose their actions; back, skip, playStep and runAll
  // also test m_playing themselves, since they are public and can be called without a button.
  m_back->setAction(m_playing ? std::function<void()>() : [this] { back(); });
  m_play->setAction(m_playing ? std::function<void()>() : [this] { playStep(); });
  m_skip->setAction(m_playing ? std::function<void()>() : [this] { skip(); });
  m_autoRun->setAction(m_playing ? std::function<void()>() : [this] { runAll(); });
  if (auto* stopButton = m_stopAction->findChild<QWidget*>(QStringLiteral("assemblyStop"))) {
    stopButton->setVisible(m_playing);
  }
}
