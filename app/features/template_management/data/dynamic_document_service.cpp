#include "features/template_management/data/dynamic_document_service.h"

const kit::Provider<DynamicDocumentService> dynamicDocumentServiceProvider{
    "dynamicDocumentServiceProvider", [](kit::Ref&) { return std::make_shared<DynamicDocumentService>(); }};

QCoro::Task<std::optional<QString>> DynamicDocumentService::generateSalarySlipFile(School, QString,
                                                                                   SalarySlip) {
  co_return std::nullopt;
}
