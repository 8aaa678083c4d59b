import Kavri

// The heading of a part of a step.
KavriText {
    font.pixelSize: 15
    font.bold: true
}
