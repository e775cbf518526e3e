#pragma once

#include <QString>

// The notebook page of a chapter: three texts the pupils copy.
struct NotebookContent {
  QString definition{};
  QString shortQuestion{};
  QString importantQuestion{};

  bool operator==(const NotebookContent& other) const = default;
};
