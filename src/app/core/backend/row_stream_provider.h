#pragma once

#include "core/backend/row_stream.h"
#include "core/state/state.h"

#include <exception>
#include <functional>
#include <memory>

namespace kavri::backend {

// Feeds a stream provider's sink from a row stream for as long as the build lasts: each whole list
// becomes data (through `convert`, whose failure becomes an error), a lost channel an error, a
// closed channel the end of the stream. The build's end cancels the row stream.
//
//   StreamProvider<QList<ChatMessage>> p{"p", [](Ref &ref, StreamSink<QList<ChatMessage>> sink) {
//       followRowStream(ref, sink, ref.watch(backendClientProvider)->realtime(),
//                       {.table = "messages", .eq = EqFilter{"conversation_id", id}},
//                       [](const Json &rows) { return decodeMessages(rows); });
//   }};
template<typename T>
void followRowStream(state::Ref &ref, state::StreamSink<T> sink, RealtimeClient &client, RowStreamQuery query,
                     std::function<T(const Json &rows)> convert)
{
    RowStreamHandlers handlers;
    handlers.rows = [sink, convert](const Json &rows) {
        if (!sink.isActive())
            return;
        std::optional<T> value;
        try {
            value.emplace(convert(rows));
        } catch (...) {
            sink.addError(std::current_exception());
            return;
        }
        sink.add(std::move(*value));
    };
    handlers.error = [sink](std::exception_ptr error) { sink.addError(std::move(error)); };
    handlers.done = [sink] { sink.close(); };
    std::shared_ptr<RowStream> stream = client.stream(std::move(query), std::move(handlers));
    ref.onDispose([stream] { stream->cancel(); });
}

// The rows as they come (a JSON array).
inline void followRowStream(state::Ref &ref, state::StreamSink<Json> sink, RealtimeClient &client,
                            RowStreamQuery query)
{
    followRowStream<Json>(ref, std::move(sink), client, std::move(query), [](const Json &rows) { return rows; });
}

} // namespace kavri::backend
