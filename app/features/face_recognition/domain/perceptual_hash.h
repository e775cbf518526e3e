#pragma once

#include <QByteArray>
#include <QtGlobal>

// The model-free fingerprint of a photo: an average hash and a difference hash, 64 bits each, handled as
// unsigned bit patterns. Photos that look nearly the same get nearly the same bits.
class PerceptualHash {
 public:
  PerceptualHash() = default;
  PerceptualHash(quint64 averageHash, quint64 differenceHash)
      : m_averageHash(averageHash), m_differenceHash(differenceHash) {}

  // The hash of a photo (any common format, EXIF orientation applied); the empty hash when the bytes
  // cannot be decoded.
  static PerceptualHash compute(const QByteArray& photo);

  quint64 averageHash() const { return m_averageHash; }
  quint64 differenceHash() const { return m_differenceHash; }
  // Both hashes 0: an undecodable or uniformly coloured photo, which never matches anything.
  bool isEmpty() const { return m_averageHash == 0 && m_differenceHash == 0; }
  // 0 to 1: the mean share of equal bits of the two hashes; 0 when either hash is empty.
  double similarityTo(const PerceptualHash& other) const;

  friend bool operator==(const PerceptualHash&, const PerceptualHash&) = default;

 private:
  quint64 m_averageHash = 0;
  quint64 m_differenceHash = 0;
};
