#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The process's resident memory in kB (VmRSS), -1 when it cannot be read.
inline long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// What the resident memory is made of: anonymous and file-backed pages (/proc/self/status) and, with
// glibc, the allocator's blocks in use, its free but mapped space and its separately mapped blocks.
inline QString residentParts()
{
    auto field = [](const QByteArray &status, const char *name) {
        for (const QByteArray &line : status.split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLong();
        }
        return -1L;
    };
    QFile file(QStringLiteral("/proc/self/status"));
    const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QString parts = QStringLiteral("anon %1 kB, file %2 kB").arg(field(status, "RssAnon:")).arg(field(status, "RssFile:"));
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    parts += QStringLiteral(", heap in use %1 kB, heap free %2 kB, mmapped blocks %3 kB")
                 .arg(qint64(heap.uordblks / 1024))
                 .arg(qint64(heap.fordblks / 1024))
                 .arg(qint64(heap.hblkhd / 1024));
#endif
    return parts;
}
