import QtQuick
import Kavri

// The terms and conditions, readable without an account.
LegalPage {
    objectName: "termsScreen"
    barTitle: "Terms & Conditions"
    heading: LegalTexts.termsHeader
    sections: LegalTexts.termsSections
}
