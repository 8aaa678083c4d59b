import QtQuick
import Kavri

// The privacy policy, readable without an account.
LegalPage {
    objectName: "privacyPolicyScreen"
    barTitle: "Privacy Policy"
    heading: LegalTexts.privacyHeader
    sections: LegalTexts.privacySections
}
