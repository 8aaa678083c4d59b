import QtQuick

// F5 and Ctrl+R: the screen loads what it shows again. For a state without a pull to refresh (an
// error state, a page of one record); bind `enabled` to that state being shown, so that no two
// live shortcuts share the keys (they would cancel each other out).
Shortcut {
    sequences: ["F5", "Ctrl+R"]
}
