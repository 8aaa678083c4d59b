#pragma once

#include "core/platform/image_picker.h"
#include "core/ui/screen_state.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace kavri::verification {

// The file name as stored: every run of characters other than ASCII letters, digits, "_", "." and
// "-" becomes one "_" ("my passport (1).jpg" -> "my_passport_1_.jpg").
QString sanitisedFileName(const QString &fileName);
// "<userId>/<epochMs>-<sanitised name>", the name being the part of `filePath` after its last "/".
// The segment after the folder always starts with digits, so no picked name can make it "." or
// "..", nor add a folder: every document lands in the user's own folder.
QString documentObjectPath(const QString &userId, qint64 epochMs, const QString &filePath);
// What the form says when an application failed: a refusal's own message (the backend words it for
// the user), else the generic text.
QString applicationFailureText(std::exception_ptr failure);

// The request for the verified badge ("/verify"): whether the user is verified already or waits for
// a review, else the application form (legal name, business name, note, pictures of documents).
// Submitting uploads the pictures one after another to the user's folder of the private bucket and
// then files the application through `kavri_apply_verification` (VerificationRepository). Takes
// the user from the client's session at each step.
class GetVerifiedScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "verified", "pending" (the under-review card) or "form".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    // The form shows the note about a refused application.
    Q_PROPERTY(bool rejected READ rejected NOTIFY viewChanged)
    Q_PROPERTY(QString legalName READ legalName WRITE setLegalName NOTIFY legalNameChanged)
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(int documentCount READ documentCount NOTIFY documentsChanged)
    Q_PROPERTY(QString documentsButtonText READ documentsButtonText NOTIFY documentsChanged)
    // Shown in red above the submit button; empty for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY submittingChanged)
    // The amber of the note about a refused application (no theme role has it).
    Q_PROPERTY(QColor rejectedColor READ rejectedColor CONSTANT)
public:
    explicit GetVerifiedScreenState(QObject *parent = nullptr);
    ~GetVerifiedScreenState() override;

    static QString genericFailureText() { return QStringLiteral("Something went wrong — try again."); }
    static QString legalNameMissingText() { return QStringLiteral("Enter your legal name."); }
    static QString documentsMissingText()
    {
        return QStringLiteral("Attach at least one legal document (ID, registration, license…).");
    }

    QString view() const;
    bool rejected() const;
    QString legalName() const { return m_legalName; }
    void setLegalName(const QString &text);
    QString businessName() const { return m_businessName; }
    void setBusinessName(const QString &text);
    QString note() const { return m_note; }
    void setNote(const QString &text);
    int documentCount() const { return int(m_documents.size()); }
    QString documentsButtonText() const;
    QString error() const { return m_error; }
    bool submitting() const { return m_submitting; }
    QString submitText() const;
    QColor rejectedColor() const;

    // The status of the user's latest request as loaded (none without one) and the level's verdict.
    std::optional<QString> status() const { return m_status; }
    bool verified() const { return m_verified; }
    const QList<platform::PickedFile> &documents() const { return m_documents; }

    // Asks the picker for any number of pictures and appends them; nothing picked changes nothing.
    Q_INVOKABLE void pickDocuments();
    // Checks the form, uploads the documents and files the application.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void viewChanged();
    void legalNameChanged();
    void businessNameChanged();
    void noteChanged();
    void documentsChanged();
    void errorChanged();
    void submittingChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runPick();
    QCoro::Task<void> runSubmit();
    void setError(const QString &text);
    void setSubmitting(bool submitting);

    QString m_legalName;
    QString m_businessName;
    QString m_note;
    QList<platform::PickedFile> m_documents;
    std::optional<QString> m_status;
    bool m_verified = false;
    bool m_submitting = false;
    QString m_error;
};

} // namespace kavri::verification
