#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// The values a template is filled with, by merge tag ("{{student_name}}"), in the order they were first
// set: the designer offers the tags in that order. Setting a tag again changes its value in its place.
class MergeMap {
 public:
  using Entry = std::pair<QString, QString>;

  MergeMap() = default;
  MergeMap(std::initializer_list<Entry> entries);

  void set(const QString& tag, const QString& value);
  // The tag's value; null when the map has no such tag.
  const QString* find(const QString& tag) const;
  bool contains(const QString& tag) const { return find(tag) != nullptr; }
  QStringList tags() const;
  qsizetype size() const { return m_entries.size(); }
  bool isEmpty() const { return m_entries.isEmpty(); }

  QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
  QList<Entry>::const_iterator end() const { return m_entries.cend(); }

  bool operator==(const MergeMap&) const = default;

 private:
  // A few dozen tags at most: a list searched in order beats a hash beside it.
  QList<Entry> m_entries;
};
