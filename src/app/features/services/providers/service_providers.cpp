/*
 * Supplies the bookings repository and the signed-in user's three lists. Each list provider
 * watches its repository, starts one read and passes it through orEmpty(), which logs a failure
 * and gives an empty list in its place. Screens therefore can't tell a failed read from a list
 * with no entries; only the log shows the difference.
 */
#include "features/services/providers/service_providers.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"

namespace kavri::services {

namespace {
// Each read is named before it is awaited: g++ 12 can destroy a temporary made inside a co_await
// expression twice.
template <typename T>
QCoro::Task<QList<T>> orEmpty(const char *what, QCoro::Task<QList<T>> read)
{
    try {
        // Awaited here rather than handed on, because only an exception raised inside this try
        // reaches the handler.
        co_return co_await std::move(read);
    } catch (...) {
        // `what` is kept as a bare pointer across the wait; the callers pass string literals,
        // which live as long as the program.
        qCWarning(lcFeatures) << what << "could not be read:" << failureText(std::current_exception());
        co_return QList<T>();
    }
}
} // namespace

const state::Provider<std::shared_ptr<data::BookingsRepository>> bookingsRepoProvider{
    QStringLiteral("bookingsRepoProvider"), [](state::Ref &ref) {
        return std::make_shared<data::BookingsRepository>(*ref.watch(backendClientProvider));
    }};

const state::FutureProvider<QList<data::Service>> myServicesProvider{
    QStringLiteral("myServicesProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<data::Service>> {
        const auto repository = ref.watch(servicesRepoProvider);
        // The element type is spelled out and must match the provider's list type.
        auto read = orEmpty<data::Service>("own services", repository->getMyServices());
        co_return co_await std::move(read);
    },
    {.userScoped = true}};

const state::FutureProvider<QList<data::Booking>> myBookingsProvider{
    QStringLiteral("myBookingsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<data::Booking>> {
        const auto repository = ref.watch(bookingsRepoProvider);
        auto read = orEmpty<data::Booking>("own bookings", repository->getMyBookings());
        co_return co_await std::move(read);
    },
    {.userScoped = true}};

const state::FutureProvider<QList<data::Booking>> incomingBookingsProvider{
    QStringLiteral("incomingBookingsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<data::Booking>> {
        // The same repository as for the client's own bookings; only the query differs.
        const auto repository = ref.watch(bookingsRepoProvider);
        auto read = orEmpty<data::Booking>("incoming bookings", repository->getIncomingBookings());
        co_return co_await std::move(read);
    },
    {.userScoped = true}};

} // namespace kavri::services
