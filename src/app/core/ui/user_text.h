#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::ui {

// Texts written by other users, as views show them. Laying out a long text (above all one long
// word) can hold the UI thread for minutes, so views show a bounded prefix; the record keeps the
// whole text. A text set inside a sentence of the program's own is isolated, so its direction
// marks and overrides cannot reorder the words around it.
namespace user_text {

// Characters a view shows of one text; the rest is cut and "…" put after.
inline constexpr qsizetype shownLimit = 5000;

// At most shownLimit characters of `text` (never half a surrogate pair), then "…" if cut.
QString shown(const QString &text);

// shown(text) for a place inside a sentence: between first-strong isolate and pop directional
// isolate, its own isolates closed inside it and a pop without its isolate dropped, so nothing in it
// runs past its end. A text with no right-to-left letter and no direction control reorders nothing
// around it and is left as it is.
QString isolated(const QString &text);

// True when `text` holds a run of more than a line's worth of characters with no space: wrapping
// such a run at word boundaries first costs time that grows with the square of its length, so
// edit fields holding one wrap anywhere instead.
bool hasLongWord(const QString &text);

} // namespace user_text

// The same for views:  text: UserText.shown(record.description)
class UserText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int limit READ limit CONSTANT)
public:
    using QObject::QObject;

    int limit() const { return int(user_text::shownLimit); }

    Q_INVOKABLE QString shown(const QString &text) const { return user_text::shown(text); }
    Q_INVOKABLE QString isolated(const QString &text) const { return user_text::isolated(text); }
    Q_INVOKABLE bool hasLongWord(const QString &text) const { return user_text::hasLongWord(text); }
};

} // namespace kavri::ui
