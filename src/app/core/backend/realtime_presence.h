#pragma once

#include "core/backend/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace kavri::backend {

// Who is present on a channel: each presence key with the payloads ("metas") tracked under it, in
// the order the server gave them. One key may hold several metas (the same user in two windows).
using PresenceState = std::map<QString, std::vector<Json>>;

enum class PresenceEventType { sync, join, leave };

struct PresenceEvent
{
    PresenceEventType type = PresenceEventType::sync;
    QString key;                     // empty for sync
    std::vector<Json> currentMetas;  // the key's metas before the change
    std::vector<Json> changedMetas;  // the metas that joined or left
};

// The client's copy of a channel's presence, kept from the server's presence_state (the whole
// state) and presence_diff (joins and leaves by ref) pushes. Metas carry "presence_ref".
class PresenceTracker
{
public:
    using Handler = std::function<void(const PresenceEvent &)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const PresenceState &state() const { return m_state; }

    // A new join of the channel: diffs wait for that join's first state.
    void resetForJoin();
    void applyState(const Json &serverState);
    void applyDiff(const Json &serverDiff);

private:
    void syncDiff(const PresenceState &joins, const PresenceState &leaves);
    void notify(PresenceEvent event);

    PresenceState m_state;
    bool m_haveState = false;
    std::vector<Json> m_pendingDiffs;
    Handler m_handler;
};

} // namespace kavri::backend
