// Gives a new widget its object name, as a designer names every component.
#pragma once

#include <QObject>
#include <QString>

namespace vexa::test {

template <typename W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace vexa::test
