#pragma once

#include "core/state/state.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <type_traits>

namespace kavri::ui {

// A list of records for views, keyed by id. A new list is brought in place: rows that left are
// removed, new ones inserted, moved ones moved and changed ones reported with the roles that
// changed, so delegates, their pictures and the scroll position stay. Roles are the record's
// Q_GADGET properties by name, plus "record" (the whole value).
//
// loading: nothing to show yet; refreshing: a new run while rows show; error: the last run's
// failure (the rows of the run before stay).
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    static constexpr int RecordRole = Qt::UserRole;

    KeyedListModel(const QMetaObject &recordType, QObject *parent = nullptr);
    ~KeyedListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    QString error() const { return m_error; }
    QString keyAt(int row) const { return m_rows.value(row).key; }

    // Loads the list again (pull-to-refresh); the rows stay until the new ones arrive.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void stateChanged();
    void countChanged();

protected:
    struct Row
    {
        QString key;
        QVariant record;
    };
    void applyRows(QList<Row> next);
    void applyState(bool loading, bool refreshing, const QString &error);
    std::function<void()> m_refresh;

private:
    // The roles whose values differ between two records of the type.
    QList<int> changedRoles(const QVariant &before, const QVariant &after) const;
    QVariant roleValue(const QVariant &record, int role) const;

    const QMetaObject &m_type;
    QList<Row> m_rows;
    bool m_loading = false;
    bool m_refreshing = false;
    QString m_error;
};

// The model over a provider whose value is AsyncValue<QList<T>> (a future, stream or async
// notifier), T a Q_GADGET record:
//
//   m_products = new ProviderListModel<Product>(container(), trendingProductsProvider,
//                                               &Product::id, this);
template<typename T>
class ProviderListModel : public KeyedListModel
{
public:
    using KeyOf = std::function<QString(const T &)>;

    template<typename P>
    ProviderListModel(state::ProviderContainer &container, const P &provider, KeyOf keyOf, QObject *parent = nullptr)
        : KeyedListModel(T::staticMetaObject, parent), m_keyOf(std::move(keyOf))
    {
        static_assert(std::is_same_v<typename P::State, state::AsyncValue<QList<T>>>,
                      "the provider's value must be AsyncValue<QList<T>>");
        m_refresh = [&container, &provider] { container.invalidate(provider); };
        m_subscription = container.listen(
            provider, [this](const state::AsyncValue<QList<T>> &value) { update(value); }, true);
    }

private:
    void update(const state::AsyncValue<QList<T>> &value)
    {
        if (const auto &list = value.valueOrNull()) {
            QList<Row> rows;
            rows.reserve(list->size());
            for (const T &item : *list)
                rows.append(Row{m_keyOf(item), QVariant::fromValue(item)});
            applyRows(std::move(rows));
        }
        applyState(value.isLoading() && !value.hasValue(), value.isLoading() && value.hasValue(),
                   !value.isLoading() && value.hasError() ? value.errorMessage() : QString());
    }

    KeyOf m_keyOf;
    state::ProviderSubscription m_subscription;
};

} // namespace kavri::ui
