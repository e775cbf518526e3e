#pragma once

#include "core/l10n/bi_text.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
namespace engine {
class WebView;
}
class AppBarIconButton;
class AppPageScaffold;
class ProgressLine;
class QHBoxLayout;
class QStackedLayout;
class TextField;
enum class RemoteAction;

// The outside video site inside the program: a red bar with the web view's back, a search field that
// also takes pasted links, home, reload and full screen; a strip of topic chips and recent searches;
// the web view below. In full screen only the view remains, with a button to leave; a back request
// then leaves full screen instead of the page. When the view cannot load the site, a fallback offers
// to open it in the default browser.
class YouTubePage : public QWidget {
  Q_OBJECT
 public:
  // A topic chip: its label, and the English text a tap searches for.
  struct Topic {
    BiText label;
    QString query;
  };
  static const QList<Topic> kTopics;
  static constexpr int kRecentChips = 6;
  explicit YouTubePage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~YouTubePage() override;

  bool isFullScreen() const { return m_fullScreen; }
  bool isLoading() const { return m_loading; }
  bool hasFailed() const { return m_failed; }
  bool canGoBack() const { return m_canGoBack; }
  // Null without a web view on this host, and on the fallback screen.
  engine::WebView* webView() const;
  TextField* searchField() const { return m_search; }
  // The texts of the recent-search chips shown now, in order.
  QStringList recentChipTexts() const;
  QString homeAddress() const { return m_home; }

  // Opens a typed text, a pasted link or a chip's text: a link to the site as it is, anything else as
  // the site's search; the text becomes the newest recent search.
  void open(const QString& text);
  void reload();
  void setFullScreen(bool on);
  void goBackInView();
  // The fallback's button: the home address in the default browser.
  void openExternally();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _buildNormal();
  QWidget* _buildFallback();
  void _attachView(engine::WebView* view);
  void _rebuildStrip();
  void _applyMode();
  void _fail();
  void _placeExitButton();
  bool _onRemote(RemoteAction action);

  kit::ProviderContainer& m_container;
  QString m_home;
  bool m_fullScreen = false;
  bool m_loading = false;
  bool m_failed = false;
  bool m_canGoBack = false;

  AppPageScaffold* m_frame = nullptr;
  QStackedLayout* m_pages = nullptr;
  QWidget* m_normal = nullptr;
  QWidget* m_fallback = nullptr;
  QWidget* m_bar = nullptr;
  AppBarIconButton* m_backButton = nullptr;
  TextField* m_search = nullptr;
  QWidget* m_stripArea = nullptr;  // the strip's scroller
  QWidget* m_strip = nullptr;
  QHBoxLayout* m_stripRow = nullptr;
  QWidget* m_viewArea = nullptr;
  ProgressLine* m_progress = nullptr;
  QWidget* m_exitButton = nullptr;
  QPointer<engine::WebView> m_view;
};
