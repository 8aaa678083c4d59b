/*
 * Connects a posting screen to its kept form and its category source. Reads go through formView,
 * which falls back to the initial form while the screen is detached; the setters and submit do
 * nothing then. A submit passes canSend, waits for the flow's send and ends either in the red bar
 * or in posted.
 */
#include "shared/posting/posting_screen_state.h"

#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"

namespace kavri::posting {

PostingScreenState::PostingScreenState(QObject *parent, PostingSetup setup)
    : ui::ScreenState(parent), m_setup(std::move(setup))
{
}

PostingScreenState::~PostingScreenState() = default;

void PostingScreenState::started()
{
    // The retry comes before follow, which emits categoriesChanged at once, so the first signal
    // already finds the retry asked for.
    if (m_setup.categories != nullptr)
        m_setup.categories->retryFailed(container());
    opened();
    if (m_setup.categories != nullptr)
        m_categories = m_setup.categories->follow(container(), this);
}

FormView PostingScreenState::formView() const
{
    return m_setup.form->view(isAttached() ? &container() : nullptr);
}

PostingEditor &PostingScreenState::editor() const
{
    return m_setup.form->editor(container());
}

bool PostingScreenState::canSend() const
{
    const FormView form = formView();
    return isAttached() && form.valid && !form.submitting;
}

int PostingScreenState::currencyIndex() const
{
    return int(m_setup.currencies.indexOf(currency()));
}

bool PostingScreenState::categoriesLoading() const
{
    return isAttached() && m_setup.categories != nullptr && m_setup.categories->loading(container());
}

QVariantList PostingScreenState::categories() const
{
    if (!isAttached() || m_setup.categories == nullptr)
        return {};
    return m_setup.categories->chips(container());
}

QVariant PostingScreenState::categoryId() const
{
    const std::optional<qint64> id = formView().categoryId;
    return id ? QVariant(*id) : QVariant();
}

void PostingScreenState::setTitle(const QString &text)
{
    if (isAttached())
        editor().setTitle(text);
}

void PostingScreenState::setDescription(const QString &text)
{
    if (isAttached())
        editor().setDescription(text);
}

void PostingScreenState::setPrice(const QString &text)
{
    if (isAttached())
        editor().setPrice(text);
}

void PostingScreenState::setCurrency(const QString &currency)
{
    if (isAttached())
        editor().setCurrency(currency);
}

void PostingScreenState::submit()
{
    // Also stops a second tap: a form that is being sent reports submitting, which makes canSend
    // false.
    if (!canSend())
        return;
    launch(runSubmit());
}

QCoro::Task<void> PostingScreenState::runSubmit()
{
    // One reference serves both send and posted, so they work on the same editor.
    PostingEditor &form = editor();
    const bool sent = co_await guard(send(form));
    if (!sent) {
        // The error is read only now, after the wait, because the form gets its text when the send
        // ends.
        messages().show(ui::MessageBar::failure(m_setup.failureMessage(formView().error)));
        co_return;
    }
    posted(form);
}

} // namespace kavri::posting
