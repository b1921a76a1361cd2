// Window translation: captions, list items and menu texts from <root>/ini/LangAI.ini and hints
// (tool tips) from <root>/ini/HintAI.ini, keyed by NameKey of each control's object name.
#pragma once

class QWidget;

namespace vexa {

// Translates a window whose class derives directly from TVexaForm and the controls it owns; the
// section is the window's class name, key "-1" its caption. Any other window is left alone. Both
// files are read anew on every call; an absent key leaves a text as it is.
void TranslateWindow(QWidget* window);

}  // namespace vexa
