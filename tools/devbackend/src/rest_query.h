#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kavri::devbackend {

// Nesting limits: the parsers and the SQL built from their trees recurse once per level, and
// every embed level is a subquery the database has to plan.
constexpr int kMaxEmbedDepth = 8;
constexpr int kMaxEmbedCount = 32;  // embeds in one select, all levels together
constexpr int kMaxLogicDepth = 16;

// One item of a select string: `*`, a column (`alias:col::cast`) or an embed
// (`alias:table!hint!inner(items)`).
struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString name;
    QString alias;
    QString cast;
    QStringList hints;     // foreign-key hints (constraint or column names)
    bool inner = false;
    QList<SelectItem> children;

    QString outputName() const { return alias.isEmpty() ? name : alias; }
};

// Parses a select string; blanks outside double quotes are ignored, as the clients strip them.
bool parseSelect(const QString &text, QList<SelectItem> *out, QString *error);

// A filter: a leaf `column op value` or an and/or group of filters.
struct Condition {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false;
    QString column;
    QString op;            // eq, neq, gt, gte, lt, lte, like, ilike, is, in, cs, cd, ov
    QString value;         // the value as given (quotes removed in logic trees)
    QStringList list;      // the elements of an `in` list
    QList<Condition> children;
};

// `?column=[not.]op.value`
bool parseFilter(const QString &column, const QString &value, Condition *out, QString *error);
// `?or=(a.eq.1,b.not.in.(2,3),and(c.is.null,d.gt.4))`; the key decides or/and and negation.
bool parseLogic(bool isOr, bool negate, const QString &value, Condition *out, QString *error);

struct OrderTerm {
    QString column;
    bool descending = false;
    enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

bool parseOrder(const QString &text, QList<OrderTerm> *out, QString *error);

// A comma list of column names, each bare or double-quoted (`columns=` and `on_conflict=`).
bool parseColumnList(const QString &text, QStringList *out, QString *error);

// True when `name` may name a column or table: letters, digits, `_` and `$` (not starting with a digit).
bool isPlainIdentifier(const QString &name);

} // namespace kavri::devbackend
