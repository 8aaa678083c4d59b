#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kavri::ui {

// The English phrase for an elapsed time ("a moment", "about an hour", "3 days"); a negative
// elapsed time (a moment in the future) reads as "a moment". English whatever the UI language.
QString relativeTimePhrase(qint64 elapsedMilliseconds);

// The phrase for the time from `when` to `now` followed by " ago". Instants are compared, so the
// offsets of the two values do not matter. An invalid `when` stands for the present moment.
QString timeAgo(const QDateTime &when, const QDateTime &now);

// The same for views, against the program's clock (the container's clockProvider):
//   text: TimeAgo.of(model.createdAt)
class TimeAgo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TimeAgo(QQmlEngine *engine) : m_engine(engine) {}
    static TimeAgo *create(QQmlEngine *engine, QJSEngine *) { return new TimeAgo(engine); }

    Q_INVOKABLE QString of(const QDateTime &when) const;

private:
    QQmlEngine *m_engine;
};

} // namespace kavri::ui
