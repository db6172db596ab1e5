/*
 * Shows widgets in fixed states and compares each with a stored reference picture. A fixture
 * starts the application before a test and restores the light appearance after it. A scrolling
 * list is drawn in both appearances, ripples are caught partway with an animation clock, and a box
 * around a short label is checked for its width as well as its look.
 */
#include "TNZelvoExtensionsUI/MinimumWidthBox.h"
#include "TNZelvoExtensionsUI/TNShadowedScrollView.h"
#include "TNZelvoExtensionsUI/ViewModifiers.h"

#include "TNZelvoUITesting/Harness.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace TNZelvoExtensionsUI;
using namespace TNZelvoUITesting;

namespace {

const std::filesystem::path references = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoExtensions/ui/tests/snapshots";
const std::filesystem::path pictures = std::filesystem::path(ZELVO_BINARY_DIR) / "snapshots/TNZelvoExtensionsUI";

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    void TearDown() override { setAppearance(Appearance::light); }
};

// Paints only a rounded shape and leaves the corners bare, so a ripple clipped to the painted area
// looks different from one clipped to the widget's rectangle.
class RoundedRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x30, 0x50, 0xa0));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

std::unique_ptr<TNShadowedScrollView> listInScrollView()
{
    auto scroll = std::make_unique<TNShadowedScrollView>();
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    // Thirty labels stand far taller than the 160-point view, which leaves room to scroll to 60.
    for (int i = 1; i <= 30; ++i)
        layout->addWidget(new QLabel(QString("Page %1").arg(i)));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->resize(200, 160);
    return scroll;
}

}

TEST_F(Snapshots, ShadowedScrollView)
{
    for (auto appearance : { Appearance::light, Appearance::dark }) {
        setAppearance(appearance);
        std::string suffix = appearance == Appearance::light ? "light" : "dark";
        auto scroll = listInScrollView();
        scroll->show();
        EXPECT_TRUE(matchesSnapshot(*scroll, "scroll-top-" + suffix, references, pictures));
        // Any offset above 0 brings up the shadow, so the two pictures show it off and on.
        scroll->verticalScrollBar()->setValue(60);
        EXPECT_TRUE(matchesSnapshot(*scroll, "scroll-scrolled-" + suffix, references, pictures));
    }
}

TEST_F(Snapshots, RoundedRowMidRipple)
{
    AnimationClock clock;
    QWidget window;
    window.resize(260, 70);
    auto* row = new RoundedRow(&window);
    row->setGeometry(10, 10, 240, 50);
    auto model = std::make_shared<PulseModifier::Model>();
    pulseModifier(*row, model);
    window.show();
    model->pulse({ 6, 6 }); // in the corner: clipped to the rounded outline
    model->pulse({ 170, 25 });
    // Moves the ripples on by a fixed step, so the picture does not depend on how fast the test
    // runs.
    clock.advance(40);
    EXPECT_TRUE(matchesSnapshot(window, "rounded-row-ripple", references, pictures));
}

TEST_F(Snapshots, MinimumWidthBox)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* box = new MinimumWidthBox;
    // The box is transparent by itself; the fill makes its full width show in the picture.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Base);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(new QLabel("Short"));
    layout->addWidget(box);
    layout->addStretch();
    // The hint is read once the box is in the layout, so it takes in the 220 minimum rather than
    // just the short label's width.
    window.resize(window.sizeHint());
    window.show();
    EXPECT_GE(box->width(), 220);
    EXPECT_TRUE(matchesSnapshot(window, "minimum-width-box", references, pictures));
}
