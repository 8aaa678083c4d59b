#pragma once

#include "db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kavri::devbackend {

struct ColumnInfo {
    QString name;
    QString type;          // format_type(), e.g. "text", "integer", "text[]"
    bool isArray = false;
};

struct TableInfo {
    QString name;
    bool isView = false;
    QList<ColumnInfo> columns;
    QStringList primaryKey;

    const ColumnInfo *column(const QString &name) const;
};

struct ForeignKey {
    QString name;          // constraint name
    QString table;         // the referencing table
    QStringList columns;
    QString refTable;      // the referenced table
    QStringList refColumns;
};

struct FunctionArg {
    QString name;
    QString type;          // format_type() of the argument type
    bool isArray = false;
    bool hasDefault = false;
};

struct FunctionInfo {
    QString name;
    QList<FunctionArg> args;   // input arguments only, in order
    QString returnType;
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsRow = false;   // a composite or record: rendered as objects
};

// What the REST service knows of the public schema, read from pg_catalog: every identifier in a
// request is looked up here before it reaches SQL.
class SchemaCache
{
public:
    bool load(Db &db, DbError *error);

    const TableInfo *table(const QString &name) const;
    QList<ForeignKey> foreignKeys() const { return m_foreignKeys; }
    QList<const FunctionInfo *> functions(const QString &name) const;

private:
    QHash<QString, TableInfo> m_tables;
    QList<ForeignKey> m_foreignKeys;
    QMultiHash<QString, FunctionInfo> m_functions;
};

// Double-quotes an identifier for SQL (identifiers are also checked against the cache first).
QString quoteIdent(const QString &name);

} // namespace kavri::devbackend
