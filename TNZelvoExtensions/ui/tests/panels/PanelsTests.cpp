/*
 * Checks the file panels and the alert builder with nobody at the screen. The opening functions
 * return a dialog at once and report through a completion, so a test closes or deletes the dialog
 * in code and then counts the answers it collected. Each way out, whether cancelled, accepted or
 * destroyed, must give exactly one answer.
 */
#include "TNZelvoExtensionsUI/Alert.h"
#include "TNZelvoExtensionsUI/OpenPanel.h"

#include "TNZelvoUITesting/Harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TNZelvoExtensionsUI;
using namespace TNZelvoUITesting;

namespace {

class Panels : public ::testing::Test {
protected:
    void SetUp() override { application(); }
};

struct Answers {
    // A list and not a single value, so that a second answer would be noticed.
    std::vector<OpenFileResult> results;
    OpenFileCompletion completion()
    {
        // Holds a pointer to this object, which must therefore stay in place and outlive the
        // dialog.
        return [this](const OpenFileResult& result) { results.push_back(result); };
    }
};

}

TEST_F(Panels, CancelledPanelFailsOnce)
{
    Answers answers;
    // QPointer turns null when the dialog is deleted, which the test checks further down.
    QPointer<QFileDialog> dialog = openFile(nullptr, {}, answers.completion());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "open() shows the dialog without blocking";
    EXPECT_TRUE(dialog->nameFilters().join("").contains("*")) << "an empty list offers every file";
    dialog->reject();
    processEventsFor(10);
    // processEvents() alone leaves deleteLater() requests waiting while no event loop is running,
    // so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog deletes itself when closed";

    ASSERT_EQ(answers.results.size(), 1u);
    auto* error = std::get_if<OpenPanelError>(&answers.results[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->what(), "Failed to get file location");
    EXPECT_STREQ(error->domain(), "");
    EXPECT_EQ(error->code(), 0);
}

TEST_F(Panels, ChosenFileGivesItsURL)
{
    auto folder = std::filesystem::path(ZELVO_BINARY_DIR) / "test-scratch" / "open-panel";
    std::filesystem::create_directories(folder);
    auto file = folder / "picture.png";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // dialog looks for it.
    std::ofstream(file) << "not really a picture";

    Answers answers;
    QPointer<QFileDialog> dialog = openImageVideo(nullptr, answers.completion());
    dialog->setDirectory(QString::fromStdString(folder.string()));
    dialog->selectFile(QString::fromStdString(file.string()));
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog.data())->accept(); // as the Open button does
    processEventsFor(10);

    ASSERT_EQ(answers.results.size(), 1u);
    auto* url = std::get_if<Platform::URL>(&answers.results[0]);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->fileSystemPath(), file);
}

TEST_F(Panels, DialogDestroyedUnfinishedStillAnswersOnce)
{
    Answers answers;
    delete openFile(nullptr, { "image/png" }, answers.completion());
    // No events are processed in between: the answer must come during the deletion itself.
    ASSERT_EQ(answers.results.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<OpenPanelError>(answers.results[0]));
}

TEST_F(Panels, FiltersFollowTheMIMETypes)
{
    QString imagesAndVideos = fileDialogNameFilter({ "image/*", "video/*", "video/mp4" });
    for (const char* pattern : { "*.png", "*.jpg", "*.mp4", "*.webm", "*.svg" })
        EXPECT_TRUE(imagesAndVideos.contains(pattern)) << pattern;
    EXPECT_FALSE(imagesAndVideos.contains("*.txt"));
    EXPECT_EQ(fileDialogNameFilter({ "image/png" }), "Files (*.png)");
    EXPECT_EQ(fileDialogNameFilter({}), "");
}

TEST_F(Panels, AlertBuilder)
{
    Alert alert;
    Alert& same = alert.setMessageText("Delete the page?").setInformativeText("It cannot be undone.").addingButton("Delete").addingButton("Cancel");
    // The chain must hand back the alert itself; with a copy, the later calls would not reach
    // `alert`.
    EXPECT_EQ(&same, &alert);
    EXPECT_EQ(alert.text(), "Delete the page?");
    EXPECT_EQ(alert.informativeText(), "It cannot be undone.");
    QStringList titles;
    for (auto* button : alert.buttons())
        titles << button->text();
    EXPECT_EQ(titles, (QStringList { "Delete", "Cancel" }));
    ASSERT_NE(alert.defaultButton(), nullptr);
    // No default was chosen above, so the first button added is expected to take that part.
    EXPECT_EQ(alert.defaultButton()->text(), "Delete");
}
