/*
 * Shows the intro views at a fixed size and checks what is visible, where it lies and what takes
 * clicks at each step. Two clocks are moved by hand: the manual clock brings the model to a step,
 * then the animation clock runs the transition that the step started. Clicks are sent to the
 * widgets, and their effect is read from the model, the launch model and a counting player. The
 * last tests build the step view and the video host on their own.
 */
#include "views/IntroVideoHost.h"
#include "views/IntroView.h"

#include <TNLaunchWindow/IntroModel.h>
#include <TNLaunchWindow/TNLaunchModel.h>

#include <Platform/Clock.h>
#include <Platform/MainExecutor.h>
#include <TNZelvoUITesting/Harness.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace TNLaunchWindow;

namespace {

// Playback is reduced to two counters, which lets a test tell a skip's pause from the one on
// hiding.
struct RecordingPlayer : IntroPlayer {
    int plays = 0;
    int pauses = 0;
    void play() override { ++plays; }
    void pause() override { ++pauses; }
};

class IntroViewTest : public testing::Test {
protected:
    // Qt needs the application before the first widget. The view is made in SetUp, which runs
    // after this constructor.
    IntroViewTest() { TNZelvoUITesting::application(); }

    std::shared_ptr<Platform::MainLoopExecutor> loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor scope { loop };
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<IntroModel> model = IntroModel::make({ clock, player });
    std::shared_ptr<TNLaunchModel> launch = std::make_shared<TNLaunchModel>();
    // Counts in milliseconds and is separate from `clock`: after advance(8.7) a fade has been
    // started but has not moved until this is advanced too.
    TNZelvoUITesting::AnimationClock animations;
    std::unique_ptr<IntroView> view;

    void SetUp() override
    {
        view = std::make_unique<IntroView>(launch, model);
        // The positions expected below follow from this size, with its centre at 380, 230.
        view->resize(760, 460);
        view->show();
    }

    // A step from the present time, not a time since the model was made.
    void advance(double seconds)
    {
        clock->advance(std::chrono::duration_cast<Platform::Clock::Duration>(std::chrono::duration<double>(seconds)));
    }
};

}

TEST_F(IntroViewTest, TheVideoStepLetsClicksThroughToSkip)
{
    EXPECT_EQ(player->plays, 1) << "the player plays while the view shows";
    IntroStepView* step = view->stepView();
    EXPECT_TRUE(step->heading()->text().isEmpty());
    EXPECT_FALSE(step->body());
    EXPECT_FALSE(step->button());
    QPushButton* skip = view->videoHost()->skipButton();
    const QPoint skipCentre = skip->mapTo(view.get(), skip->rect().center());
    EXPECT_TRUE(step->geometry().contains(skipCentre)) << "the step area lies over Skip";
    // childAt passes over widgets that are transparent for the mouse, so it finds what a real
    // click would reach although the step area covers the point.
    EXPECT_EQ(view->childAt(skipCentre), skip);
    EXPECT_EQ(view->childAt(QPoint(380, 300)), view->videoHost()) << "and over the video, which drags the window";

    TNZelvoUITesting::sendClick(*skip, skip->rect().center());
    // One pause comes from the skip, which jumps to step 2; the second comes from hiding the view.
    EXPECT_EQ(player->pauses, 1);
    EXPECT_EQ(model->stepIndex.value(), 2);
    view->hide();
    EXPECT_EQ(player->pauses, 2) << "paused when the view is hidden";
}

TEST_F(IntroViewTest, TheBlankStepFadesTheVideoOnly)
{
    const QRectF logo = view->logoRect();
    advance(8.7);
    ASSERT_EQ(model->stepIndex.value(), 1);
    // Half of the 500 ms fade, so the opacity is half way. The veil and the logo belong to the
    // next step and must not have moved.
    animations.advance(250);
    EXPECT_NEAR(view->videoOpacity(), 0.5, 0.01);
    EXPECT_EQ(view->veilOpacity(), 0);
    EXPECT_EQ(view->logoRect(), logo);
    animations.advance(250);
    EXPECT_EQ(view->videoOpacity(), 0);
    EXPECT_FALSE(view->videoHost()->isVisible()) << "a video faded out takes no clicks";
    // The empty area of this step takes the mouse again, unlike the one over the video.
    EXPECT_FALSE(view->stepView()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(IntroViewTest, TheLogoStepRaisesTheLogoAndDarkensOverHalfASecond)
{
    const QRectF logo = view->logoRect();
    // The logo sits slightly off the window's centre, by 0.905 to the right and 11.941 up.
    EXPECT_NEAR(logo.center().x(), 380 + 0.905, 1e-9);
    EXPECT_NEAR(logo.center().y(), 230 - 11.941, 1e-9);
    advance(9.15);
    ASSERT_EQ(model->stepIndex.value(), 2);
    animations.advance(250);
    // Half way through, the veil has reached half of its final 0.5 and the logo half of its 110
    // rise. The looser tolerance on the logo allows for the moment sampled.
    EXPECT_NEAR(view->veilOpacity(), 0.25, 0.01);
    EXPECT_NEAR(view->logoRect().top(), logo.top() - 55, 1.5);
    animations.advance(250);
    EXPECT_EQ(view->veilOpacity(), 0.5);
    EXPECT_EQ(view->logoRect(), logo.translated(0, -110));
    EXPECT_FALSE(view->isAnimating());
}

namespace {

// The views carry no meta-object of their own, so findChildren cannot tell them apart.
int stepViews(QWidget& view)
{
    // Looks at direct children only, so the count covers the step areas placed in the view itself.
    int count = 0;
    for (QObject* child : view.children())
        count += dynamic_cast<IntroStepView*>(child) != nullptr;
    return count;
}

}

TEST_F(IntroViewTest, StepAreasCrossFade)
{
    advance(8.7);
    // Already the new step's area: stepView() changes as soon as the step does, while the old one
    // is still fading.
    IntroStepView* blank = view->stepView();
    animations.advance(250);
    EXPECT_EQ(stepViews(*view), 2) << "the old step fades out while the new one fades in";
    animations.advance(250);
    // A deferred delete is only a posted event, and no event loop runs here to carry it out, so it
    // is delivered by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stepViews(*view), 1);
    EXPECT_EQ(view->stepView(), blank);
}

TEST_F(IntroViewTest, ContinueSitsAtTheBandsBottomAndEndsTheOnboarding)
{
    advance(9.85);
    // Lets the transition finish, so that positions are read at rest.
    animations.advance(500);
    IntroStepView* step = view->stepView();
    EXPECT_EQ(step->heading()->text(), QStringLiteral("Welcome to Tavrin Zelvo"));
    ASSERT_TRUE(step->body());
    EXPECT_EQ(step->body()->text(), QStringLiteral("Your next gen website builder for macOS."));
    QPushButton* button = step->button();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Continue"));
    const QRect buttonRect(button->mapTo(view.get(), QPoint()), button->size());
    // QRect::bottom() is the last row inside, hence the + 1. The button ends at 440, so the
    // picture's bottom is at 470, 10 below the window's edge.
    EXPECT_EQ(buttonRect.bottom() + 1, view->pictureRect().bottom() - 30) << "30 above the picture's bottom";
    EXPECT_EQ(buttonRect.bottom() + 1, 460 - 20) << "20 above the window's";
    EXPECT_EQ(step->heading()->palette().color(QPalette::WindowText), QColor(Qt::white)) << "dark colours";

    TNZelvoUITesting::sendClick(*button, button->rect().center());
    EXPECT_TRUE(onboardingFinished());
    EXPECT_FALSE(launch->showOnboarding.value());
    // Continue hides the step's content but leaves the model at its last step; the launch model's
    // value is what ends the onboarding.
    EXPECT_FALSE(step->contentShown());
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(model->stepIndex.value(), 3);
}

TEST(IntroStepView, ALongDescriptionWrapsAtFiveHundredAndGrowsDownwards)
{
    TNZelvoUITesting::application();
    IntroStep shortStep = IntroStep::welcome();
    IntroStep longStep = shortStep;
    // One unbroken run of 40 letters, then 120 short words: far more than one line of 500 holds.
    longStep.description = std::string(40, 'x') + " " + [] {
        std::string words;
        for (int index = 0; index < 120; ++index)
            words += "words ";
        return words;
    }();
    IntroStepView shortView(shortStep, {});
    IntroStepView longView(longStep, {});
    for (IntroStepView* view : { &shortView, &longView }) {
        // No parent lays these views out, so the height is worked out here: the band's, or more
        // when the text wrapped at this width needs it.
        view->resize(760, std::max(IntroStepView::bandHeight, view->layout()->totalHeightForWidth(760)));
        view->show();
    }
    WrappedText* body = longView.body();
    EXPECT_LE(body->width(), 500);
    EXPECT_GE(body->height(), body->heightForWidth(body->width())) << "never cut";
    EXPECT_GT(longView.height(), IntroStepView::bandHeight) << "grows beyond the band";
    EXPECT_EQ(longView.heading()->y(), shortView.heading()->y()) << "downwards: the heading stays";
    // Lines 5 apart: two lines are one line's height twice, plus 5.
    const int oneLine = body->heightForWidth(100000);
    WrappedText twoLines(QStringLiteral("alpha beta"));
    // Wide enough for the first word but not for "beta", so the text must break into exactly two
    // lines.
    EXPECT_EQ(twoLines.heightForWidth(twoLines.fontMetrics().horizontalAdvance(QStringLiteral("alpha ")) + 2),
        2 * twoLines.heightForWidth(100000) + 5);
    EXPECT_GT(oneLine, 0);
}

TEST(IntroVideoHost, FramesAreScaledToThePixelsTheyAreShownAt)
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(Qt::red);
    struct Row {
        QSizeF bounds;
        qreal ratio;
        QSize pixels;
    };
    // The frame keeps its 16:9 shape and the width decides: 760 x 9 / 16 = 427.5, rounded to 428.
    // At ratio 2 the pixels come from 1520, giving 855 exactly, not twice the rounded 428.
    for (const Row& row : std::initializer_list<Row> { { { 760, 480 }, 1, { 760, 428 } }, { { 760, 480 }, 2, { 1520, 855 } },
             { { 400, 400 }, 1, { 400, 225 } }, { { 400, 400 }, 2, { 800, 450 } } }) {
        SCOPED_TRACE(testing::Message() << row.bounds.width() << " x " << row.bounds.height() << " @" << row.ratio);
        QImage scaled = fittedFrame(frame, row.bounds, row.ratio);
        EXPECT_EQ(scaled.size(), row.pixels);
        EXPECT_EQ(scaled.devicePixelRatio(), row.ratio);
    }
    // Bounds or a frame only one wide give a null image, which callers must be ready for.
    EXPECT_TRUE(fittedFrame(frame, { 1, 400 }, 1).isNull());
    EXPECT_TRUE(fittedFrame(QImage(1, 100, QImage::Format_RGB32), { 400, 400 }, 1).isNull());
    // Centred and not rounded: (400 - 225) / 2 = 87.5.
    EXPECT_EQ(aspectFitted({ 1920, 1080 }, QRectF(0, 0, 400, 400)), QRectF(0, 87.5, 400, 225));
}

TEST(IntroVideoHost, APressOutsideSkipMovesTheWindowWithThePointer)
{
    TNZelvoUITesting::application();
    // Without a parent the host is a window itself, so pos() shows where the drag took it.
    IntroVideoHost host(nullptr);
    host.resize(760, 480);
    host.move(100, 100);
    host.show();
    int skips = 0;
    host.onSkip = [&] { ++skips; };
    // The pointer goes 50 right and 30 down, and the window follows by the same amount. The press
    // must not count as a skip.
    TNZelvoUITesting::sendDrag(host, QPoint(300, 200), QPoint(350, 230));
    EXPECT_EQ(host.pos(), QPoint(150, 130));
    EXPECT_EQ(skips, 0);
    QPushButton* skip = host.skipButton();
    // 30 from the left and, being 32 high, also 30 above the bottom.
    EXPECT_EQ(skip->geometry(), QRect(30, 480 - 62, 84, 32));
    TNZelvoUITesting::sendClick(*skip, skip->rect().center());
    EXPECT_EQ(skips, 1);
}
