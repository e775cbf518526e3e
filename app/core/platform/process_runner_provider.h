#pragma once

#include "kit/process_runner.h"
#include "kit/provider.h"

// The one way the app starts other programs; tests override it with a fake.
inline const kit::Provider<kit::ProcessRunner> processRunnerProvider{
    QStringLiteral("processRunnerProvider"), [](kit::Ref&) { return std::make_shared<kit::SystemProcessRunner>(); }};
