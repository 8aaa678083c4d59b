#include "core/ui/user_text.h"

#include <algorithm>

namespace kavri::ui::user_text {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

bool isIsolateInitiator(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

bool mayReorder(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

// Where the bidirectional algorithm starts a new paragraph (class B).
bool isParagraphEnd(QChar c)
{
    return c.direction() == QChar::DirB;
}

} // namespace

QString shown(const QString &text)
{
    if (text.size() <= shownLimit)
        return text;
    qsizetype length = shownLimit;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

QString isolated(const QString &text)
{
    const QString part = shown(text);
    if (std::none_of(part.cbegin(), part.cend(), mayReorder))
        return part;
    QString out;
    out.reserve(part.size() + 8);
    out += QChar(kFirstStrongIsolate);
    int open = 0;
    for (const QChar c : part) {
        if (isIsolateInitiator(c)) {
            ++open;
        } else if (c.unicode() == kPopIsolate) {
            // Would close the isolate around the text.
            if (open == 0)
                continue;
            --open;
        } else if (isParagraphEnd(c)) {
            // Isolates end with their paragraph, so each paragraph is isolated on its own.
            out += QString(open + 1, QChar(kPopIsolate));
            out += c;
            out += QChar(kFirstStrongIsolate);
            open = 0;
            continue;
        }
        out += c;
    }
    // A pop closes the embeddings and overrides opened inside its isolate, so one per open isolate
    // and one for the text's own leave nothing open.
    out += QString(open + 1, QChar(kPopIsolate));
    return out;
}

bool hasLongWord(const QString &text)
{
    constexpr qsizetype longest = 200;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longest)
            return true;
    }
    return false;
}

} // namespace kavri::ui::user_text
