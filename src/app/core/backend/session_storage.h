#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

namespace kavri::backend {

// Where the client keeps its session and the PKCE verifier: the platform's secure credential store
// in the program, memory in tests.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;
    // None when nothing is stored under the key; throws when the store cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Keeps entries for the run only. Reads can be made to fail to stand in for a locked keychain.
class MemorySessionStorage : public SessionStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }
    void set(const QString &key, const QString &value) { m_values.insert(key, value); }
    void setReadsFail(bool fail) { m_readsFail = fail; }
    int writeCount() const { return m_writes; }

private:
    QHash<QString, QString> m_values;
    bool m_readsFail = false;
    int m_writes = 0;
};

} // namespace kavri::backend
