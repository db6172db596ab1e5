// One frame of the intro video on screen: a 1920 x 1080 decoded frame scaled to the pixels of its fitted
// rectangle in the 760 x 480 host and painted there on black, at pixel ratios 1 and 2.
#include "views/IntroVideoHost.h"
#include "views/Links.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace TNLaunchWindow;

static QApplication& application()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "TNLaunchWindow_bench";
        static char* argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return *app;
}

static void BM_IntroFrameScaledAndPainted(benchmark::State& state)
{
    application();
    const qreal ratio = qreal(state.range(0));
    QImage frame(1920, 1080, QImage::Format_RGB32);
    {
        QPainter painter(&frame);
        QLinearGradient gradient(0, 0, 1920, 1080);
        gradient.setColorAt(0, QColor(0x1b, 0x2a, 0x6b));
        gradient.setColorAt(1, QColor(0x27, 0xc4, 0xa8));
        painter.fillRect(frame.rect(), gradient);
    }
    const QSizeF host(760, 480);
    QImage screen(int(760 * ratio), int(480 * ratio), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        QImage scaled = fittedFrame(frame, host, ratio);
        QPainter painter(&screen);
        painter.fillRect(QRectF(QPointF(), host), Qt::black);
        painter.drawImage(aspectFitted(scaled.deviceIndependentSize(), QRectF(QPointF(), host)), scaled);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_IntroFrameScaledAndPainted)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One frame of the store link's border trail (50 segments, at most 100 dashed strokes of one cached outline)
// painted over the link's rectangle, as the 60 Hz repaint does.
static void BM_BorderPulseFrame(benchmark::State& state)
{
    application();
    const qreal ratio = qreal(state.range(0));
    TNLaunchWindow::LinkButton link(QStringLiteral("storefront"), QStringLiteral("Zelvo Store"), true);
    link.resize(TNLaunchWindow::LinkButton::laidOutSize(1));
    const QRect area = link.pulseRect();
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    double phase = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-area.topLeft());
        link.paintPulse(painter, phase);
        painter.end();
        phase = std::fmod(phase + 1.0 / 180, 1.0);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BorderPulseFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
