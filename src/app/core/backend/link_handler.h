#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace kavri::backend {

// The links by which the program is opened from outside (the browser returning from a sign-in).
class LinkSource
{
public:
    virtual ~LinkSource() = default;
    // Calls `onLink` for every link from now on, including one that opened the program.
    virtual void listen(std::function<void(const QUrl &)> onLink) = 0;
};

// What a returning link asks of the client.
struct ReturningLink
{
    enum class Kind {
        ignored,   // nothing to do with sign-in
        authCode,  // exchange `code` for a session
        authError, // a failed sign-in: report `errorDescription`
    };
    Kind kind = Kind::ignored;
    QString code;
    QString errorDescription;
    QString errorCode;
};

// A link whose query has "code" carries an authorisation code; one whose fragment contains
// "error_description" reports a failed sign-in; every other link is ignored.
ReturningLink classifyLink(const QUrl &link);

} // namespace kavri::backend
