#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "shared/posting/posting_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::posting {

class PostingScreenState;

// Where a posting form's categories come from, for the forms that have one.
class CategorySource
{
public:
    virtual ~CategorySource() = default;
    // Loads them again when their last load failed, so the form does not open without them.
    virtual void retryFailed(state::ProviderContainer &container) const = 0;
    virtual bool loading(state::ProviderContainer &container) const = 0;
    // {id, name} per category in the catalogue's order; empty while loading or after a failure.
    virtual QVariantList chips(state::ProviderContainer &container) const = 0;
    // Emits the screen's categoriesChanged now and on every change.
    virtual state::ProviderSubscription follow(state::ProviderContainer &container,
                                               PostingScreenState *screen) const = 0;
};

// What a posting flow tells its screen: its kept form, the currencies it offers, the red bar's text
// after a failed post, and its categories (none for a form without).
struct PostingSetup
{
    const KeptFormAccess *form = nullptr;
    QStringList currencies;
    QString (*failureMessage)(const std::optional<QString> &error) = nullptr;
    const CategorySource *categories = nullptr;
};

// The part every posting screen shares, over its kept form: the form's own texts and choices, the
// categories, and sending. A success runs the flow's `posted`; a failure shows the red bar and
// keeps everything. Nothing of this happens when the screen has gone meanwhile (the post itself
// goes on).
class PostingScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ANONYMOUS
    // Valid: the send controls in the accent colour.
    Q_PROPERTY(bool valid READ valid NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    // The kept texts, as typed.
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString description READ description NOTIFY formChanged)
    Q_PROPERTY(QString price READ price NOTIFY formChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY formChanged)
    // The currency's place in `currencies` (-1 for a code set elsewhere that is not offered).
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY formChanged)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    // The chosen category's id; undefined before one is chosen.
    Q_PROPERTY(QVariant categoryId READ categoryId NOTIFY formChanged)
public:
    PostingScreenState(QObject *parent, PostingSetup setup);
    ~PostingScreenState() override;

    // Valid and not sending: the send controls work.
    bool canSend() const;
    bool valid() const { return formView().valid; }
    bool submitting() const { return formView().submitting; }
    QString title() const { return formView().title; }
    QString description() const { return formView().description; }
    QString price() const { return formView().price; }
    QString currency() const { return formView().currency; }
    int currencyIndex() const;
    QStringList currencies() const { return m_setup.currencies; }
    bool categoriesLoading() const;
    QVariantList categories() const;
    QVariant categoryId() const;

    // Each passes the whole text to the form.
    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setCurrency(const QString &currency);

    Q_INVOKABLE void submit();

Q_SIGNALS:
    void formChanged();
    void categoriesChanged();

protected:
    void started() final;
    // The flow's own start, between retrying failed categories and following them.
    virtual void opened() = 0;
    // Sends `form`, whose outcome it answers.
    virtual QCoro::Task<bool> send(PostingEditor &form) { return form.submit(); }
    // After a success, with the form that was sent.
    virtual void posted(PostingEditor &form) = 0;

private:
    // The form as it is now; the initial form while the screen is not attached.
    FormView formView() const;
    // The kept form of the signed-in user.
    PostingEditor &editor() const;
    QCoro::Task<void> runSubmit();

    PostingSetup m_setup;
    state::ProviderSubscription m_categories;
};

} // namespace kavri::posting
