#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kavri::devbackend {

// One postgres_changes filter "column=op.value" (eq, neq, lt, lte, gt, gte, in).
struct RealtimeFilter {
    QString column;
    QString op;
    QString value;
    QStringList values;  // for in.(a,b,c)

    // False when the text does not follow the grammar.
    static bool parse(const QString &text, RealtimeFilter *out);
    // Compares against the row's JSON value; numbers compare as numbers, everything else as text.
    bool matches(const QJsonObject &row) const;
};

} // namespace kavri::devbackend
