/*
 * Keeps a local copy of who is present on a channel and turns server pushes into join, leave and
 * sync events. A full state is compared with the copy and reduced to joins and leaves, so both
 * kinds of push change it through syncDiff. Metas are matched by presence_ref, which fromServer
 * takes from the server's phx_ref. After resetForJoin, diffs are queued until a full state arrives
 * and are then replayed on top of it.
 */
#include "core/backend/realtime_presence.h"

#include <algorithm>
#include <set>

namespace kavri::backend {

namespace {

// A meta without a string ref yields an empty string, so such metas under one key count as the
// same one.
std::string refOf(const Json &meta)
{
    const auto it = meta.find("presence_ref");
    return it != meta.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The server's {key: {metas: [...]}} with phx_ref renamed presence_ref.
PresenceState fromServer(const Json &keyed)
{
    PresenceState state;
    if (!keyed.is_object())
        return state;
    for (const auto &[key, entry] : keyed.items()) {
        std::vector<Json> metas;
        if (entry.is_object() && entry.contains("metas") && entry["metas"].is_array()) {
            for (const Json &meta : entry["metas"]) {
                if (!meta.is_object())
                    continue;
                Json copy = meta;
                if (copy.contains("phx_ref")) {
                    copy["presence_ref"] = copy["phx_ref"];
                    copy.erase("phx_ref");
                }
                copy.erase("phx_ref_prev");
                metas.push_back(std::move(copy));
            }
        }
        state[QString::fromStdString(key)] = std::move(metas);
    }
    return state;
}

std::set<std::string> refsOf(const std::vector<Json> &metas)
{
    std::set<std::string> refs;
    for (const Json &meta : metas)
        refs.insert(refOf(meta));
    return refs;
}

} // namespace

// m_state stays as it was, so the first state after a rejoin is reported as differences from the
// last known one.
void PresenceTracker::resetForJoin()
{
    m_haveState = false;
    m_pendingDiffs.clear();
}

void PresenceTracker::applyState(const Json &serverState)
{
    const PresenceState next = fromServer(serverState);
    PresenceState joins;
    PresenceState leaves;
    for (const auto &[key, metas] : m_state) {
        if (!next.count(key))
            leaves[key] = metas;
    }
    for (const auto &[key, newMetas] : next) {
        const auto current = m_state.find(key);
        if (current == m_state.end()) {
            joins[key] = newMetas;
            continue;
        }
        // With r1 and r2 held and r2 and r3 sent, r3 becomes a join and r1 a leave; r2 is in both
        // sets and causes neither.
        const auto newRefs = refsOf(newMetas);
        const auto currentRefs = refsOf(current->second);
        std::vector<Json> joined;
        std::vector<Json> left;
        for (const Json &meta : newMetas) {
            if (!currentRefs.count(refOf(meta)))
                joined.push_back(meta);
        }
        for (const Json &meta : current->second) {
            if (!newRefs.count(refOf(meta)))
                left.push_back(meta);
        }
        if (!joined.empty())
            joins[key] = std::move(joined);
        if (!left.empty())
            leaves[key] = std::move(left);
    }
    m_haveState = true;
    syncDiff(joins, leaves);
    // Walked as a local list, so a handler that calls resetForJoin cannot change it under the
    // loop.
    const auto pending = std::move(m_pendingDiffs);
    m_pendingDiffs.clear();
    for (const Json &diff : pending)
        syncDiff(fromServer(diff.value("joins", Json::object())), fromServer(diff.value("leaves", Json::object())));
    notify({PresenceEventType::sync, {}, {}, {}});
}

void PresenceTracker::applyDiff(const Json &serverDiff)
{
    if (!serverDiff.is_object())
        return;
    if (!m_haveState) {
        m_pendingDiffs.push_back(serverDiff);
        return;
    }
    syncDiff(fromServer(serverDiff.value("joins", Json::object())),
             fromServer(serverDiff.value("leaves", Json::object())));
    notify({PresenceEventType::sync, {}, {}, {}});
}

void PresenceTracker::syncDiff(const PresenceState &joins, const PresenceState &leaves)
{
    for (const auto &[key, joined] : joins) {
        // Copied, because the entry is replaced before the handler is given the metas from before
        // the change.
        const std::vector<Json> current = m_state.count(key) ? m_state[key] : std::vector<Json>();
        const auto joinedRefs = refsOf(joined);
        std::vector<Json> metas;
        // A held meta whose ref joins again is left out here and added below with its new payload,
        // so the ref is not listed twice.
        for (const Json &meta : current) {
            if (!joinedRefs.count(refOf(meta)))
                metas.push_back(meta);
        }
        metas.insert(metas.end(), joined.begin(), joined.end());
        m_state[key] = std::move(metas);
        notify({PresenceEventType::join, key, current, joined});
    }
    for (const auto &[key, left] : leaves) {
        const auto it = m_state.find(key);
        if (it == m_state.end())
            continue;
        const std::vector<Json> current = it->second;
        const auto leftRefs = refsOf(left);
        std::erase_if(it->second, [&](const Json &meta) { return leftRefs.count(refOf(meta)) > 0; });
        const bool empty = it->second.empty();
        // A key goes with its last meta. The name `key` belongs to `leaves`, not to the erased
        // entry, so the event can still use it.
        if (empty)
            m_state.erase(it);
        notify({PresenceEventType::leave, key, current, left});
    }
}

void PresenceTracker::notify(PresenceEvent event)
{
    if (m_handler)
        m_handler(event);
}

} // namespace kavri::backend
