#pragma once

// Everything a screen needs, over fakes: a backend client on the fake transport (signed in or out),
// in-memory plugins (settings store, URL opening, ...), one provider container, the router and the
// AppContext that views see. Views are loaded through `view`, which has the context installed.
//
//   AppFixture f;                                   // signed out; AppFixture f(QStringLiteral("user-1"))
//   QQuickItem *root = f.view.load("features/auth/screens/SimpleLoginScreen.qml");
//   auto *state = root->findChild<SimpleLoginScreenState *>();
//   f.router.location()                              // where the screen navigated
//   f.context.messages()->current().text             // the message bar shown

#include "support/fake_backend.h"
#include "support/program_parts.h"

#include <QQmlEngine>

#include <optional>
#include <vector>

namespace kavri::test {

struct FakeBackendPart
{
    explicit FakeBackendPart(std::optional<QString> signedInUserId) : backend(std::move(signedInUserId)) {}
    FakeBackend backend;
};

class AppFixture : public PlatformParts, public FakeBackendPart, public ProgramParts
{
public:
    explicit AppFixture(std::optional<QString> signedInUserId = std::nullopt, QSize windowSize = QSize(400, 800),
                        std::vector<state::Override> extraOverrides = {})
        : FakeBackendPart(std::move(signedInUserId))
        , ProgramParts(registry, backend.client(), windowSize, std::move(extraOverrides))
    {
        context.setSystemDarkSource([this] { return systemDark; });
    }

    bool systemDark = false;
};

} // namespace kavri::test
