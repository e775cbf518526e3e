/*
 * Builds one copy of the lesson screen, with the PDF under a pen layer, the beat transcript, two
 * banners and the transport row, and keeps it in step with the lesson. The lesson's state stays in
 * the EbookAiTeachWidget and its player: clicks, taps and drags call their methods, and
 * stateChanged brings the result back through _refresh. The constructor builds every part once and
 * needs a view that already has its lesson pack and player. Panes and PDF layers have no Qt
 * layout, so _layoutPanes and _layoutPdfLayers place them by hand after resizes and refreshes.
 * While the lesson is full screen, the normal copy shows blank panes and the full-screen copy the
 * live ones.
 */
#include "features/ebook_ai_teach/presentation/ebook_lesson_body.h"

#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/remote/presentation/volume_control.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/ebook_ai_teach/presentation/beat_transcript.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_look.h"
#include "features/ebook_ai_teach/presentation/ebook_ai_teach_widget.h"
#include "features/ebook_ai_teach/presentation/lesson_player.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/wheel_guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kLessonBodyTag = QStringLiteral("EbookLessonBody");
const BiText kTeach(QStringLiteral("Teach"), QStringLiteral("पढ़ाएँ"));
const BiText kPause(QStringLiteral("Pause"), QStringLiteral("रोकें"));
// The same height as the 44 box of the round buttons, so the transport row lines up.
constexpr qreal kPlayHeight = 44;

// The transport's round buttons: white with a thin ring, greyed without an action.
IconButtonOptions roundOptions() {
  // disableWithoutAction is what lets _refresh switch Previous and Next off just by handing them
  // an empty function. NoFocus keeps a click on a button from taking the keyboard focus.
  return {.color = AppColors::onSurface,
          .fill = AppColors::surface,
          .outline = AppColors::outlineVariant,
          .hover = IconButtonHover::none,
          .iconSize = 22,
          .boxSize = 44,
          .inset = 1,
          .focus = Qt::NoFocus,
          .disableWithoutAction = true};
}

// The title on one line, cut with an ellipsis.
class EbookElidedTitle : public QWidget {
 public:
  EbookElidedTitle(QString text, QWidget* parent = nullptr) : QWidget(parent), m_text(std::move(text)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("ebookTranscriptTitle"));
  }
  // The hint ignores the text, so a long title cannot widen the header or push the counter out.
  // The title gets its real width from the stretch factor in the header row.
  QSize sizeHint() const override { return {80, 26}; }
  QSize minimumSizeHint() const override { return {20, 26}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Font and cut are worked out at each paint, so the ellipsis follows the current width without
    // any resize handling.
    const QFont f = AppFonts::font(this, AppType::sectionTitle);
    p.setFont(f);
    p.setPen(AppColors::color(AppColors::onSurface));
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(m_text, Qt::ElideRight, width()));
  }

 private:
  QString m_text;
};

// The 10-wide grip between the panes.
class EbookSplitHandle : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centred in the handle: at a width of 10 and a height of 600 the bar covers x 3 to 7 and y
    // 276 to 324. The rest of the handle stays unpainted but can still be grabbed.
    const QRectF grip(width() / 2.0 - 2, height() / 2.0 - 24, 4, 48);
    QPainterPath path;
    path.addRoundedRect(grip, 2, 2);
    p.fillPath(path, AppColors::color(AppColors::outline));
  }
};

}  // namespace

// The view is held by reference and not owned, so it has to outlive this body. isFullscreenCopy is
// fixed for life and decides in panesShown whether the live panes may be blanked.
EbookLessonBody::EbookLessonBody(EbookAiTeachWidget& view, bool isFullscreenCopy, QWidget* parent)
    : QWidget(parent), m_view(view), m_copy(isFullscreenCopy) {
  setObjectName(isFullscreenCopy ? QStringLiteral("ebookLessonBodyFullscreen") : QStringLiteral("ebookLessonBody"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xs_s);

  // pack() is an optional and is dereferenced without a check: a body may only be made once the
  // pack is loaded.
  const LessonPack& pack = *m_view.pack();
  const int beats = static_cast<int>(pack.beats().size());
  const int voiced = pack.voicedCount();
  auto* banner = new PlainSurface({.fill = voiced == 0 ? AppColors::dangerFill : EbookTeachInk::partlyVoiced, .radius = 10});
  banner->setObjectName(QStringLiteral("ebookAudioBanner"));
  auto* bannerRow = new QHBoxLayout(banner);
  bannerRow->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s);
  const QRgb bannerInk = voiced == 0 ? AppColors::danger : EbookTeachInk::partlyVoicedText;
  bannerRow->addWidget(new AppIconView(voiced == 0 ? AppIcons::volumeOff : AppIcons::equalizer,
                                       {.size = 20, .color = bannerInk}));
  // The two languages name the numbers in opposite order, so the arg calls are swapped too. With 3
  // of 8 beats voiced, %1 is 3 and %2 is 8 in English, while in Hindi %1 is 8 and %2 is 3.
  const BiText bannerText =
      voiced == 0
          ? BiText(QStringLiteral("No audio generated for this chapter yet — the text is ready, the voice is still being made."),
                   QStringLiteral("इस चैप्टर की आवाज़ अभी नहीं बनी है — पाठ तैयार है, आवाज़ बन रही है।"))
          : BiText(QStringLiteral("Voice ready for %1 of %2 parts — the rest stay silent until their audio is generated.")
                       .arg(voiced)
                       .arg(beats),
                   QStringLiteral("%1 में से %2 हिस्सों की आवाज़ तैयार है — बाकी की आवाज़ बनने तक वे चुप रहेंगे।")
                       .arg(beats)
                       .arg(voiced));
  m_audioText = new AppText(bannerText, {.role = AppType::label, .color = bannerInk, .name = QStringLiteral("ebookAudioBannerText")});
  bannerRow->addWidget(m_audioText, 1);
  m_audioBanner = banner;
  // Decided once from the pack; _refresh does not touch this banner. It stays hidden when every
  // beat has audio, and also for a pack with no beats, as 0 < 0 is false.
  m_audioBanner->setVisible(voiced < beats);
  column->addWidget(m_audioBanner);

  m_panes = new QWidget;
  m_panes->setObjectName(QStringLiteral("ebookPanes"));
  // m_panes has no layout of its own, so the filter listens for its resizes and lets _layoutPanes
  // place the children.
  m_panes->installEventFilter(this);
  m_pdfPane = _buildPdfPane();
  m_pdfPane->setParent(m_panes);
  m_transcriptPane = _buildTranscriptPane();
  m_transcriptPane->setParent(m_panes);
  m_handle = new EbookSplitHandle(m_panes);
  m_handle->setObjectName(QStringLiteral("ebookSplitHandle"));
  m_handle->setCursor(Qt::SizeHorCursor);
  m_handle->installEventFilter(this);
  m_divider = new PlainSurface({.fill = AppColors::outlineVariant, .radius = 0}, m_panes);
  column->addWidget(m_panes, 1);

  auto* quiz = new PlainSurface({.fill = EbookTeachInk::quizBanner, .radius = 10});
  quiz->setObjectName(QStringLiteral("ebookQuizBanner"));
  quiz->setCursor(Qt::PointingHandCursor);
  // The banner is a plain surface without a click signal; eventFilter turns a mouse release on it
  // into openPendingQuiz.
  quiz->installEventFilter(this);
  auto* quizRow = new QHBoxLayout(quiz);
  quizRow->setContentsMargins(AppSpace::m, AppSpace::xs_s, AppSpace::xs_s, AppSpace::xs_s);
  quizRow->addWidget(new AppText(BiText(QStringLiteral("🎯")), {.role = AppType::title, .wrap = false}));
  quizRow->addWidget(new AppText(BiText(QStringLiteral("Quick quiz is waiting — tap to play with the class"),
                                        QStringLiteral("झटपट क्विज़ तैयार है — बच्चों के साथ खेलने के लिए दबाएँ")),
                                 {.role = AppType::bodyLarge.weighted(700), .color = EbookTeachInk::quizBannerText}),
                     1);
  auto* close = new IconButton(AppIcons::close, BiText(QStringLiteral("Close"), QStringLiteral("बंद करें")),
                               [v = &m_view] { v->dismissPendingQuiz(); }, roundOptions());
  close->setObjectName(QStringLiteral("ebookQuizBannerClose"));
  close->setFixedSize(32, 32);
  quizRow->addWidget(close);
  m_quizClose = close;
  m_quizBanner = quiz;
  column->addWidget(m_quizBanner);

  m_transport = _buildTransport();
  column->addWidget(m_transport);

  // With this body as the context object, Qt drops the connection when the body is destroyed, so a
  // closed full-screen copy is not called again. The signal also follows player notifications, so
  // _refresh must bear being run often.
  connect(&m_view, &EbookAiTeachWidget::stateChanged, this, [this] { _refresh(); });
  BiText::followLanguage(this);
  // A language change also needs the full refresh, because the page badge is sized by hand and has
  // to be measured again with its new text.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _refresh(); });
  // Has to come last: it reaches into nearly every widget built above, and it fills in what they
  // were built without, such as the counter, the slider range, the speed text and the step
  // actions.
  _refresh();
}

EbookLessonBody::~EbookLessonBody() = default;

QWidget* EbookLessonBody::_buildPdfPane() {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("ebookPdfPane"));
  m_pdfStack = new QStackedLayout(pane);
  m_pdfStack->setContentsMargins(0, 0, 0, 0);
  m_pdfEmpty = new PlainSurface({.fill = EbookTeachInk::emptyPdfPane, .radius = 12});
  m_pdfEmpty->setObjectName(QStringLiteral("ebookPdfEmpty"));
  m_pdfStack->addWidget(m_pdfEmpty);
  m_pdfLive = new PlainSurface({.fill = EbookTeachInk::pdfArea, .radius = 12});
  m_pdfLive->setObjectName(QStringLiteral("ebookPdfLive"));
  m_pdfLive->installEventFilter(this);
  // The PDF viewer is an optional plugin. Without it the pane still carries the badge, pen layer
  // and button, so later uses of m_pdfView test it for null.
  if (auto* kind = m_view.container().read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_pdfView = kind->createView(m_pdfLive);
  }
  if (m_pdfView) {
    m_pdfView->setObjectName(QStringLiteral("ebookPdfView"));
    // Connected before open, so that a page reported while the file is opening is not lost.
    connect(m_pdfView, &engine::PdfPageView::pageChanged, this, [this](int page) {
      // Only the copy the class sees moves the lesson's page.
      if (m_view.liveBody() == this) m_view.setPage(page);
    });
    m_pdfView->open(m_view.pdfPath());
  }
  m_pageBadge = new AppText({}, {.role = AppType::label.weighted(700), .color = AppColors::onDark, .wrap = false,
                                 .name = QStringLiteral("ebookPageBadge")},
                            m_pdfLive);
  // The badge lies on top of the pen layer and the PDF; letting mouse events through keeps that
  // corner usable for drawing and scrolling.
  m_pageBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_pageBadge->setAutoFillBackground(true);
  QPalette badge = m_pageBadge->palette();
  badge.setColor(QPalette::Window, AppColors::color(EbookTeachInk::pageBadge));
  m_pageBadge->setPalette(badge);
  m_pageBadge->setContentsMargins(AppSpace::s, AppSpace::xxs_xs, AppSpace::s, AppSpace::xxs_xs);
  // This already runs _layoutPdfLayers, at a point where the pen button has not been made. That is
  // why each layer is tested there before it is moved.
  _makePenLayer();
  m_penButton = new IconButton(AppIcons::drawingPen, BiText(QStringLiteral("Pen"), QStringLiteral("पेन")),
                                [v = &m_view] { v->togglePen(); }, roundOptions(), m_pdfLive);
  m_penButton->setObjectName(QStringLiteral("ebookPenButton"));
  m_penButton->resize(44, 44);
  m_pdfStack->addWidget(m_pdfLive);
  return pane;
}

void EbookLessonBody::_makePenLayer() {
  const bool drawing = m_view.penMode();
  // _refresh calls this after every state change, so the layer is only replaced when pen mode has
  // really flipped. Without the check a player notification could take the board away in the
  // middle of a stroke.
  if (m_penLayer && drawing == m_penLayerDrawing) return;
  if (m_penLayer) {
    // deleteLater frees the old layer only once control is back in the event loop, which matters
    // if the call started inside one of its own events. Hiding it first takes it off the screen at
    // once.
    m_penLayer->hide();
    m_penLayer->deleteLater();
  }
  m_penLayerDrawing = drawing;
  // The strokes live on the view's controller: a new layer shows them again.
  m_penLayer = new DigitalWhiteboard(m_view.container(), {.backgroundColor = WhiteboardInk::overlay,
                                      .showToolbar = drawing,
                                      .interactive = drawing,
                                      .controller = &m_view.penController()},
                                     m_pdfLive);
  m_penLayer->setObjectName(QStringLiteral("ebookPenLayer"));
  // Qt keeps a child hidden when it is added to a parent that is already visible, so a layer made
  // during a refresh must be shown explicitly.
  m_penLayer->show();
  _layoutPdfLayers();
}

// The order of the raise calls sets the stacking: PDF, pen layer, badge, pen button. The button
// must end above the pen layer, or an active board would cover the control that turns it off.
void EbookLessonBody::_layoutPdfLayers() {
  if (!m_pdfLive) return;
  const QRect all = m_pdfLive->rect();
  if (m_pdfView) m_pdfView->setGeometry(all);
  if (m_penLayer) {
    m_penLayer->setGeometry(all);
    m_penLayer->raise();
  }
  if (m_pageBadge) {
    // No layout sizes the badge, and its text grows, for instance from page 9 to page 10. It is
    // measured first because its height decides its place 10 above the lower edge.
    m_pageBadge->adjustSize();
    m_pageBadge->move(10, all.height() - m_pageBadge->height() - 10);
    m_pageBadge->raise();
  }
  if (m_penButton) {
    // Pinned to the upper right with a margin of 10: in an area 800 wide the 44-wide button starts
    // at x 746.
    m_penButton->move(all.width() - m_penButton->width() - 10, 10);
    m_penButton->raise();
  }
}

QWidget* EbookLessonBody::_buildTranscriptPane() {
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("ebookTranscriptPane"));
  m_transcriptStack = new QStackedLayout(pane);
  m_transcriptStack->setContentsMargins(0, 0, 0, 0);
  m_transcriptEmpty = new PlainSurface({.fill = AppColors::surface, .radius = 12});
  m_transcriptEmpty->setObjectName(QStringLiteral("ebookTranscriptEmpty"));
  m_transcriptStack->addWidget(m_transcriptEmpty);
  m_transcriptLive = new PlainSurface({.fill = AppColors::surface, .radius = 12});
  auto* column = new QVBoxLayout(m_transcriptLive);
  column->setContentsMargins(AppSpace::s_m, AppSpace::s, AppSpace::xs, 0);
  column->setSpacing(AppSpace::xs_s);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(AppSpace::xs, 0, AppSpace::s, 0);
  header->addWidget(new AppIconView(AppIcons::speakingHead, {.size = 22, .color = AppColors::primary}));
  header->addWidget(new EbookElidedTitle(m_view.title()), 1);
  m_counter = new AppText({}, {.role = AppType::label, .color = AppColors::secondaryText, .wrap = false,
                               .name = QStringLiteral("ebookCounter")});
  header->addWidget(m_counter);
  column->addLayout(header);
  m_transcript = new BeatTranscript(*m_view.pack());
  // A tap only asks the player to seek. The current row, counter and slider change when the
  // player's notification comes back through _refresh.
  connect(m_transcript, &BeatTranscript::beatTapped, this, [this](int i) {
    if (LessonPlayer* player = m_view.player()) player->seekTo(i);
  });
  column->addWidget(m_transcript, 1);
  m_transcriptStack->addWidget(m_transcriptLive);
  return pane;
}

QWidget* EbookLessonBody::_buildTransport() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("ebookTransport"));
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(AppSpace::xs, 0, AppSpace::xs, AppSpace::xs_s);
  column->setSpacing(AppSpace::xs);
  m_slider = new QSlider(Qt::Horizontal);
  m_slider->setObjectName(QStringLiteral("ebookBeatSlider"));
  guardWheel(m_slider);
  m_slider->setSingleStep(1);
  m_slider->setPageStep(1);
  m_slider->setTracking(true);
  connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
    // valueChanged also fires when _refresh moves the slider to follow the player. Without this
    // flag, that would be taken for a drag and seek the player again.
    if (m_settingSlider) return;
    // Every step of a drag seeks; the player's restart delay makes the drag start playback once.
    if (LessonPlayer* player = m_view.player()) player->seekTo(value);
  });
  column->addWidget(m_slider);

  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::s);
  // Looks the player up at the moment of the click instead of keeping a pointer, so each handler
  // that uses it can test for null.
  const auto player = [this] { return m_view.player(); };
  // Adds each button to the row as it is made, so the order of the calls below is the order on
  // screen.
  const auto round = [&](AppIcon icon, BiText label, std::function<void()> action, const QString& name) {
    auto* b = new IconButton(icon, std::move(label), std::move(action), roundOptions());
    b->setObjectName(name);
    row->addWidget(b);
    return b;
  };
  // Previous and Next start with no action; _refresh hands them one depending on the current beat.
  m_previous = round(AppIcons::skipPrevious, BiText(QStringLiteral("Previous"), QStringLiteral("पिछला")), {},
                     QStringLiteral("ebookPrevious"));
  // "Teach" on the brand blue, "Pause" on red while playing.
  auto* play = new CommonPrimaryButton(kTeach, [this] { m_view.playOrPause(); },
                                       {.icon = AppIcons::playArrow, .height = kPlayHeight}, bar);
  play->setObjectName(QStringLiteral("ebookPlay"));
  play->setFocusPolicy(Qt::NoFocus);
  m_play = play;
  row->addWidget(play);
  m_next = round(AppIcons::skipNext, BiText(QStringLiteral("Next"), QStringLiteral("अगला")), {},
                 QStringLiteral("ebookNext"));
  m_restart = round(AppIcons::replay, BiText(QStringLiteral("Start over"), QStringLiteral("शुरू से")),
                    [player] {
                      if (LessonPlayer* p = player()) p->restart();
                    },
                    QStringLiteral("ebookRestart"));
  const EbookAiTeachOptions& options = m_view.options();
  // Both chapter buttons, or neither: a missing action leaves its button disabled.
  if (options.onPreviousChapter || options.onNextChapter) {
    m_previousChapter = round(AppIcons::firstPage, BiText(QStringLiteral("Previous chapter"), QStringLiteral("पिछला अध्याय")),
                              options.onPreviousChapter, QStringLiteral("ebookPreviousChapter"));
    m_nextChapter = round(AppIcons::book, BiText(QStringLiteral("Next chapter"), QStringLiteral("अगला अध्याय")),
                          options.onNextChapter, QStringLiteral("ebookNextChapter"));
  }
  m_revision = round(AppIcons::checklist, BiText(QStringLiteral("Board exam revision"), QStringLiteral("परीक्षा रिवीज़न")),
                     [v = &m_view] { v->openExamRevision(); }, QStringLiteral("ebookRevision"));
  // Takes its starting volume straight from the player, so the transport can only be built while
  // there is one. Later changes are brought over in _refresh.
  m_volume = new VolumeControl(m_view.player()->volume(), [player](int v) {
    if (LessonPlayer* p = player()) p->setVolume(v);
  });
  m_volume->setObjectName(QStringLiteral("ebookVolume"));
  row->addWidget(m_volume);
  row->addStretch(1);
  m_fullscreen = round(AppIcons::fullscreen, BiText(QStringLiteral("Full screen"), QStringLiteral("फ़ुल स्क्रीन")),
                       [v = &m_view] { v->toggleFullscreen(); }, QStringLiteral("ebookFullscreen"));
  // Built without a label; _refresh writes the current speed into it.
  auto* speed = new ChoiceChip({}, {.idle = {.fill = AppColors::chipFill, .text = AppColors::primary},
                                    .icon = AppIcons::speed,
                                    .iconSize = 18,
                                    .iconSlot = 20,
                                    .iconGap = 2,
                                    .height = 36,
                                    .paddingLeft = 9,
                                    .paddingRight = 17,
                                    .focus = Qt::NoFocus,
                                    .name = QStringLiteral("ebookSpeed")},
                                bar);
  speed->setToolTip(::tr(QStringLiteral("Speed"), QStringLiteral("गति")));
  connect(speed, &QAbstractButton::clicked, this, [this] { openSpeedMenu(); });
  m_speed = speed;
  row->addWidget(speed);
  column->addLayout(row);
  return bar;
}

QList<double> EbookLessonBody::speeds() {
  return {0.5, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
}

QString EbookLessonBody::speedText(double speed) {
  // Whole speeds lose their decimals, so 2.0 reads 2×, while 0.75 keeps its fraction.
  const bool whole = std::floor(speed) == speed;
  return (whole ? QString::number(static_cast<qint64>(speed)) : kit::shortestDouble(speed)) + QStringLiteral("×");
}

QMenu* EbookLessonBody::openSpeedMenu() {
  LessonPlayer* player = m_view.player();
  if (!player) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("ebookSpeedMenu"));
  // The menu deletes itself when it closes, so a caller may use the returned pointer only while
  // the menu is open.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const double s : speeds()) {
    QAction* a = menu->addAction(speedText(s));
    a->setCheckable(true);
    // Exact comparison of doubles is enough for speeds picked from this same list. A player speed
    // that is not in the list leaves every entry unticked.
    a->setChecked(s == player->speed());
    connect(a, &QAction::triggered, this, [this, s] {
      if (LessonPlayer* p = m_view.player()) p->setSpeed(s);
    });
  }
  // The transport sits at the bottom of the body, so the menu opens upwards. Its height comes from
  // sizeHint as it has not been shown yet: with the chip's top at y 900 and a menu 260 high, it
  // starts at y 640.
  menu->popup(m_speed->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
  return menu;
}

bool EbookLessonBody::panesShown() const {
  // The full-screen copy always shows its panes; the normal one only while the lesson is not full
  // screen.
  return m_copy || !m_view.isFullscreen();
}

// Writes the whole current state into the widgets, whatever it was that changed, so it can be
// repeated at any time. Without a player it leaves everything as it is.
void EbookLessonBody::_refresh() {
  LessonPlayer* player = m_view.player();
  if (!player) return;
  const int beats = player->length();
  const int index = player->index();
  const bool shown = panesShown();
  m_pdfStack->setCurrentWidget(shown ? m_pdfLive : m_pdfEmpty);
  m_transcriptStack->setCurrentWidget(shown ? m_transcriptLive : m_transcriptEmpty);

  m_pageBadge->setText(BiText(QStringLiteral("Page ") + QString::number(m_view.page()),
                              QStringLiteral("पन्ना ") + QString::number(m_view.page())));
  if (m_view.penMode()) {
    m_penButton->setLook(AppIcons::editOff, BiText(QStringLiteral("Pen off"), QStringLiteral("पेन बंद")), EbookTeachInk::stop);
  } else {
    m_penButton->setLook(AppIcons::drawingPen, BiText(QStringLiteral("Pen"), QStringLiteral("पेन")), AppColors::onSurface);
  }
  _makePenLayer();
  // Needed even though _makePenLayer can lay out too, since that one returns early when the mode
  // is unchanged, and the new badge text may have another width.
  _layoutPdfLayers();

  m_counter->setText(BiText(counterText()));
  m_transcript->setState({.index = index, .playing = player->playing(), .highlight = m_view.highlight()});

  m_quizBanner->setVisible(m_view.pendingQuizConcept().has_value());

  // Both setRange and setValue can emit valueChanged, so the flag covers the two. The range goes
  // first because the slider clamps its value: with an old range of 0 to 3, a value of 7 would end
  // as 3.
  m_settingSlider = true;
  // Eight beats give 0 to 7; the max keeps the range valid when there are no beats.
  m_slider->setRange(0, std::max(0, beats - 1));
  m_slider->setValue(index);
  m_slider->setEnabled(beats > 1);
  m_settingSlider = false;
  const auto step = [player](int by) {
    // The index is read when the button is clicked, so the step starts from the beat the player
    // has reached by then.
    return [player, by] { player->seekTo(player->index() + by); };
  };
  // At the ends an empty function disables the button: of eight beats, index 0 has no Previous and
  // index 7 no Next. A lesson without beats has neither.
  m_previous->setAction(index >= 1 ? std::function<void()>(step(-1)) : std::function<void()>());
  m_next->setAction(index < beats - 1 ? std::function<void()>(step(+1)) : std::function<void()>());
  const bool playing = player->playing();
  // The cast holds because _buildTransport stores a CommonPrimaryButton in m_play; another widget
  // type there would break it.
  static_cast<CommonPrimaryButton*>(m_play)->setLook(playing ? kPause : kTeach,
                                                     playing ? AppIcons::pause : AppIcons::playArrow,
                                                     playing ? ButtonTone::danger : ButtonTone::brand);
  // Written only on a difference: a change made on this control has already reached the player and
  // need not come back, while one made in the other copy does.
  if (m_volume->volume() != player->volume()) m_volume->setVolume(player->volume());
  if (m_view.isFullscreen()) {
    m_fullscreen->setLook(AppIcons::fullscreenExit, BiText(QStringLiteral("Exit full screen"), QStringLiteral("फ़ुल स्क्रीन बंद")),
                          AppColors::onSurface);
  } else {
    m_fullscreen->setLook(AppIcons::fullscreen, BiText(QStringLiteral("Full screen"), QStringLiteral("फ़ुल स्क्रीन")),
                          AppColors::onSurface);
  }
  m_speed->setText(speedText(player->speed()));
  // The chip's width follows its text, from 1× to 1.25× for example, so the row has to ask for its
  // size again.
  m_speed->updateGeometry();
  // The split ratio is part of the view's state, so a drag in either copy moves the panes here
  // through this call.
  _layoutPanes();
}

QString EbookLessonBody::counterText() const {
  LessonPlayer* player = m_view.player();
  // The player counts beats from 0 and the class from 1: index 0 of 12 shows as 1 / 12.
  return player ? QString::number(player->index() + 1) + QStringLiteral(" / ") + QString::number(player->length())
                : QString();
}

bool EbookLessonBody::isSideBySide() const {
  // Goes by the width of the pane area itself, so the normal and the full-screen copy can be
  // arranged differently at the same moment.
  return m_panes->width() >= kSideBySideWidth;
}

QRect EbookLessonBody::pdfPaneRect() const {
  return m_pdfPane->geometry();
}

QRect EbookLessonBody::transcriptPaneRect() const {
  return m_transcriptPane->geometry();
}

void EbookLessonBody::_layoutPanes() {
  const int w = m_panes->width();
  const int h = m_panes->height();
  if (isSideBySide()) {
    // With a width of 1000, a ratio of 0.55 and a 10-wide handle, the PDF takes 550, the handle
    // starts at 550 and the transcript gets 440 from x 560. The max keeps that last width from
    // going negative in a very narrow area.
    const int pdf = static_cast<int>(std::lround(m_view.splitRatio() * w));
    m_pdfPane->setGeometry(0, 0, pdf, h);
    m_handle->setGeometry(pdf, 0, kHandleWidth, h);
    m_transcriptPane->setGeometry(pdf + kHandleWidth, 0, std::max(0, w - pdf - kHandleWidth), h);
    m_handle->show();
    m_divider->hide();
  } else {
    // Stacked: the PDF above, the transcript below, sharing the height 6 : 5 around a thin divider.
    const int room = std::max(0, h - 1);
    // One pixel is set aside for the divider. A height of 551 leaves 550: 300 for the PDF and 250
    // for the transcript from y 301. The transcript takes the remainder, so rounding leaves no
    // gap.
    const int pdf = static_cast<int>(std::lround(room * 6.0 / 11.0));
    m_pdfPane->setGeometry(0, 0, w, pdf);
    m_divider->setGeometry(0, pdf, w, 1);
    m_transcriptPane->setGeometry(0, pdf + 1, w, room - pdf);
    m_handle->hide();
    m_divider->show();
  }
}

void EbookLessonBody::scrollTranscriptTo(int index) {
  // The normal copy ignores scroll requests while its transcript is blanked behind the full-screen
  // lesson.
  if (!m_transcript || !panesShown()) return;
  m_transcript->scrollRowTo(index, kAlignCurrentRow, 300, QEasingCurve::OutCubic);
}

void EbookLessonBody::followLongRow(int index, double share) {
  // A row that has been scrolled out of sight is left there, so following does not pull back
  // someone reading elsewhere.
  if (!m_transcript || !panesShown() || !m_transcript->rowOnScreen(index)) return;
  const QRect row = m_transcript->rowRect(index);
  // Only rows taller than 70% of the visible height need following: in a 600-high transcript a
  // 400-high row stays put, a 500-high one moves.
  if (row.height() <= 0.7 * m_transcript->visibleHeight()) return;
  // Stretches the share a little so that both ends of the row are held for a moment: 0.05 gives
  // -0.04 and is clamped to 0, 0.5 stays 0.5, and 0.95 gives 1.04 and is clamped to 1.
  const double alignment = std::clamp(1.2 * share - 0.1, 0.0, 1.0);
  m_transcript->scrollRowTo(index, alignment, 550, QEasingCurve::InOutCubic);
}

void EbookLessonBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutPanes();
}

bool EbookLessonBody::eventFilter(QObject* watched, QEvent* event) {
  // The pane area can change size while the body keeps its own, for example when the quiz banner
  // appears or goes, so resizeEvent alone would miss it.
  if (watched == m_panes && event->type() == QEvent::Resize) _layoutPanes();
  if (watched == m_pdfLive && event->type() == QEvent::Resize) _layoutPdfLayers();
  if (watched == m_handle && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      // Global coordinates, because the handle itself moves during the drag and positions relative
      // to it would shift along.
      m_dragStartX = static_cast<int>(mouse->globalPosition().x());
      m_dragStartRatio = m_view.splitRatio();
      return true;
    }
    // The width is tested because it is the divisor below.
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && m_panes->width() > 0) {
      const double d = mouse->globalPosition().x() - m_dragStartX;
      // Measured from the start of the drag, so small steps add up no rounding: in 1000-wide
      // panes, 100 to the right turns 0.55 into 0.65. The view keeps the ratio within its limits,
      // and the panes move when its stateChanged arrives.
      m_view.setSplitRatio(m_dragStartRatio + d / m_panes->width());
      return true;
    }
  }
  // The quiz opens on release rather than on press, and returning true ends the handling of the
  // event here.
  if (watched == m_quizBanner && event->type() == QEvent::MouseButtonRelease) {
    m_view.openPendingQuiz();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
