#pragma once

#include "features/admin/presentation/admin_module_hub_page.h"

#include <optional>

// The seven console hubs, each the generic hub with its own texts and cards.

class SchoolManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit SchoolManagementHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class PrincipalAdminHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit PrincipalAdminHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class HostelManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit HostelManagementHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class LibraryManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit LibraryManagementHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class NgoManagementHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit NgoManagementHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class FinanceHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit FinanceHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

class SecurityHubPage : public AdminModuleHubPage {
  Q_OBJECT
 public:
  explicit SecurityHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : AdminModuleHubPage(container, content(), parent) {}
  static AdminModuleHub content();
};

// The hub the console shows at `route` ("/admin/finance"); none for any other location.
std::optional<AdminModuleHub> adminModuleHubAt(const QString& route);
