/*
 * Turns each new list of records into the smallest row changes it can, so views keep their
 * delegates. A subclass hands over keyed rows through applyRows and the load status through
 * applyState. applyRows works in passes: it removes rows whose keys are gone, then walks the new
 * list from the top, inserting, moving and updating. Role numbers are computed from the record
 * type's property order, and roleNames, roleValue and changedRoles must all use the same formula.
 */
#include "core/ui/provider_list_model.h"

#include <QMetaProperty>
#include <QSet>

namespace kavri::ui {

KeyedListModel::KeyedListModel(const QMetaObject &recordType, QObject *parent)
    : QAbstractListModel(parent), m_type(recordType)
{}

KeyedListModel::~KeyedListModel() = default;

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::roleValue(const QVariant &record, int role) const
{
    if (role == RecordRole)
        return record;
    // RecordRole + 1 is the first property the type declares itself. With a propertyOffset of 2 it
    // maps to property 2, so properties inherited from a base gadget get no role.
    const int property = role - RecordRole - 1 + m_type.propertyOffset();
    if (property < m_type.propertyOffset() || property >= m_type.propertyCount())
        return {};
    return m_type.property(property).readOnGadget(record.constData());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return roleValue(m_rows.at(index.row()).record, role);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names{{RecordRole, QByteArrayLiteral("record")}};
    for (int i = m_type.propertyOffset(); i < m_type.propertyCount(); ++i)
        names.insert(RecordRole + 1 + i - m_type.propertyOffset(), m_type.property(i).name());
    return names;
}

void KeyedListModel::refresh()
{
    if (m_refresh)
        m_refresh();
}

QList<int> KeyedListModel::changedRoles(const QVariant &before, const QVariant &after) const
{
    QList<int> roles;
    for (int i = m_type.propertyOffset(); i < m_type.propertyCount(); ++i) {
        const int role = RecordRole + 1 + i - m_type.propertyOffset();
        if (roleValue(before, role) != roleValue(after, role))
            roles.append(role);
    }
    // Any changed property also changes the whole record, so its role is reported too. An empty
    // list means nothing differs.
    if (!roles.isEmpty())
        roles.prepend(RecordRole);
    return roles;
}

void KeyedListModel::applyRows(QList<Row> next)
{
    // Taken before any change, since both branches below alter m_rows.
    const int countBefore = int(m_rows.size());
    QSet<QString> nextKeys;
    for (const Row &row : next)
        nextKeys.insert(row.key);
    if (nextKeys.size() != next.size()) {
        // Keys repeat: no row can be followed, so the list starts over.
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        // Rows that left, from the end, a run of neighbours at a time.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            // Going backwards keeps the indexes still to be visited valid. With rows a, b, c, d
            // and only d staying, i stops at 2, runs back to 0, and rows 0 to 2 leave in one
            // removal.
            if (nextKeys.contains(m_rows.at(i).key))
                continue;
            const int last = i;
            while (i > 0 && !nextKeys.contains(m_rows.at(i - 1).key))
                --i;
            beginRemoveRows({}, i, last);
            m_rows.remove(i, last - i + 1);
            endRemoveRows();
        }
        // Built after the removals, so it holds exactly the keys that are in both lists.
        QSet<QString> kept;
        for (const Row &row : std::as_const(m_rows))
            kept.insert(row.key);
        // Every remaining row is in `next`: walk it, moving, inserting and updating in place.
        for (int i = 0; i < next.size(); ++i) {
            // Rows before i already match the new list, so a whole run of new keys can go in at i
            // with one insertion. Setting i to the end of the run skips the rows just added.
            if (!kept.contains(next.at(i).key)) {
                int end = i;
                while (end + 1 < next.size() && !kept.contains(next.at(end + 1).key))
                    ++end;
                beginInsertRows({}, i, end);
                for (int k = i; k <= end; ++k)
                    m_rows.insert(k, next.at(k));
                endInsertRows();
                i = end;
                continue;
            }
            // The search ends because the key is in kept and the rows before i hold other keys.
            // Going from a, b, c to c, a, b takes one move, from 2 to 0; a and b are then in
            // place.
            if (m_rows.at(i).key != next.at(i).key) {
                int from = i + 1;
                while (m_rows.at(from).key != next.at(i).key)
                    ++from;
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
            }
            // A row that was moved is compared as well, so a record can move and change in one
            // pass.
            const QList<int> roles = changedRoles(m_rows.at(i).record, next.at(i).record);
            if (!roles.isEmpty()) {
                m_rows[i].record = next.at(i).record;
                const QModelIndex changed = index(i);
                Q_EMIT dataChanged(changed, changed, roles);
            }
        }
    }
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
}

void KeyedListModel::applyState(bool loading, bool refreshing, const QString &error)
{
    // Views are told once for all three values, and not at all when none differs.
    if (loading == m_loading && refreshing == m_refreshing && error == m_error)
        return;
    m_loading = loading;
    m_refreshing = refreshing;
    m_error = error;
    Q_EMIT stateChanged();
}

} // namespace kavri::ui
