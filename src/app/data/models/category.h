#pragma once

#include "core/backend/json.h"
#include "data/models/row_reader.h"

#include <QMetaType>
#include <QString>

namespace kavri::data {

// One product category of the table `categories`. Immutable.
class Category
{
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    Category() = default;
    Category(qint64 id, QString name) : m_id(id), m_name(std::move(name)) {}

    // Throws RecordFormatError (a null name fails too).
    static Category fromJson(const backend::Json &row);
    static Category fromJson(SimdView row);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }

private:
    template<typename View>
    static Category read(const RowReader<View> &row);

    qint64 m_id = 0;
    QString m_name;
};

} // namespace kavri::data

Q_DECLARE_METATYPE(kavri::data::Category)
