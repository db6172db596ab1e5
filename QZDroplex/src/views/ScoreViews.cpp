/*
 * Builds the score entry form, the high score list and a closing message. The form checks the
 * typed name against PlayerName at each change and hands the result to the model's submitScore()
 * on the main executor. Form and list both subscribe to the model's submittingScore: the form
 * switches between two stacked pages, while the list stores the new value and rebuilds its child
 * widget from the stored values.
 */
#include "views/ScoreViews.h"

#include "views/TextStyles.h"

#include <QZDroplex/DroplexModel.h>
#include <QZDroplex/PlayerName.h>

#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace QZDroplex {

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    // Names come from the service: plain text, never markup (a label would fetch an <img> of rich text).
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QProgressBar* progressIndicator(QWidget* parent, int width)
{
    auto* progress = new QProgressBar(parent);
    // An equal minimum and maximum makes Qt show a busy bar instead of a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(width);
    return progress;
}

}

std::vector<Score> sortedScores(const std::vector<Score>& scores)
{
    auto sorted = scores;
    // The comparison must stay strict: with >=, equal scores would break the ordering rule
    // std::stable_sort relies on.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Score& a, const Score& b) { return a.score > b.score; });
    return sorted;
}

SubmitScore::SubmitScore(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainLabel(localized("Submit Score"), styleFont(TextStyle::title), this));
    // The order of the addWidget() calls below sets the indexes: page 0 is the form, page 1 the
    // busy bar. The subscription and showsProgress() depend on it.
    stack_ = new QStackedLayout;
    column->addLayout(stack_, 1);

    auto* form = new QWidget(this);
    auto* formColumn = new QVBoxLayout(form);
    name_ = new QLineEdit(form);
    name_->setPlaceholderText(localized("Name"));
    submit_ = new QPushButton(localized("Submit"), form);
    skip_ = new QPushButton(localized("Skip"), form);
    skip_->setFlat(true);
    formColumn->addWidget(name_);
    formColumn->addWidget(submit_, 0, Qt::AlignHCenter);
    formColumn->addStretch(1);
    formColumn->addWidget(skip_, 0, Qt::AlignHCenter);
    stack_->addWidget(form);

    auto* working = new QWidget(this);
    auto* workingColumn = new QVBoxLayout(working);
    workingColumn->addStretch(1);
    workingColumn->addWidget(progressIndicator(working, 120), 0, Qt::AlignHCenter);
    workingColumn->addStretch(1);
    stack_->addWidget(working);

    // An empty field has sent no textChanged yet, so the button has to be disabled here until
    // nameChanged() accepts a name.
    submit_->setEnabled(false);
    connect(name_, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    // Return in the field does not go through the button, so its disabled state gives no
    // protection and the name is checked again.
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (PlayerName::canSubmit(name_->text().toStdString()))
            submit();
    });
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    connect(skip_, &QPushButton::clicked, this, [this] {
        // Skipping takes the same model call as submitting, with no score inside.
        auto handle = Platform::spawn(model_->submitScore(std::nullopt), Platform::mainExecutor());
    });
    submittingSub_ = model_->submittingScore.sink([this](bool submitting) {
        // The busy page needs both values: a submission reported while showSubmitScore is false
        // leaves the form in front.
        stack_->setCurrentIndex(submitting && model_->showSubmitScore.value() ? 1 : 0);
    });
}

bool SubmitScore::showsProgress() const
{
    return stack_->currentIndex() == 1;
}

void SubmitScore::showEvent(QShowEvent*)
{
    name_->setFocus();
}

void SubmitScore::nameChanged()
{
    auto text = name_->text().toStdString();
    if (PlayerName::length(text) > PlayerName::maximumLength) {
        // Without the blocker, setText() would emit textChanged and enter this method again. The
        // text is then read back, so the button is judged by the shortened name.
        QSignalBlocker blocker(name_);
        name_->setText(QString::fromStdString(PlayerName::limited(text)));
        text = name_->text().toStdString();
    }
    submit_->setEnabled(PlayerName::canSubmit(text));
}

void SubmitScore::submit()
{
    Score score;
    score.name = name_->text().toStdString();
    score.score = model_->score.value();
    auto handle = Platform::spawn(model_->submitScore(std::move(score)), Platform::mainExecutor());
}

// model_ is declared before submitting_ and scores_, so their initialisers can read through it.
// Both values are in place before either subscription, so a rebuild() from the first one already
// has the scores.
HighScoresView::HighScoresView(std::shared_ptr<DroplexModel> model, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , submitting_(model_->submittingScore.value())
    , scores_(model_->scores.value())
{
    auto* column = new QVBoxLayout(this);
    column->addWidget(plainLabel(localized("High Scores"), styleFont(TextStyle::title), this));
    column->addStretch(1);
    submittingSub_ = model_->submittingScore.sink([this](bool submitting) {
        submitting_ = submitting;
        rebuild();
    });
    scoresSub_ = model_->scores.sink([this](const std::vector<Score>& scores) {
        scores_ = scores;
        rebuild();
    });
}

void HighScoresView::rebuild()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Deleting the widget also takes it out of the column; on the first call the pointer is null
    // and nothing happens.
    delete list_;
    list_ = new QWidget(this);
    if (submitting_) {
        auto* box = new QVBoxLayout(list_);
        box->addWidget(progressIndicator(list_, 60), 0, Qt::AlignHCenter);
    } else {
        auto* grid = new QGridLayout(list_);
        grid->setVerticalSpacing(15);
        int row = 0;
        for (const auto& score : sortedScores(scores_)) {
            grid->addWidget(plainLabel(QString::fromStdString(score.name), styleFont(TextStyle::title3), list_), row, 0);
            grid->addWidget(plainLabel(QString::number(score.score), styleFont(TextStyle::title3), list_), row, 1);
            ++row;
        }
    }
    // Index 1 lies between the title and the stretch, and is free again after each deletion.
    column->insertWidget(1, list_);
    // A child created while its parent is already visible starts hidden.
    list_->show();
}

bool HighScoresView::showsProgress() const
{
    return list_ && list_->findChild<QProgressBar*>();
}

std::vector<std::pair<QString, QString>> HighScoresView::rows() const
{
    std::vector<std::pair<QString, QString>> result;
    // While submitting, the list has a QVBoxLayout, so the cast gives null and no rows are
    // returned.
    auto* grid = list_ ? qobject_cast<QGridLayout*>(list_->layout()) : nullptr;
    if (!grid)
        return result;
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto* name = grid->itemAtPosition(row, 0);
        auto* score = grid->itemAtPosition(row, 1);
        // A QGridLayout without items still reports one row, so with no scores both positions are
        // null here.
        if (name && score)
            result.emplace_back(static_cast<QLabel*>(name->widget())->text(), static_cast<QLabel*>(score->widget())->text());
    }
    return result;
}

ThanksForPlaying::ThanksForPlaying(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addSpacing(80);
    column->addWidget(plainLabel(localized("Thanks for playing"), styleFont(TextStyle::title), this));
    column->addSpacing(40);
    column->addWidget(plainLabel(localized("\U0001F64C"), styleFont(TextStyle::emoji50), this));
    column->addStretch(1);
}

}
