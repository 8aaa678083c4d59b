#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::home {

// The home tab's category chips: "All" and then one chip per category, the chosen one marked.
// While the categories load, or when their load failed, only "All" is there. A failed load is
// tried again when the chips are shown anew.
class CategoryChipsState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // {label, selected} per chip, "All" first.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
public:
    explicit CategoryChipsState(QObject *parent = nullptr);
    ~CategoryChipsState() override;

    QVariantList chips() const { return m_chips; }

    // A tap on the chip at `index`: "All" clears the category, any other chooses its category. The
    // chip already chosen sets the same value, which changes (and reloads) nothing.
    Q_INVOKABLE void choose(int index);

Q_SIGNALS:
    void chipsChanged();

protected:
    void started() override;

private:
    void rebuild();

    QList<qint64> m_ids; // per chip after "All"
    QVariantList m_chips;
    state::ProviderSubscription m_categories;
    state::ProviderSubscription m_selected;
};

} // namespace kavri::home
