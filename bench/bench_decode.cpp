// Decoding a 5,000-row products answer (the product select's shape) into Product records, next to
// QJsonDocument parsing the same text, and the UI thread's longest pause while records are decoded in
// the background. Prints medians of several runs.

#include "core/backend/json.h"
#include "data/models/decode_records.h"
#include "data/models/product.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using kavri::backend::Json;

// One JSON text is built up front and then decoded repeatedly in three ways, with the median time
// taken for each. Further rounds decode it in a coroutine while a timer on the main thread
// measures how long the event loop was kept from ticking, and then time the release of the
// records. The timed synchronous lambdas add their element counts to a shared sum, which gives the
// work a visible result and decides the exit code.
QByteArray productsAnswer(int rows)
{
    Json array = Json::array();
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        array.push_back(Json{
            {"id", "0f8e2a4c-1b7d-4c9e-9a51-" + std::to_string(100000000000 + i)},
            {"seller_id", "7d1c3b2a-5e6f-4a8b-9c0d-1e2f3a4b5c6d"},
            {"shop_id", nullptr},
            {"category_id", i % 12},
            {"subcategory_id", nullptr},
            {"title", "Mountain bike " + n},
            {"description", "Barely used, 21 gears, new tyres. Pick-up in Kampala or delivery nearby."},
            {"price", 350000.0 + i},
            {"sold_price", nullptr},
            {"currency", "UGX"},
            {"condition", "Used"},
            {"negotiable", i % 2 == 0},
            {"delivery_available", false},
            {"stock_quantity", i % 5 == 0 ? Json(nullptr) : Json(i % 7)},
            {"location", "Kampala"},
            {"country", "Uganda"},
            {"status", "approved"},
            {"is_sponsored", i % 17 == 0},
            {"is_featured", false},
            {"view_count", i * 3},
            {"trending_score", 12.5 * (i % 40)},
            {"ranking_score", 3.25 * (i % 11)},
            {"created_at", "2026-11-02T09:14:05.123456+00:00"},
            {"updated_at", "2026-11-03T10:00:00+00:00"},
            {"product_images", Json::array({Json{{"image_url", "https://cdn.example.com/p/" + n + "/0.jpg"}, {"sort_order", 0}},
                                            Json{{"image_url", "https://cdn.example.com/p/" + n + "/1.jpg"}, {"sort_order", 1}}})},
            {"seller", Json{{"first_name", "Amina"}, {"last_name", "Nakato"}, {"profile_photo", nullptr},
                            {"verification_level", 2}, {"rating", 4.7}, {"trust_badge", "gold"}}},
        });
    }
    return kavri::backend::dumpJson(array);
}

// Needs at least one run, as the middle element is read without a check. With 21 runs, index 10 is
// the true middle; an even count would give the upper of the two middle values.
template<typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Decodes in the background while a 1 ms timer ticks on this (the UI) thread; returns the longest gap
// between ticks in ms. The records are kept until the timer stops, as a screen keeps them; `dropMs` is the
// time freeing them takes afterwards (also on this thread).
double longestUiPause(const QByteArray &body, qsizetype &records, double &dropMs)
{
    QElapsedTimer clock;
    clock.start();
    // Starting from now rather than zero makes the wait for the first tick count as a gap as well.
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // A late tick shows the thread was busy. Ticks at 1, 2 and 14 ms leave longest at 12 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    bool done = false;
    QList<kavri::data::Product> list;
    // The lambda has a name because its coroutine reads the captures through the lambda object,
    // which must therefore live until the coroutine has finished.
    auto run = [&]() -> QCoro::Task<void> {
        list = co_await kavri::data::decodeRecords<kavri::data::Product>(body);
        records = list.size();
        done = true;
    };
    auto task = run();
    // Sleeps until an event arrives instead of spinning; the ticker's timeouts wake it, so done is
    // looked at again soon after it is set.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    QElapsedTimer drop;
    drop.start();
    // Lets go of the records inside the timed span; left to the end of the function, their release
    // would go unmeasured.
    list = {};
    dropMs = double(drop.nsecsElapsed()) / 1e6;
    return double(longest) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = 5000;
    const int runs = 21;
    const QByteArray body = productsAnswer(rows);
    std::size_t sink = 0;

    // Warm-up (page faults, the per-thread parser's buffers).
    sink += std::size_t(kavri::data::decodeRecordsNow<kavri::data::Product>(body).size());

    // The returned list is a temporary that dies inside the lambda, so this time includes freeing
    // the records.
    const double recordsMs = medianMs(runs, [&] {
        sink += std::size_t(kavri::data::decodeRecordsNow<kavri::data::Product>(body).size());
    });
    const double qtMs = medianMs(runs, [&] { sink += std::size_t(QJsonDocument::fromJson(body).array().size()); });
    // Builds the whole tree first and then one record per row. Both the tree and the list are
    // destroyed within the timed lambda.
    const double treeMs = medianMs(runs, [&] {
        const Json rows = kavri::backend::parseJson(body);
        QList<kavri::data::Product> list;
        for (const Json &row : rows)
            list.append(kavri::data::Product::fromJson(row));
        sink += std::size_t(list.size());
    });
    qsizetype decoded = 0;
    std::vector<double> pauses;
    std::vector<double> drops;
    // Each round overwrites the record count and adds one pause and one drop. After sorting, index
    // 4 of the 9 is the median.
    for (int i = 0; i < 9; ++i) {
        double dropMs = 0;
        pauses.push_back(longestUiPause(body, decoded, dropMs));
        drops.push_back(dropMs);
    }
    std::sort(pauses.begin(), pauses.end());
    std::sort(drops.begin(), drops.end());

    std::printf("decode %d product rows (%.1f MiB), median of %d runs\n", rows, double(body.size()) / 1048576.0, runs);
    std::printf("  text -> Product records (simdjson, used):      %8.2f ms\n", recordsMs);
    std::printf("  QJsonDocument::fromJson (parse only):          %8.2f ms\n", qtMs);
    std::printf("  nlohmann tree -> Product records (not used):   %8.2f ms\n", treeMs);
    std::printf("  records / Qt parse:                            %8.2f\n", recordsMs / qtMs);
    std::printf("  longest UI-thread pause while %lld records decode in the background: %.2f ms (median of 9)\n",
                static_cast<long long>(decoded), pauses[pauses.size() / 2]);
    std::printf("  freeing the %lld records afterwards, on the UI thread:  %.2f ms (median of 9)\n",
                static_cast<long long>(decoded), drops[drops.size() / 2]);
    // A sum of zero means that none of the timed decodes produced an element, and that is reported
    // as a failure.
    return sink == 0 ? 1 : 0;
}
