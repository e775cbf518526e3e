#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>

// The round profile picture (radius 52): the photo, or a person icon while there is none, with the small
// orange camera button at its lower right.
class ProfileAvatar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRadius = 52;

  explicit ProfileAvatar(std::function<void()> onCamera, QWidget* parent = nullptr);

  // A null image shows the person icon.
  void setPhoto(QImage photo);
  bool hasPhoto() const { return !m_photo.isNull(); }
  QAbstractButton* cameraButton() const { return m_camera; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_photo;
  QAbstractButton* m_camera;
};
