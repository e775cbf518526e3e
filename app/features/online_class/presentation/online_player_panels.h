#pragma once

#include "core/l10n/bi_text.h"
#include "core/school_context/domain/school.h"
#include "features/content/domain/chapter_content.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

// What the online player's panels offer instead of the video.
struct OnlinePanelActions {
  std::function<void()> onRetry;
  std::function<void()> onOfflineClass;
  std::function<void()> onEbook;
};
namespace kit {
class ProviderContainer;
}

// The selected school's logo in the panel header: the image behind an http or https address, fetched
// with a time limit; the fallback tile with the school icon without one, while it loads, and when it
// fails.
class OnlineSchoolLogo : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 46;

  // An http(s) address is fetched through the container's logo service.
  OnlineSchoolLogo(kit::ProviderContainer& container, const std::optional<QString>& logoUrl, QWidget* parent = nullptr);

  bool hasImage() const { return !m_image.isNull(); }
  // Whether an address of this kind is fetched at all.
  static bool isFetchable(const QString& logoUrl);
  void setImageBytes(const QByteArray& bytes);

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_image;
};

// The branded panel the online player shows when there is nothing to play: a rounded dark blue
// panel with the school header, the chapter's chips when there is a chapter, and `content` centred
// below, scrolling when it does not fit.
class OnlineBrandedShell : public QWidget {
  Q_OBJECT
 public:
  OnlineBrandedShell(kit::ProviderContainer& container, const std::optional<School>& school,
                     const std::optional<ChapterContent>& chapter, QWidget* content, QWidget* parent = nullptr);

  // The school line and the line below it, as shown.
  QString schoolName() const { return m_schoolName; }
  QString schoolLine() const { return m_schoolLine; }
  // The chips' texts, in order (empty without a chapter).
  QStringList chipTexts() const { return m_chips; }

  // The header's two texts for a school, or for none.
  static QString nameFor(const std::optional<School>& school);
  static QString lineFor(const std::optional<School>& school);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_schoolName;
  QString m_schoolLine;
  QStringList m_chips;
};

// The contents of the panels, each meant for an OnlineBrandedShell.
QWidget* onlineMessagePanel(const BiText& text);
QWidget* onlineNoInternetPanel(const OnlinePanelActions& actions);
QWidget* onlinePreparingPanel();
QWidget* onlineBadLinkPanel(const OnlinePanelActions& actions);
// What else the chapter offers, its buttons named after what they lead to.
QWidget* onlineNoLinkState(const ChapterContent& chapter, const OnlinePanelActions& actions);
