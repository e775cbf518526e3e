#pragma once

#include <QString>

#include <exception>

// The guard around the whole program: every failure no code handled (a detached task that threw,
// a failed start-up) is printed to the developer console as "Uncaught zone error: <text>" and a
// second line telling where it surfaced; the program goes on running.
class ErrorGuard {
 public:
  static void install();
  static void report(const QString& what, const QString& where);
  static void report(std::exception_ptr error, const QString& where);
};
