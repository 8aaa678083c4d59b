// Start-up benchmark: time from process start to the window's first frame showing the splash page, and
// resident memory at that moment, next to a bare Qt Quick window measured in the same run.
//
//   bench_startup [runs]          runs both kinds `runs` times (default 9) and prints medians
//   bench_startup --child kavri   one start of the real host window (prints "FRAME <rss-kB>")
//   bench_startup --child bare    one start of a bare Qt Quick window

#include "resident_memory.h"

#include "app_delegate.h"
#include "main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

[[noreturn]] void reportAndExit()
{
    std::printf("FRAME %ld\n", residentKb());
    std::fflush(stdout);
    std::_Exit(0);
}

int runKavri(int argc, char **argv)
{
    QApplication application(argc, argv);
    kavri::host::AppDelegate delegate;
    kavri::host::MainWindow window;
    // The first frame that shows the splash page, not the empty window before App's start-up ran.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window] {
        if (window.engineView()->rootItem()->findChild<QQuickItem *>(QStringLiteral("splashScreen")) != nullptr)
            reportAndExit();
        window.update();
    });
    QObject::connect(window.engineView(), &kavri::engine::EngineView::failed, [](const QString &why) {
        std::fprintf(stderr, "App failed to start: %s\n", qPrintable(why));
        std::_Exit(1);
    });
    window.show();
    return QApplication::exec();
}

int runBare(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1024, 768);
    view.setColor(QColor(0xF3, 0xF4, 0xF6));
    QObject::connect(&view, &QQuickWindow::frameSwapped, [] { reportAndExit(); });
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtQuick.Controls\nItem { Label { anchors.centerIn: parent; "
                      "text: 'Kavri'; font.pixelSize: 32 } }",
                      QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    item->setParentItem(view.contentItem());
    view.show();
    return QGuiApplication::exec();
}

struct Sample
{
    double ms;
    long kb;
};

Sample runChild(const QString &self, const QString &kind)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(self, {QStringLiteral("--child"), kind});
    QByteArray line;
    while (child.waitForReadyRead(20000)) {
        line += child.readAllStandardOutput();
        if (line.contains('\n'))
            break;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    child.waitForFinished(5000);
    if (!line.startsWith("FRAME ")) {
        std::fprintf(stderr, "%s start gave no frame\n", qPrintable(kind));
        std::exit(1);
    }
    return {ms, line.mid(6).trimmed().toLong()};
}

template<typename T>
T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return qstrcmp(argv[2], "bare") == 0 ? runBare(argc, argv) : runKavri(argc, argv);

    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 9;
    QCoreApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> kavriMs, bareMs;
    QList<long> kavriKb, bareKb;
    runChild(self, QStringLiteral("bare")); // warm the file cache for both
    runChild(self, QStringLiteral("kavri"));
    for (int i = 0; i < runs; ++i) {
        const Sample bare = runChild(self, QStringLiteral("bare"));
        const Sample kavri = runChild(self, QStringLiteral("kavri"));
        bareMs << bare.ms;
        bareKb << bare.kb;
        kavriMs << kavri.ms;
        kavriKb << kavri.kb;
    }
    const double bm = median(bareMs), km = median(kavriMs);
    const long bk = median(bareKb), kk = median(kavriKb);
    QTextStream out(stdout);
    out << "runs per kind: " << runs << " (medians)\n";
    out << QString::asprintf("bare Qt Quick window : first frame %7.1f ms, RSS %7ld kB\n", bm, bk);
    out << QString::asprintf("Kavri host + App     : first frame %7.1f ms, RSS %7ld kB\n", km, kk);
    out << QString::asprintf("ratio                : time %.2fx, memory %.2fx\n", km / bm, double(kk) / bk);
    return 0;
}
