/*
 * Lets the user pick a local video and plays it by wrapping its path as a one-video chapter. Both
 * buttons and the first-paint callback lead to pick(), whose dialog callback hands a chosen path
 * to _play(), and that swaps the player inside the stack. m_picking holds off a second dialog
 * until the callback has run. m_file and m_player together tell whether the chosen file is already
 * loaded.
 */
#include "features/smart_board/presentation/pages/manual_video/manual_video_page.h"

#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/startup/presentation/after_first_paint.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/file_selector.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"

#include <QFileInfo>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The kinds of file the picker offers.
const QStringList kVideoExtensions{"mp4", "mkv", "avi", "mov", "webm", "m4v", "wmv", "flv", "mpg", "mpeg", "3gp"};

}  // namespace


ManualVideoPage::ManualVideoPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ManualVideoPage"));
  auto* body = new QWidget;
  m_stack = new QStackedLayout(body);

  m_chooseScreen = new QWidget;
  m_chooseScreen->setObjectName(QStringLiteral("manualVideoChoose"));
  auto* column = new QVBoxLayout(m_chooseScreen);
  column->setSpacing(AppSpace::l);
  column->addStretch(1);
  column->addWidget(new AppIconView(AppIcons::movie, {.size = 72, .color = AppColors::onDark}), 0, Qt::AlignHCenter);
  column->addWidget(new AppText(BiText("Choose a video file from your device", "अपने डिवाइस से एक वीडियो फ़ाइल चुनें"),
                                {.role = AppType::title, .color = AppColors::onDark, .align = Qt::AlignCenter,
                                 .name = QStringLiteral("manualVideoInvite")}));
  m_chooseButton = new AppButton(BiText("Open Video", "वीडियो खोलें"), [this] { pick(); }, {.icon = AppIcons::folderOpen});
  m_chooseButton->setObjectName(QStringLiteral("manualVideoOpen"));
  column->addWidget(m_chooseButton, 0, Qt::AlignHCenter);
  column->addStretch(1);
  m_stack->addWidget(m_chooseScreen);

  m_openAction = AppBarActions::text(BiText("Open Video", "वीडियो खोलें"), [this] { pick(); }, AppIcons::folderOpen);
  m_openAction->setObjectName(QStringLiteral("manualVideoOpenAction"));
  AppPageScaffold* frame =
      AppPageScaffold::fill(this, container, BiText("Play any video", "कोई भी वीडियो चलाएँ"), body,
                            {.backgroundColor = AppColors::color(AppColors::videoBlack), .actions = {m_openAction}});
  // The dialog comes over the page's first picture, not before it.
  runAfterFirstPaint(frame, [this] { pick(); });
}

// Defined here because turning the QPointer into a plain pointer needs the full player type, which
// the header only forward declares.
OfflineVideoPlayer* ManualVideoPage::player() const {
  return m_player;
}

ChapterContent ManualVideoPage::asChapter(const QString& path) {
  QString name = QFileInfo(path).fileName();
  // "/videos/a.mp4" gives the name "a.mp4"; a path ending in a slash has no file name and becomes
  // "Video".
  if (name.isEmpty()) name = QStringLiteral("Video");
  return ChapterContent{.className = QStringLiteral("PC"),
                        .subject = ::tr("Video", "वीडियो"),
                        .chapterName = name,
                        .chapterPath = path,
                        .videoParts = {path}};
}

QString ManualVideoPage::resumeKeyFor(const QString& path) {
  // The path is appended unchanged, so "/videos/a.mp4" becomes "PC//videos/a.mp4". Moving or
  // renaming the file therefore gives it a new key.
  return QStringLiteral("PC/") + path;
}

void ManualVideoPage::pick() {
  if (m_picking) return;
  auto* files = m_container.read(appPluginsProvider).find<engine::FileSelector>();
  // Without a file selector plugin nothing opens, and m_picking is still false, so a later call
  // can try again.
  if (!files) return;
  // Must come before openFile: if the callback ran straight away, setting this afterwards would
  // leave the page picking for good.
  _setPicking(true);
  // The page may be destroyed while the dialog is open, so the callback checks this guarded
  // pointer before touching any member.
  QPointer<ManualVideoPage> self(this);
  files->openFile({.title = QStringLiteral("Choose a video to play"),
                   .filters = {engine::FileTypeFilter{QStringLiteral("Video"), kVideoExtensions}},
                   .initialDirectory = {}},
                  [self](std::optional<QString> path) {
                    if (!self) return;
                    // No path or an empty one leaves the current screen as it is, a playing video
                    // included. Picking ends in either case.
                    if (path && !path->isEmpty()) self->_play(*path);
                    self->_setPicking(false);
                  });
}

void ManualVideoPage::_setPicking(bool on) {
  m_picking = on;
  // While a dialog is open both buttons carry an empty action. The check in pick() is still needed
  // for calls that do not come through them, such as the one after the first paint.
  const std::function<void()> action = on ? std::function<void()>() : [this] { pick(); };
  m_chooseButton->setAction(action);
  m_openAction->setAction(action);
}

void ManualVideoPage::_play(const QString& path) {
  // The player is made per file: the same file keeps playing, another one replaces it at once.
  if (m_file == path && m_player) return;
  // path is stored even on the first pick, when there is no old player to take down.
  m_file = path;
  if (m_player) {
    // The old player lives on until the event loop deletes it, so it is paused first; otherwise
    // its playback could overlap the new one. removeWidget() only takes it out of the layout and
    // does not delete it.
    if (engine::MediaPlayer* playing = m_player->mediaPlayer()) playing->pause();
    m_stack->removeWidget(m_player);
    m_player->hide();
    m_player->deleteLater();
  }
  m_player = new OfflineVideoPlayer(m_container, asChapter(path),
                                    {.autoPlay = true, .resumeKey = resumeKeyFor(path)});
  m_player->setObjectName(QStringLiteral("manualVideoPlayer"));
  // The player is created without a parent; adding it to the stack makes it a child of the page
  // body, which then owns it.
  m_stack->addWidget(m_player);
  m_stack->setCurrentWidget(m_player);
}
