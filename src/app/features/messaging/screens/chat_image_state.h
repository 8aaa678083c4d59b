#pragma once

#include "core/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kavri::messaging {

// The link of one chat picture: a signed link made once for the view that shows it (none for an
// empty path). Only links into the backend's own storage are shown; any other address fails without
// a request, so a sender cannot learn when or from where a message was read.
class ChatImageState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged REQUIRED)
    // Empty until resolved.
    Q_PROPERTY(QString link READ link NOTIFY resolved)
    Q_PROPERTY(bool failed READ failed NOTIFY resolved)
public:
    explicit ChatImageState(QObject *parent = nullptr) : ScreenState(parent) {}

    QString path() const { return m_path; }
    void setPath(const QString &path);
    QString link() const { return m_link; }
    bool failed() const { return m_failed; }

    // Whether `link` lies in the storage at `storage` (same scheme, host and port, below its path).
    static bool inStorage(const QUrl &link, const QUrl &storage);

Q_SIGNALS:
    void pathChanged();
    void resolved();

protected:
    void started() override;

private:
    QCoro::Task<void> resolve();

    QString m_path;
    QString m_link;
    bool m_failed = false;
};

} // namespace kavri::messaging
