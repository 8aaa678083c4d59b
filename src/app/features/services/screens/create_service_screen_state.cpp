/*
 * Drives the screen for offering a service, over a form that lives in the provider container and
 * so outlasts the screen. At the start the screen copies the form once for its text fields, then
 * listens for changes; edits go straight to the notifier. Sending runs in a free coroutine that
 * holds the container instead of the screen, which lets a success reset the form after the page
 * has gone.
 */
#include "features/services/screens/create_service_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"
#include "features/home/providers/posting_categories.h"

namespace kavri::services {

namespace {

// Publishes and, on success, resets the form whether or not the screen is still there: a form left
// holding a published service would publish it again.
QCoro::Task<bool> publishAndReset(state::ProviderContainer *container)
{
    CreateServiceNotifier &notifier = container->read(createServiceProvider.notifier);
    const QString user = container->userKey();
    const bool published = co_await notifier.submit();
    // The await may span a change of account. The user key taken before it is compared so that a
    // form now kept for someone else is not wiped.
    if (published && container->userKey() == user)
        container->read(createServiceProvider.notifier).reset();
    co_return published;
}

const posting::KeptForm<CreateServiceNotifier> kKeptForm{createServiceProvider};

} // namespace

QString serviceFailureMessage(const std::optional<QString> &error)
{
    return posting::failureMessage(error, QStringLiteral("service"));
}

CreateServiceScreenState::CreateServiceScreenState(QObject *parent)
    : posting::PostingScreenState(parent, {&kKeptForm, serviceCurrencies(), &serviceFailureMessage, &home::postingCategories()})
{
}

CreateServiceScreenState::~CreateServiceScreenState() = default;

void CreateServiceScreenState::opened()
{
    // Copied before the signal, because the kept text properties are read from m_kept when
    // fieldsOpened tells the view to look again.
    m_kept = container().read(createServiceProvider);
    emit fieldsOpened();
    m_form = container().listen(createServiceProvider, this, &CreateServiceScreenState::formChanged, true);
}

CreateServiceNotifier &CreateServiceScreenState::notifier() const
{
    return container().read(createServiceProvider.notifier);
}

void CreateServiceScreenState::setServiceArea(const QString &text)
{
    notifier().setServiceArea(text);
}

void CreateServiceScreenState::chooseCategory(qint64 id)
{
    notifier().setCategory(id);
}

QCoro::Task<bool> CreateServiceScreenState::send(posting::PostingEditor &)
{
    return publishAndReset(&container());
}

void CreateServiceScreenState::posted(posting::PostingEditor &)
{
    emit fieldsCleared();
    messages().show(ui::MessageBar::success(QStringLiteral("Service listed!")).withRadius(12));
    router().go(QStringLiteral("/profile"));
}

void CreateServiceScreenState::close()
{
    router().pop();
}

} // namespace kavri::services
