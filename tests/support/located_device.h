/*
 * Bundles an in-memory platform, a fake geocoder and a location service wired to both, so a test
 * gets a device whose position and place name are fixed.
 */
#pragma once

#include "core/services/location_service.h"
#include "support/fake_transport.h"
#include "support/in_memory_platform.h"

#include <memory>

namespace kavri::test {

// A device at a scripted position in Kampala, named by a geocoder that knows the place.
struct LocatedDevice
{
    // The members below are built from this registry in declaration order and destroyed in
    // reverse, so it has to stay first.
    engine::PluginRegistry registry;
    InMemoryPlatform platform{registry};
    std::shared_ptr<FakeTransport> geocoder = std::make_shared<FakeTransport>();
    std::shared_ptr<services::LocationService> service =
        std::make_shared<services::LocationService>(geocoder, platform::DeviceLocation(&registry),
                                                    QUrl(QStringLiteral("https://geocoder.test")));
    LocatedDevice()
    {
        platform.location().latitude = 0.3476;
        platform.location().longitude = 32.5825;
        // The handler ignores the request, so whatever coordinates a test sets, the place stays
        // Kampala, Uganda.
        geocoder->setHandler([](const backend::HttpRequest &) {
            const backend::Json body{{"address", backend::Json{{"city", "Kampala"}, {"country", "Uganda"}}}};
            return backend::HttpResponse{200, {{"Content-Type", "application/json"}},
                                         QByteArray::fromStdString(body.dump())};
        });
    }
};

} // namespace kavri::test
