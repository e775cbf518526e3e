/*
 * Describes five routes as plain data, pairing each path with its titles, icon, access rule and a
 * builder for its page. Three of them also give a drawer entry in the documents group; the preview
 * and the templates list have none. The designer is the one route with a redirect step, which
 * looks at the value passed with the navigation and may answer with the list's path instead.
 */
#include "features/template_management/template_management_screens.h"

#include "features/template_management/presentation/pages/bulk_id_generation_page.h"
#include "features/template_management/presentation/pages/certificates_templates_hub_page.h"
#include "features/template_management/presentation/document_preview_page.h"
#include "features/template_management/presentation/template_designer_page.h"
#include "features/template_management/presentation/template_management_page.h"

std::vector<AppScreen> templateManagementScreens() {
  using R = UserRole;
  // Designated initializers must keep the order in which AppScreen declares its fields, and a
  // field left out takes its default.
  return {
      {.path = "/bulk_documents",
       .name = "bulkDocuments",
       .title = {"Bulk ID / Documents", "बल्क आईडी/दस्तावेज़"},
       .icon = AppIcons::badgeOutline,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::documents, .order = 30}},
       .build = pageOf<BulkIdGenerationPage>()},
      // Principals and teacher administrators need "certificates.view", as every path under
      // "/certificates" asks.
      {.path = "/certificates_templates",
       .name = "certificatesTemplates",
       .title = {"Certificates & Templates", "प्रमाणपत्र व टेम्पलेट"},
       .icon = AppIcons::premiumBadge,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}), .permission = "certificates.view"},
       .drawer = {{.group = DrawerGroupId::documents, .order = 10}},
       .build = pageOf<CertificatesTemplatesHubPage>()},
      {.path = "/document_preview",
       .name = "documentPreview",
       .title = {"Preview", "पूर्वावलोकन"},
       .icon = AppIcons::preview,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}), .needsSchool = true},
       .build = pageFromRoute<DocumentPreviewPage>()},
      // The drawer's entry opens the designer without a template: the designer needs one, so that
      // navigation goes on to the templates list, where one is chosen or made.
      {.path = "/template_designer",
       .name = "templateDesigner",
       .title = {"Template Designer", "टेम्पलेट डिज़ाइनर"},
       .icon = AppIcons::designServices,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::documents, .order = 40}},
       .build = pageFromRoute<TemplateDesignerPage>(),
       .sendOn = [](const kit::RouterState& state) -> std::optional<QString> {
         // Null means the navigation stays on the designer. The type must match exactly: an
         // optional or a pointer to a DocumentTemplate is sent on too, as is a navigation with no
         // extra.
         if (state.extra.metaType() == QMetaType::fromType<DocumentTemplate>()) return std::nullopt;
         // The list admits the same two roles as the designer and has no redirect of its own, so
         // this cannot loop.
         return QStringLiteral("/template_management");
       }},
      // The page asks for a school itself when none is chosen.
      {.path = "/template_management",
       .name = "templateManagement",
       .title = {"Template Management", "टेम्पलेट प्रबंधन"},
       .icon = AppIcons::designServices,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .build = pageFromRoute<TemplateManagementPage>()},
  };
}
