#pragma once

#include "features/admin/presentation/admin_module_hub_page.h"

#include <optional>

// The seven console hubs, each the generic hub with its own texts and cards.

class SchoolManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit SchoolManagementHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class PrincipalAdminHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit PrincipalAdminHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class HostelManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit HostelManagementHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class LibraryManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit LibraryManagementHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class NgoManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit NgoManagementHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class FinanceHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit FinanceHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

class SecurityHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit SecurityHubPage(QWidget* parent = nullptr) : AdminModuleHubPage(content(), parent) {}
  static AdminModuleHub content();
};

// The hub the console shows at `route` ("/admin/finance"); none for any other location.
std::optional<AdminModuleHub> adminModuleHubAt(const QString& route);
