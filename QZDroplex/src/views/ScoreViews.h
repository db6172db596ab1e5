#pragma once

#include <QZDroplex/HighScores.h>

#include <Platform/Cancellable.h>

#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace QZDroplex {

class DroplexModel;

/// The list as shown: by score, highest first; equal scores keep the order received.
std::vector<Score> sortedScores(const std::vector<Score>& scores);

/// The form naming a finished game's score: a name of 3 to 20 characters, Submit, Skip.
class SubmitScore : public QWidget {
public:
    SubmitScore(std::shared_ptr<DroplexModel> model, QWidget* parent);

    QLineEdit* nameField() const { return name_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* skipButton() const { return skip_; }
    bool showsProgress() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void nameChanged();
    void submit();

    std::shared_ptr<DroplexModel> model_;
    QLineEdit* name_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* skip_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    Platform::AnyCancellable submittingSub_;
};

/// "High Scores" over the list: a progress indicator while a submission runs, else names and scores.
class HighScoresView : public QWidget {
public:
    HighScoresView(std::shared_ptr<DroplexModel> model, QWidget* parent);

    bool showsProgress() const;
    /// The names and scores in the grid, row by row.
    std::vector<std::pair<QString, QString>> rows() const;

private:
    void rebuild();

    std::shared_ptr<DroplexModel> model_;
    bool submitting_ = false;
    std::vector<Score> scores_;
    QWidget* list_ = nullptr;
    Platform::AnyCancellable submittingSub_;
    Platform::AnyCancellable scoresSub_;
};

/// "Thanks for playing" with 🙌.
class ThanksForPlaying : public QWidget {
public:
    explicit ThanksForPlaying(QWidget* parent);
};

}
