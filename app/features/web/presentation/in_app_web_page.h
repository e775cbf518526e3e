#pragma once

#include "engine/plugins/html_webview.h"
#include "core/l10n/bi_text.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class ProgressLine;
enum class RemoteAction;

// A page of the public web site inside the program: a navy title bar with back arrow and title, a thin
// load bar while the page loads, and the embedded web view. Every address is opened marked with
// "app=1" so the site knows it runs inside the program.
class InAppWebPage : public QWidget {
  Q_OBJECT
 public:
  InAppWebPage(kit::ProviderContainer& container, QString url, BiText title, QWidget* parent = nullptr);
  ~InAppWebPage() override;

  QString url() const { return m_url; }
  QString title() const { return m_title.text(); }
  // The load progress, 0 to 1.
  qreal progress() const { return m_progress; }
  bool isProgressBarShown() const;
  // Null when the program has no web view or the address may not be loaded.
  engine::WebView* webView() const { return m_webView; }

  // The app address opened last by any instance during this run.
  static std::optional<QString> rememberedAppUrl();

  // True when the page itself should close; false when the web view stepped back in its history.
  bool _onBack();
  // The title bar's arrow and every back request: steps back in the web view, else closes the page.
  void goBack();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString _appUrl() const;
  void _onCreated(engine::WebView* view);
  void _setProgress(qreal progress);
  bool _onRemote(RemoteAction action);

  QString m_url;
  BiText m_title;
  QString m_siteHost;
  qreal m_progress = 0;
  QPointer<engine::WebView> m_webView;
  ProgressLine* m_progressBar = nullptr;
};

// Opens `url` in an InAppWebPage over the whole window of `context`, on top of the current page (not
// through the route table), and returns at once. The page deletes itself when it closes.
InAppWebPage* openInAppWeb(kit::ProviderContainer& container, QWidget* context, const QString& url, const BiText& title);
