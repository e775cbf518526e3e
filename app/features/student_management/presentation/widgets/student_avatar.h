#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

// A student's round picture: the photo behind the record's address when the address passes the record
// image rule and the fetch succeeds, else the name's first letter ("?" without a name).
class StudentAvatar : public QWidget {
  Q_OBJECT
 public:
  StudentAvatar(kit::ProviderContainer& container, const QString& name,
                const std::optional<QString>& photoUrl, int size, QWidget* parent = nullptr);

  // Shows a person icon in place of the letter (a record not filled in yet).
  void setPersonIcon(bool shown);
  QString initial() const { return m_initial; }
  bool hasPhoto() const { return !m_photo.isNull(); }
  void setPhoto(QImage photo);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_initial;
  QImage m_photo;
  bool m_personIcon = false;
};
