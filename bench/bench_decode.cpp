// Decoding a 5,000-row products answer: the backend client's JSON layer (nlohmann, ordered objects)
// against QJsonDocument. Prints the median of several runs for each.

#include "core/backend/json.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QByteArray productsAnswer(int rows)
{
    using kavri::backend::Json;
    Json array = Json::array();
    for (int i = 0; i < rows; ++i) {
        array.push_back(Json{
            {"id", "0f8e2a4c-1b7d-4c9e-9a51-" + std::to_string(100000000000 + i)},
            {"seller_id", "7d1c3b2a-5e6f-4a8b-9c0d-1e2f3a4b5c6d"},
            {"title", "Mountain bike " + std::to_string(i)},
            {"description", "Barely used, 21 gears, new tyres. Pick-up in Kampala or delivery nearby."},
            {"price", 350000.0 + i},
            {"currency", "UGX"},
            {"category_id", i % 12},
            {"condition", "used"},
            {"location", "Kampala"},
            {"country", "Uganda"},
            {"status", "approved"},
            {"negotiable", i % 2 == 0},
            {"delivery_available", false},
            {"is_sponsored", i % 17 == 0},
            {"trending_score", 12.5 * (i % 40)},
            {"views", i * 3},
            {"stock_quantity", nullptr},
            {"created_at", "2026-11-02T09:14:05.123456+00:00"},
            {"product_images", Json::array({Json{{"image_url", "https://cdn.example.com/p/" + std::to_string(i) + "/0.jpg"}, {"sort_order", 0}},
                                            Json{{"image_url", "https://cdn.example.com/p/" + std::to_string(i) + "/1.jpg"}, {"sort_order", 1}}})},
            {"seller", Json{{"first_name", "Amina"}, {"last_name", "Nakato"}, {"profile_photo", nullptr},
                            {"verification_level", 2}, {"rating", 4.7}, {"trust_badge", "gold"}}},
        });
    }
    return kavri::backend::dumpJson(array);
}

template<typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main()
{
    const int rows = 5000;
    const int runs = 15;
    const QByteArray body = productsAnswer(rows);
    std::size_t sink = 0;

    const double nlohmannMs = medianMs(runs, [&] { sink += kavri::backend::parseJson(body).size(); });
    const double plainMs = medianMs(runs, [&] {
        sink += nlohmann::json::parse(body.constBegin(), body.constEnd()).size();
    });
    const double qtMs = medianMs(runs, [&] { sink += QJsonDocument::fromJson(body).array().size(); });

    std::printf("decode %d product rows (%.1f MiB), median of %d runs\n", rows, body.size() / 1048576.0, runs);
    std::printf("  nlohmann ordered_json (used):     %8.2f ms\n", nlohmannMs);
    std::printf("  nlohmann json (sorted, not used): %8.2f ms\n", plainMs);
    std::printf("  QJsonDocument (keeps no 5 vs 5.0): %8.2f ms\n", qtMs);
    std::printf("  answers above %lld bytes are decoded on a worker thread\n",
                static_cast<long long>(kavri::backend::kOffThreadDecodeBytes));
    return sink == 0 ? 1 : 0;
}
