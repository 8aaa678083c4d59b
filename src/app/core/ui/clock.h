#pragma once

#include "core/state/state.h"

#include <QDateTime>

#include <functional>

namespace kavri::ui {

// Where "now" comes from for every text that depends on it (relative ages, open-now badges).
// Screens read it from the container so a test can fix the time for all of them at once.
struct Clock
{
    std::function<QDateTime()> now;

    static Clock system()
    {
        return Clock{[] { return QDateTime::currentDateTimeUtc(); }};
    }
    static Clock fixed(const QDateTime &at)
    {
        return Clock{[at] { return at; }};
    }
};

// The program's clock; tests override it: clockProvider.overrideWithValue(Clock::fixed(t)).
inline const state::Provider<Clock> clockProvider{QStringLiteral("clockProvider"),
                                                  [](state::Ref &) { return Clock::system(); }};

} // namespace kavri::ui
