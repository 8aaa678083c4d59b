#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::shared {

// Whether a material icon points somewhere along the line (back and forward arrows, chevrons,
// send, log in and out): those are drawn mirrored in right-to-left layouts; the others never are.
bool iconHasDirection(const QString &name);

class IconGlyphs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE bool hasDirection(const QString &name) const { return iconHasDirection(name); }
};

} // namespace kavri::shared
