#pragma once

// The services and bookings data that the service page, the booking sheet, the service form and the
// bookings screen share: the two repositories and the signed-in user's lists. The lists follow the
// signed-in user, and any failure reads as an empty list.

#include "core/state/state.h"
#include "data/models/booking.h"
#include "data/models/service.h"
#include "data/repositories/bookings_repository.h"
#include "data/repositories/services_repository.h"
#include "features/home/providers/home_provider.h"

#include <QList>

#include <memory>

namespace kavri::services {

// The same repository the home feed reads featured services from.
inline const auto &servicesRepoProvider = home::servicesRepositoryProvider;

extern const state::Provider<std::shared_ptr<data::BookingsRepository>> bookingsRepoProvider;

// The signed-in user's services, newest first; empty when signed out or on any failure. Invalidated
// after offering a service and after an owner's edit.
extern const state::FutureProvider<QList<data::Service>> myServicesProvider;
// The user's bookings as client, latest booking date first; empty when signed out or on any failure.
extern const state::FutureProvider<QList<data::Booking>> myBookingsProvider;
// The bookings made to the user's services, the same way.
extern const state::FutureProvider<QList<data::Booking>> incomingBookingsProvider;

} // namespace kavri::services
