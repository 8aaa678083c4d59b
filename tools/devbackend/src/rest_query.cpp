/*
 * Turns the text of REST query parameters (select lists, filters, and/or trees, order terms,
 * column lists) into the structs of rest_query.h, without consulting a schema or building SQL.
 * Cursor walks the text, and nested forms use pairs of functions that call each other: a list
 * parser calls an item parser, which calls the list parser one level deeper. Parsing stops at the
 * first mistake, returning false with a message in `error`; `out` may by then hold earlier items,
 * so use it only after true. Leaf filters from both syntaxes end in finishLeaf, so the same
 * operator checks apply to each.
 */
#include "rest_query.h"

namespace kavri::devbackend {

namespace {

// Letters and digits are Unicode ones, so `größe` is a bare name. A blank, dot, comma or hyphen
// ends the name, and a column containing one has to be double-quoted.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Blanks go before parsing because the Cursor functions do not skip any. `a , "b c"` becomes `a,"b
// c"`: the quotes themselves stay, since Cursor::quoted still needs them.
QString stripBlanks(const QString &text)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' && (i == 0 || text.at(i - 1) != u'\\'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

class Cursor
{
public:
    explicit Cursor(QString text) : m_text(std::move(text)) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this yields a null QChar, which equals none of the grammar's characters, so
    // callers can test peek() or eat() without checking atEnd() first.
    QChar peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    bool eat(QChar c)
    {
        if (peek() == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // All or nothing: on a partial match the position does not move, so the caller can try another
    // reading from the same place.
    bool eat(const QString &s)
    {
        if (QStringView(m_text).mid(m_pos).startsWith(s)) {
            m_pos += s.size();
            return true;
        }
        return false;
    }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype p) { m_pos = p; }
    const QString &text() const { return m_text; }

    // Describes the character at the current position, so call it before moving the cursor any
    // further.
    QString unexpected(const QString &expecting) const
    {
        if (atEnd())
            return QStringLiteral("unexpected end of input expecting %1").arg(expecting);
        return QStringLiteral("unexpected \"%1\" expecting %2").arg(peek()).arg(expecting);
    }

    // A bare name or a double-quoted one (with \" and \\ escapes). Empty when none is here.
    bool name(QString *out)
    {
        out->clear();
        if (peek() == u'"')
            return quoted(out);
        while (!atEnd() && isNameChar(peek()))
            *out += m_text.at(m_pos++);
        return !out->isEmpty();
    }

    // Returns false without moving when there is no opening quote, but runs to the end of the text
    // when the closing one is missing. `"a\"b"` gives a"b, and `""` succeeds with an empty string.
    bool quoted(QString *out)
    {
        out->clear();
        if (!eat(u'"'))
            return false;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the string.
            if (c == u'\\' && !atEnd()) {
                *out += m_text.at(m_pos++);
                continue;
            }
            if (c == u'"')
                return true;
            *out += c;
        }
        return false;
    }

private:
    QString m_text;
    qsizetype m_pos = 0;
};

bool parseSelectItems(Cursor &cur, int depth, QList<SelectItem> *out, QString *error);

// Reads one item in the order alias, name, cast, hints, bracket. What follows the name decides the
// kind: only an opening bracket makes it an embed, otherwise it ends up as a column.
bool parseSelectItem(Cursor &cur, int depth, SelectItem *item, QString *error)
{
    if (cur.eat(u'*')) {
        item->kind = SelectItem::Kind::Star;
        item->name = QStringLiteral("*");
        return true;
    }
    if (cur.peek() == u'.') {
        *error = QStringLiteral("spread embeds are not supported");
        return false;
    }
    QString first;
    if (!cur.name(&first)) {
        *error = cur.unexpected(QStringLiteral("field name (* or [a..z0..9_$])"));
        return false;
    }
    // One colon marks an alias and two mark a cast, hence the look at the second character. In
    // `n:amount::text` the first name read becomes the alias n, then amount is read as the name
    // and text as the cast; in `amount::text` no alias is taken.
    if (cur.peek() == u':' && cur.peek(1) != u':') {
        cur.eat(u':');
        item->alias = first;
        if (!cur.name(&first)) {
            *error = cur.unexpected(QStringLiteral("field name (* or [a..z0..9_$])"));
            return false;
        }
    }
    item->name = first;
    if (cur.peek() == u'-' && cur.peek(1) == u'>') {
        *error = QStringLiteral("JSON paths in select are not supported");
        return false;
    }
    // The cast is a single name, so `::numeric(10,2)` stops at the bracket and is refused below.
    // The name is only stored here, not compared with known types.
    if (cur.eat(QStringLiteral("::"))) {
        if (!cur.name(&item->cast)) {
            *error = cur.unexpected(QStringLiteral("cast type"));
            return false;
        }
    }
    bool embed = false;
    // Hints may be chained: `author!fk_a!inner(name)` stores fk_a in `hints` and sets `inner`.
    // `left` is accepted but stored nowhere, as `inner` is already false by default.
    while (cur.eat(u'!')) {
        QString hint;
        if (!cur.name(&hint)) {
            *error = cur.unexpected(QStringLiteral("embed hint"));
            return false;
        }
        embed = true;
        if (hint == u"inner")
            item->inner = true;
        else if (hint != u"left")
            item->hints << hint;
    }
    if (cur.eat(u'(')) {
        if (!item->cast.isEmpty()) {
            *error = QStringLiteral("unexpected \"(\" after a cast");
            return false;
        }
        item->kind = SelectItem::Kind::Embed;
        // `depth` is 0 at the top level, so with a limit of 8 embeds are accepted at depths 0 to
        // 7. The check comes before the recursive call and so bounds the stack as well.
        if (depth >= kMaxEmbedDepth) {
            *error = QStringLiteral("embeds are nested deeper than %1 levels").arg(kMaxEmbedDepth);
            return false;
        }
        if (cur.eat(u')'))
            return true;  // an embed with no columns: used for filtering only
        if (!parseSelectItems(cur, depth + 1, &item->children, error))
            return false;
        if (!cur.eat(u')')) {
            *error = cur.unexpected(QStringLiteral("\",\" or \")\""));
            return false;
        }
        return true;
    }
    // A `!` is only valid on an embed, so `name!inner` without a bracket is an error and not a
    // plain column.
    if (embed) {
        *error = cur.unexpected(QStringLiteral("\"(\""));
        return false;
    }
    item->kind = SelectItem::Kind::Column;
    return true;
}

bool parseSelectItems(Cursor &cur, int depth, QList<SelectItem> *out, QString *error)
{
    const bool nested = depth > 0;
    for (;;) {
        SelectItem item;
        if (!parseSelectItem(cur, depth, &item, error))
            return false;
        out->append(item);
        if (cur.eat(u','))
            continue;
        // The closing bracket is left for the caller to eat. At the top level a stray `)` is not a
        // valid end and falls through to the error.
        if (cur.atEnd() || (nested && cur.peek() == u')'))
            return true;
        *error = cur.unexpected(nested ? QStringLiteral("\",\" or \")\"") : QStringLiteral("\",\" or end of input"));
        return false;
    }
}

// Matched exactly and in lower case, so `EQ` is refused.
const QStringList &knownOperators()
{
    static const QStringList ops = {QStringLiteral("eq"),  QStringLiteral("neq"),   QStringLiteral("gt"),
                                    QStringLiteral("gte"), QStringLiteral("lt"),    QStringLiteral("lte"),
                                    QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("is"),
                                    QStringLiteral("in"),  QStringLiteral("cs"),    QStringLiteral("cd"),
                                    QStringLiteral("ov")};
    return ops;
}

// `(a,"b,c",d)` → a | b,c | d
bool parseInList(const QString &value, QStringList *out, QString *error)
{
    if (!value.startsWith(u'(') || !value.endsWith(u')')) {
        *error = QStringLiteral("an in list must be wrapped in parentheses");
        return false;
    }
    // Only the outer brackets are removed. `()` leaves nothing and succeeds with an empty list,
    // which whoever builds the SQL has to be ready for.
    Cursor cur(value.mid(1, value.size() - 2));
    if (cur.atEnd())
        return true;
    for (;;) {
        QString element;
        if (cur.peek() == u'"') {
            if (!cur.quoted(&element)) {
                *error = QStringLiteral("unterminated quoted value in list");
                return false;
            }
        } else {
            while (!cur.atEnd() && cur.peek() != u',')
                element += cur.text().at(cur.pos()), cur.setPos(cur.pos() + 1);
        }
        out->append(element);
        // The end is tested after appending, so a trailing comma adds an empty element: `(a,)`
        // gives a and an empty string.
        if (cur.atEnd())
            return true;
        // Reached with something other than a comma only after a quoted element, as in `("a"b)`;
        // an unquoted one runs up to the comma or the end.
        if (!cur.eat(u',')) {
            *error = cur.unexpected(QStringLiteral("\",\""));
            return false;
        }
    }
}

// Last step for each leaf: checks the operator, then the value for the two operators with a syntax
// of their own. Values of the other operators pass through unchecked.
bool finishLeaf(Condition *c, QString *error)
{
    if (!knownOperators().contains(c->op)) {
        *error = QStringLiteral("unknown operator \"%1\"").arg(c->op);
        return false;
    }
    if (c->op == u"in")
        return parseInList(c->value, &c->list, error);
    if (c->op == u"is") {
        const auto v = c->value.toLower();
        static const QStringList allowed = {QStringLiteral("null"), QStringLiteral("not_null"),
                                            QStringLiteral("true"), QStringLiteral("false"),
                                            QStringLiteral("unknown")};
        if (!allowed.contains(v)) {
            *error = QStringLiteral("unexpected \"%1\" expecting null, not_null, true, false or unknown").arg(c->value);
            return false;
        }
        // Stored in lower case, so later code can compare `NULL` and `null` as one spelling.
        c->value = v;
    }
    return true;
}

// `[not.]op.value` after the column
bool parseOperatorAndValue(const QString &text, Condition *c, QString *error)
{
    QString rest = text;
    if (rest.startsWith(QStringLiteral("not."))) {
        c->negate = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so `eq.1.5` gives the operator eq and the value 1.5. With
    // `not.in.(2,3)` the prefix has already gone, leaving in and (2,3).
    const auto dot = rest.indexOf(u'.');
    if (dot < 0) {
        *error = QStringLiteral("unexpected \"%1\" expecting operator (eq, gt, ...)").arg(rest);
        return false;
    }
    c->op = rest.left(dot);
    c->value = rest.mid(dot + 1);
    return finishLeaf(c, error);
}

bool parseLogicItems(Cursor &cur, int depth, Condition *group, QString *error);

// Parses either a nested group or a leaf. `b.not.in.(2,3)` gives column b, negate true, operator
// in, value (2,3) and the list 2 and 3.
bool parseLogicItem(Cursor &cur, int depth, Condition *c, QString *error)
{
    bool negate = false;
    const auto start = cur.pos();
    if (cur.eat(QStringLiteral("not.")))
        negate = true;
    // The bracket is part of the keyword, so a column whose name merely begins with `and` or `or`
    // is not mistaken for a group.
    for (const auto &kw : {QStringLiteral("and("), QStringLiteral("or(")}) {
        if (cur.eat(kw)) {
            c->kind = kw.startsWith(u'a') ? Condition::Kind::And : Condition::Kind::Or;
            c->negate = negate;
            // parseLogic starts its items at depth 1, counting the outermost group as a level, so
            // with a limit of 16 a group met at depth 15 is the last one accepted.
            if (depth >= kMaxLogicDepth) {
                *error = QStringLiteral("logic trees are nested deeper than %1 levels").arg(kMaxLogicDepth);
                return false;
            }
            if (!parseLogicItems(cur, depth + 1, c, error))
                return false;
            if (!cur.eat(u')')) {
                *error = cur.unexpected(QStringLiteral("\",\" or \")\""));
                return false;
            }
            return true;
        }
    }
    // No group here, so a `not.` eaten above is given back. For a leaf the negation stands after
    // the column, as in `a.not.eq.1`, and is read there.
    cur.setPos(start);
    c->kind = Condition::Kind::Leaf;
    if (!cur.name(&c->column)) {
        *error = cur.unexpected(QStringLiteral("field name"));
        return false;
    }
    if (!cur.eat(u'.')) {
        *error = cur.unexpected(QStringLiteral("\".\""));
        return false;
    }
    if (cur.eat(QStringLiteral("not.")))
        c->negate = true;
    QString op;
    if (!cur.name(&op) || !cur.eat(u'.')) {
        *error = cur.unexpected(QStringLiteral("operator"));
        return false;
    }
    c->op = op;
    QString value;
    if (cur.peek() == u'"') {
        if (!cur.quoted(&value)) {
            *error = QStringLiteral("unterminated quoted value");
            return false;
        }
    } else if (cur.peek() == u'(' || cur.peek() == u'{') {
        // A list: up to the matching bracket, quotes respected.
        const QChar open = cur.peek();
        const QChar close = open == u'(' ? u')' : u'}';
        // Counts open brackets within this value and hides the parameter of the same name, which
        // is the nesting level of the logic tree.
        int depth = 0;
        bool quoted = false;
        while (!cur.atEnd()) {
            const QChar ch = cur.peek();
            value += ch;
            cur.setPos(cur.pos() + 1);
            // The backslash is kept along with the character it escapes, because this text is
            // parsed again: parseInList removes the escapes for an `in` list. Skipping both also
            // stops an escaped quote from toggling `quoted`.
            if (ch == u'\\' && quoted && !cur.atEnd()) {
                value += cur.peek();
                cur.setPos(cur.pos() + 1);
                continue;
            }
            if (ch == u'"')
                quoted = !quoted;
            else if (!quoted && ch == open)
                ++depth;
            else if (!quoted && ch == close && --depth == 0)
                break;
        }
        // Non-zero means the text ended before the matching bracket, which includes an unclosed
        // quote that swallowed it.
        if (depth != 0) {
            *error = QStringLiteral("unbalanced list");
            return false;
        }
    } else {
        // A bare value ends at a comma or closing bracket, since those belong to the surrounding
        // group; a value containing either has to be quoted.
        while (!cur.atEnd() && cur.peek() != u',' && cur.peek() != u')') {
            value += cur.peek();
            cur.setPos(cur.pos() + 1);
        }
    }
    c->value = value;
    return finishLeaf(c, error);
}

// Needs at least one item, so an empty group `()` fails with "field name" expected. The closing
// bracket is left to the caller.
bool parseLogicItems(Cursor &cur, int depth, Condition *group, QString *error)
{
    for (;;) {
        Condition child;
        if (!parseLogicItem(cur, depth, &child, error))
            return false;
        group->children << child;
        if (!cur.eat(u','))
            return true;
    }
}

} // namespace

// Stricter than Cursor::name, which also accepts a leading digit and, in quotes, arbitrary
// characters.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

bool parseSelect(const QString &text, QList<SelectItem> *out, QString *error)
{
    const auto stripped = stripBlanks(text);
    // An empty select succeeds with no items, leaving the choice of a default to the caller.
    if (stripped.isEmpty())
        return true;
    Cursor cur(stripped);
    return parseSelectItems(cur, 0, out, error);
}

// The column is copied as given and not parsed. Unlike in a logic tree, quotes around the value
// stay part of it.
bool parseFilter(const QString &column, const QString &value, Condition *out, QString *error)
{
    out->kind = Condition::Kind::Leaf;
    out->column = column;
    return parseOperatorAndValue(value, out, error);
}

bool parseLogic(bool isOr, bool negate, const QString &value, Condition *out, QString *error)
{
    out->kind = isOr ? Condition::Kind::Or : Condition::Kind::And;
    out->negate = negate;
    Cursor cur(value);
    if (!cur.eat(u'(')) {
        *error = cur.unexpected(QStringLiteral("\"(\""));
        return false;
    }
    if (!parseLogicItems(cur, 1, out, error))
        return false;
    // The bracket must be the last character, so `(a.eq.1)x` is refused instead of the tail being
    // ignored.
    if (!cur.eat(u')') || !cur.atEnd()) {
        *error = cur.unexpected(QStringLiteral("\",\" or \")\""));
        return false;
    }
    return true;
}

// `a.desc.nullslast,b` gives two terms, the second with the defaults. Empty text is an error,
// unlike in parseSelect.
bool parseOrder(const QString &text, QList<OrderTerm> *out, QString *error)
{
    Cursor cur(stripBlanks(text));
    for (;;) {
        OrderTerm term;
        if (!cur.name(&term.column)) {
            *error = cur.unexpected(QStringLiteral("field name"));
            return false;
        }
        // Modifiers may come in either order, and a later one overrides an earlier one of the same
        // sort: `a.asc.desc` sorts descending.
        while (cur.eat(u'.')) {
            QString word;
            cur.name(&word);
            if (word == u"asc")
                term.descending = false;
            else if (word == u"desc")
                term.descending = true;
            else if (word == u"nullsfirst")
                term.nulls = OrderTerm::Nulls::First;
            else if (word == u"nullslast")
                term.nulls = OrderTerm::Nulls::Last;
            else {
                *error = QStringLiteral("unexpected \"%1\" expecting \"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"")
                             .arg(word);
                return false;
            }
        }
        out->append(term);
        if (cur.atEnd())
            return true;
        if (!cur.eat(u',')) {
            *error = cur.unexpected(QStringLiteral("\",\" or \".\""));
            return false;
        }
    }
}

// Order and duplicates are kept as written. Empty text or a trailing comma fails, because a name
// must follow.
bool parseColumnList(const QString &text, QStringList *out, QString *error)
{
    Cursor cur(stripBlanks(text));
    for (;;) {
        QString name;
        if (!cur.name(&name)) {
            *error = cur.unexpected(QStringLiteral("column name"));
            return false;
        }
        out->append(name);
        if (cur.atEnd())
            return true;
        if (!cur.eat(u',')) {
            *error = cur.unexpected(QStringLiteral("\",\""));
            return false;
        }
    }
}

} // namespace kavri::devbackend
