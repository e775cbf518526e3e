#pragma once

#include "engine/plugins/file_selector.h"

class QObject;

// The words of the platform's file dialogs in the language of the moment.
engine::FileDialogTexts fileDialogTexts();

// Gives `selector` the dialogs' words now and again after every language switch, for as long as
// `owner` lives (the owner must not outlive the selector).
void followLanguageInFileDialogs(engine::FileSelector& selector, QObject* owner);
