#pragma once

// What the posting forms (a product, a service, a property) have in common: the fields every one
// holds, the setters of those fields, sending the form once with the user's account checked
// afterwards, the texts of a failed post, and how a screen reaches its form.

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kavri::posting {

// The red bar's text after a failed post of a `what` ("listing", "service", ...): the sign-in hint
// when the failure says nobody is signed in, else the failure's text (or "please try again"
// without one) after "Could not post <what>: ".
QString failureMessage(const std::optional<QString> &error, const QString &what);

// The text of a send that failed ("Unknown error" for one without a text); none when it went through.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> sending);

// The fields a form with a category shares with the others. A form's `Changes` name these fields as
// they are named here; `applyChanges` can set a category or an error but never take one away (only
// the initial form has none).
class PostingFields
{
public:
    static constexpr int kMinTitleLength = 3;

    const std::optional<qint64> &categoryId() const { return m_categoryId; }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    // As typed.
    const QString &price() const { return m_price; }
    const QString &currency() const { return m_currency; }
    bool isSubmitting() const { return m_isSubmitting; }
    // The text of the last failed post, until the form is reset.
    const std::optional<QString> &error() const { return m_error; }

protected:
    explicit PostingFields(QString currency) : m_currency(std::move(currency)) {}

    // A category, a title of kMinTitleLength or more characters without the blanks around it, and a
    // price text that is not empty (taken as it is).
    bool basicsFilled() const
    {
        return m_categoryId.has_value() && m_title.trimmed().size() >= kMinTitleLength && !m_price.isEmpty();
    }

    template<typename Changes>
    void applyChanges(const Changes &changes)
    {
        if (changes.categoryId)
            m_categoryId = changes.categoryId;
        if (changes.title)
            m_title = *changes.title;
        if (changes.description)
            m_description = *changes.description;
        if (changes.price)
            m_price = *changes.price;
        if (changes.currency)
            m_currency = *changes.currency;
        if (changes.isSubmitting)
            m_isSubmitting = *changes.isSubmitting;
        if (changes.error)
            m_error = changes.error;
    }

    // Named, not ==: a form without == of its own must not compare these fields alone.
    bool sameFields(const PostingFields &other) const
    {
        return m_categoryId == other.m_categoryId && m_title == other.m_title && m_description == other.m_description
               && m_price == other.m_price && m_currency == other.m_currency
               && m_isSubmitting == other.m_isSubmitting && m_error == other.m_error;
    }

private:
    std::optional<qint64> m_categoryId;
    QString m_title;
    QString m_description;
    QString m_price;
    QString m_currency;
    bool m_isSubmitting = false;
    std::optional<QString> m_error;
};

// What a posting screen asks of its form, whichever form it is.
class PostingEditor
{
public:
    virtual ~PostingEditor() = default;

    // Each takes its text as given (no trimming, no checks).
    virtual void setTitle(const QString &title) = 0;
    virtual void setDescription(const QString &description) = 0;
    virtual void setPrice(const QString &price) = 0;
    virtual void setCurrency(const QString &currency) = 0;
    virtual void reset() = 0;
    // Sends the form with the values of this moment; false when it did not go (its text is then
    // the form's error).
    virtual QCoro::Task<bool> submit() = 0;
};

// Owns a form made of PostingFields and its own fields: the shared setters, the reset, and one send.
template<typename Form>
class PostingNotifier : public state::Notifier<Form>, public PostingEditor
{
public:
    Form build() override { return Form(); }

    void setTitle(const QString &title) override { change(&Form::Changes::title, title); }
    void setDescription(const QString &description) override { change(&Form::Changes::description, description); }
    void setPrice(const QString &price) override { change(&Form::Changes::price, price); }
    void setCurrency(const QString &currency) override { change(&Form::Changes::currency, currency); }
    void reset() override { this->setState(Form()); }

protected:
    using Changes = typename Form::Changes;

    void change(const Changes &changes) { this->setState(this->state().copyWith(changes)); }

    template<typename Field, typename Value>
    void change(Field Changes::*field, Value value)
    {
        Changes changes;
        changes.*field = std::move(value);
        change(changes);
    }

    // What happens to a sent form that is still the signed-in user's.
    enum class WhenSent { Reset, Keep };

    // Sends a valid form: `send` takes what it sends from the form it is given before its first
    // wait. The form shows it sending meanwhile; `reload` runs after a success, also when another
    // user signed in meanwhile, whose form is left alone. A failure ends with its text in the
    // form's error and every value kept.
    QCoro::Task<bool> sendForm(std::function<QCoro::Task<void>(const Form &)> send,
                               std::function<void(state::ProviderContainer &)> reload, WhenSent whenSent)
    {
        if (!this->state().isValid())
            co_return false;
        change(&Changes::isSubmitting, true);
        state::ProviderContainer &container = this->ref().container();
        const QString user = container.userKey();
        const std::optional<QString> failure = co_await failureOf(send(this->state()));
        const bool sent = !failure.has_value();
        if (sent)
            reload(container);
        // Another account's form is not this post's to change.
        if (container.userKey() != user)
            co_return sent;
        if (sent && whenSent == WhenSent::Reset) {
            // A form left as it was would post the same thing again.
            reset();
            co_return true;
        }
        Changes ended;
        ended.isSubmitting = false;
        ended.error = failure;
        change(ended);
        co_return sent;
    }
};

// The form as a posting screen shows it, whichever form it is.
struct FormView
{
    bool valid = false;
    bool submitting = false;
    QString title;
    QString description;
    QString price;
    QString currency;
    std::optional<qint64> categoryId;
    std::optional<QString> error;
};

// The view of a form made of PostingFields; a form of another make has a viewOf of its own.
template<typename Form>
FormView viewOf(const Form &form)
{
    return FormView{form.isValid(), form.isSubmitting(), form.title(),      form.description(),
                    form.price(),   form.currency(),     form.categoryId(), form.error()};
}

// How a posting screen reaches its kept form.
class KeptFormAccess
{
public:
    virtual ~KeptFormAccess() = default;
    // The form of the container, or the initial form without one.
    virtual FormView view(state::ProviderContainer *container) const = 0;
    virtual PostingEditor &editor(state::ProviderContainer &container) const = 0;
};

// The kept form of a notifier provider.
template<typename N>
class KeptForm final : public KeptFormAccess
{
public:
    explicit KeptForm(const state::NotifierProvider<N> &provider) : m_provider(provider) {}

    FormView view(state::ProviderContainer *container) const override
    {
        using Form = decltype(std::declval<N &>().build());
        return viewOf(container != nullptr ? container->read(m_provider) : Form());
    }

    PostingEditor &editor(state::ProviderContainer &container) const override
    {
        return container.read(m_provider.notifier);
    }

private:
    const state::NotifierProvider<N> &m_provider;
};

} // namespace kavri::posting
