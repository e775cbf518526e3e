#pragma once

#include "features/content/domain/chapter_content.h"
#include "kit/router_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppPageScaffold;
class QStackedLayout;

// "/register_video_play": one chapter of a register grid, in the e-book view or the offline video
// player, with steps to the grid's previous and next chapter and the mark "taught" for its video.
class RegisterVideoPlayPage : public QWidget {
  Q_OBJECT
 public:
  RegisterVideoPlayPage(kit::ProviderContainer& container, QList<ChapterContent> siblings, int startIndex,
                        std::optional<bool> preferPdf, QWidget* parent = nullptr);

  // The page of the route's extra map: "siblings" (a list of chapters; absent: empty), "startIndex"
  // (absent: 0) and "preferPdf" (a bool, else absent).
  static RegisterVideoPlayPage* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);
  // The extra map a register tile pushes.
  static QVariantMap extraFor(const QList<ChapterContent>& siblings, int startIndex, bool preferPdf);

  int currentIndex() const { return m_index; }
  std::optional<ChapterContent> chapter() const;
  // What the body shows: "ebook", "video" or "empty" (no chapter at the index); empty while the view of a
  // new chapter is being made.
  QString shownBody() const { return m_bodyKind; }
  QWidget* body() const { return m_body; }
  QString title() const;

  // Moves by `step` chapters when the new index lies in the list.
  void go(int step);
  // The done action: marks the chapter taught, then says so.
  void markTaught();

 private:
  void _rebuild();
  void _showBody(const QString& chapterId);
  bool _wantsPdf(const ChapterContent& chapter) const;

  kit::ProviderContainer& m_container;
  QList<ChapterContent> m_siblings;
  int m_index;
  std::optional<bool> m_preferPdf;
  std::optional<QString> m_lastChapterId;
  AppPageScaffold* m_scaffold = nullptr;
  QStackedLayout* m_stack = nullptr;
  QPointer<QWidget> m_body;
  QString m_bodyKind;
};
