/*
 * Loads a picture of the public schema from pg_catalog (relations with columns and primary keys,
 * foreign keys, functions) and answers lookups by name from memory. load() fills local containers
 * through five queries in one owner transaction and moves them into the members only after it
 * succeeds, so a failed load leaves the earlier picture in place. The relation query has to come
 * first, because columns and primary keys are attached to the entries it creates. table() and
 * functions() hand out pointers into the members, so do not keep them across another load().
 */
#include "rest_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri::devbackend {

// Exact, case-sensitive match; null when there is no such column. The pointer refers into
// `columns` and lives no longer than that list.
const ColumnInfo *TableInfo::column(const QString &n) const
{
    for (const auto &c : columns) {
        if (c.name == n)
            return &c;
    }
    return nullptr;
}

// Doubling an embedded quote keeps it inside the identifier: a"b becomes "a""b". Call it once per
// name, as a second call would quote the quotes.
QString quoteIdent(const QString &name)
{
    QString s = name;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Text that is not a JSON array gives an empty list, so a relation without usable key data simply
// has no key columns.
static QStringList toStringList(const QByteArray &json)
{
    QStringList out;
    for (const auto &v : QJsonDocument::fromJson(json).array())
        out << v.toString();
    return out;
}

bool SchemaCache::load(Db &db, DbError *error)
{
    QHash<QString, TableInfo> tables;
    QList<ForeignKey> fks;
    QMultiHash<QString, FunctionInfo> functions;
    const bool ok = db.ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // The relkinds are tables, views, materialised views, partitioned tables and foreign
            // tables. Indexes, sequences and the like are left out, so they cannot be found by
            // name later.
            if (!tx.exec("select c.relname, c.relkind::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname = 'public' and c.relkind in ('r','v','m','p','f')",
                         {}, &rows))
                return false;
            for (int i = 0; i < rows.size(); ++i) {
                TableInfo t;
                t.name = QString::fromUtf8(rows.text(i, 0));
                // Materialised views count as views too.
                t.isView = rows.text(i, 1) == "v" || rows.text(i, 1) == "m";
                tables.insert(t.name, t);
            }
            // Positive attnum leaves out system columns such as ctid, and attisdropped leaves out
            // the remains of dropped ones. Sorting by attnum puts `columns` in the order of the
            // table. The boolean is cast to text so that it arrives as `true`, which the loop
            // below compares with.
            if (!tx.exec("select c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
                         "(select typcategory = 'A' from pg_type where oid = a.atttypid)::text "
                         "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                         "join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname = 'public' and c.relkind in ('r','v','m','p','f') "
                         "and a.attnum > 0 and not a.attisdropped order by c.relname, a.attnum",
                         {}, &rows))
                return false;
            for (int i = 0; i < rows.size(); ++i) {
                auto it = tables.find(QString::fromUtf8(rows.text(i, 0)));
                // find() is used instead of operator[], so a name not in the first result is
                // skipped and not added as an empty table.
                if (it == tables.end())
                    continue;
                it->columns << ColumnInfo{QString::fromUtf8(rows.text(i, 1)), QString::fromUtf8(rows.text(i, 2)),
                                          rows.text(i, 3) == "true"};
            }
            // Turns an array of column numbers (%1) of one relation (%2) into a JSON array of
            // names. `with ordinality` keeps the order of the key, not of the table: a key on (b,
            // a) gives ["b","a"]. JSON also carries names with commas or quotes intact.
            const QByteArray keyColumns =
                "(select json_agg(a.attname order by k.ord) from unnest(%1) with ordinality k(attnum, ord) "
                "join pg_attribute a on a.attrelid = %2 and a.attnum = k.attnum)";
            if (!tx.exec("select c.relname, " + QString::fromLatin1(keyColumns).arg("con.conkey", "con.conrelid").toLatin1()
                             + " from pg_constraint con join pg_class c on c.oid = con.conrelid "
                               "join pg_namespace n on n.oid = c.relnamespace "
                               "where n.nspname = 'public' and con.contype = 'p'",
                         {}, &rows))
                return false;
            for (int i = 0; i < rows.size(); ++i) {
                auto it = tables.find(QString::fromUtf8(rows.text(i, 0)));
                if (it != tables.end())
                    it->primaryKey = toStringList(rows.text(i, 1));
            }
            // Both ends must be in public, so each foreign key kept here refers to relations the
            // cache can hold. The two name lists follow the order of the constraint, so columns[i]
            // pairs with refColumns[i]. Sorting by name makes the order repeatable.
            if (!tx.exec("select con.conname, src.relname, dst.relname, "
                             + QString::fromLatin1(keyColumns).arg("con.conkey", "con.conrelid").toLatin1() + ", "
                             + QString::fromLatin1(keyColumns).arg("con.confkey", "con.confrelid").toLatin1()
                             + " from pg_constraint con "
                               "join pg_class src on src.oid = con.conrelid join pg_namespace sn on sn.oid = src.relnamespace "
                               "join pg_class dst on dst.oid = con.confrelid join pg_namespace dn on dn.oid = dst.relnamespace "
                               "where con.contype = 'f' and sn.nspname = 'public' and dn.nspname = 'public' "
                               "order by con.conname",
                         {}, &rows))
                return false;
            for (int i = 0; i < rows.size(); ++i) {
                ForeignKey fk;
                fk.name = QString::fromUtf8(rows.text(i, 0));
                fk.table = QString::fromUtf8(rows.text(i, 1));
                fk.refTable = QString::fromUtf8(rows.text(i, 2));
                fk.columns = toStringList(rows.text(i, 3));
                fk.refColumns = toStringList(rows.text(i, 4));
                fks << fk;
            }
            // proallargtypes is null when a function has input arguments only, hence the fallback
            // to proargtypes. Names and modes can be null as well; the left joins keep such
            // arguments, with an empty name and mode `i`. prokind `f` leaves out procedures,
            // aggregates and window functions.
            if (!tx.exec("select p.proname, p.proretset::text, format_type(p.prorettype, null), rt.typtype::text, "
                         "p.pronargs - p.pronargdefaults, "
                         "(select json_agg(json_build_object('name', coalesce(an.name, ''), "
                         "   'type', format_type(t.typ, null), 'mode', coalesce(am.mode, 'i'), "
                         "   'array', (select typcategory = 'A' from pg_type where oid = t.typ)) order by t.ord) "
                         " from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality t(typ, ord) "
                         " left join unnest(p.proargnames) with ordinality an(name, ord) on an.ord = t.ord "
                         " left join unnest(p.proargmodes::text[]) with ordinality am(mode, ord) on am.ord = t.ord) "
                         "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                         "join pg_type rt on rt.oid = p.prorettype "
                         "where n.nspname = 'public' and p.prokind = 'f'",
                         {}, &rows))
                return false;
            for (int i = 0; i < rows.size(); ++i) {
                FunctionInfo f;
                f.name = QString::fromUtf8(rows.text(i, 0));
                f.returnsSet = rows.text(i, 1) == "true";
                f.returnType = QString::fromUtf8(rows.text(i, 2));
                f.returnsVoid = f.returnType == u"void";
                // `record` is a pseudo-type and does not have typtype `c`, so it needs its own
                // test.
                f.returnsRow = rows.text(i, 3) == "c" || f.returnType == u"record";
                // PostgreSQL allows defaults only on the trailing input arguments, so a count is
                // enough. For f(a, b, c default 3) this is 3 - 1 = 2, and only index 2, c, gets
                // hasDefault.
                const int required = rows.text(i, 4).toInt();
                int index = 0;
                for (const auto &v : QJsonDocument::fromJson(rows.text(i, 5)).array()) {
                    const auto o = v.toObject();
                    const auto mode = o.value(u"mode").toString();
                    // Keeps in, inout and variadic arguments. Output and table columns are skipped
                    // before `index` moves on, because pronargs does not count them either.
                    if (mode != u"i" && mode != u"b" && mode != u"v")
                        continue;
                    FunctionArg a;
                    a.name = o.value(u"name").toString();
                    a.type = o.value(u"type").toString();
                    a.isArray = o.value(u"array").toBool();
                    a.hasDefault = index >= required;
                    f.args << a;
                    ++index;
                }
                // insert() on a QMultiHash adds an entry and replaces none, so overloads sharing a
                // name are all kept.
                functions.insert(f.name, f);
            }
            return true;
        },
        error);
    if (!ok)
        return false;
    m_tables = std::move(tables);
    m_foreignKeys = std::move(fks);
    m_functions = std::move(functions);
    return true;
}

// Null for an unknown name, so callers must check before using the result.
const TableInfo *SchemaCache::table(const QString &name) const
{
    auto it = m_tables.constFind(name);
    return it == m_tables.constEnd() ? nullptr : &*it;
}

// One pointer per overload, or an empty list for an unknown name. Entries with equal keys are
// adjacent in the hash, so the loop can stop at the first different key.
QList<const FunctionInfo *> SchemaCache::functions(const QString &name) const
{
    QList<const FunctionInfo *> out;
    for (auto it = m_functions.constFind(name); it != m_functions.constEnd() && it.key() == name; ++it)
        out << &*it;
    return out;
}

} // namespace kavri::devbackend
