// Renders src/app/assets/images/logo.png: the painted bag at 512 by 512 on a transparent ground.
// Not part of the build; run once by hand after the bag's drawing changes, then commit the PNG:
//   g++ -std=c++20 -fPIC tools/logo/make_logo.cpp -Isrc/app \
//       $(pkg-config --cflags --libs Qt6Gui Qt6Quick) -Lbuild/bin -lApp -Wl,-rpath,build/bin -o /tmp/make_logo
//   QT_QPA_PLATFORM=offscreen /tmp/make_logo src/app/assets/images/logo.png

#include "shared/widgets/bag_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_logo OUTPUT.png\n");
        return 2;
    }
    constexpr int edge = 512;
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        kavri::shared::BagPainter::paintBag(&painter, edge, edge);
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
