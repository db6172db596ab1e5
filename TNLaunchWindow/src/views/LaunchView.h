#pragma once

#include "TNLaunchWindow/TNLaunchModel.h"

#include <Platform/Cancellable.h>
#include <Platform/Forward.h>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace QZDroplex {
class BouncyView;
class Droplex;
class DroplexInfo;
class DroplexModel;
class Sounds;
}

namespace Platform {
class UserDefaults;
}

namespace TNLaunchWindow {

class CopiedState;
class Links;

/// One line of plain text cut at its end to the width it gets.
class ElidedLabel final : public QWidget {
public:
    ElidedLabel(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

/// A recent project: its icon, name and path, and the arrow that reveals the file. A double click opens it
/// through the host; every click ripples.
class RecentProjectRow final : public QWidget {
public:
    RecentProjectRow(std::shared_ptr<RecentDocument> document, std::shared_ptr<TNLaunchModel> model, QWidget* parent);

    const std::shared_ptr<RecentDocument>& document() const { return document_; }
    QLabel* nameLabel() const { return name_; }
    ElidedLabel* pathLabel() const { return path_; }
    QAbstractButton* revealButton() const { return reveal_; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<RecentDocument> document_;
    std::shared_ptr<TNLaunchModel> model_;
    QLabel* name_;
    ElidedLabel* path_;
    QAbstractButton* reveal_;
};

/// The recent projects, or "No recent documents" in the middle when there are none. Follows the model's list.
class RecentProjectsList final : public QWidget {
public:
    RecentProjectsList(std::shared_ptr<TNLaunchModel> model, QWidget* parent);

    std::vector<RecentProjectRow*> rows() const;
    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* emptyLabel() const { return empty_; }

private:
    void rebuild(const std::optional<RecentDocuments>& documents);

    std::shared_ptr<TNLaunchModel> model_;
    QVBoxLayout* layout_;
    QScrollArea* scroll_ = nullptr;
    QLabel* empty_ = nullptr;
    Platform::AnyCancellable sub_;
};

/// A bordered button of the right pane: picture and bold title.
class ControlButton final : public QAbstractButton {
public:
    ControlButton(const QString& picture, const QString& title, QWidget* parent);
    const QString& picture() const { return picture_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
};

/// The launch window proper: the game, the version label and the links on the left; the recent projects with
/// "Open" and "New Project" on the right (300 wide), or the game's panel while a game is on (280).
class LaunchView final : public QWidget {
public:
    struct Parts {
        std::shared_ptr<TNLaunchModel> model;
        std::shared_ptr<QZDroplex::DroplexModel> droplex;
        std::shared_ptr<QZDroplex::Sounds> sounds;
        std::shared_ptr<Platform::UserDefaults> defaults;
        std::shared_ptr<Platform::Clock> clock;
        std::optional<QString> version;
    };

    explicit LaunchView(Parts parts, QWidget* parent = nullptr);
    ~LaunchView() override;

    QSize sizeHint() const override { return { 760, 460 }; }

    QWidget* leftPane() const { return left_; }
    QWidget* rightPane() const { return right_; }
    QZDroplex::Droplex* game() const { return game_; }
    /// Null while a game is on.
    QWidget* recentsPanel() const { return recents_; }
    RecentProjectsList* recentsList() const { return list_; }
    QLabel* recentsTitle() const { return title_; }
    ControlButton* openButton() const { return open_; }
    ControlButton* newProjectButton() const { return newProject_; }
    /// Null while the game is hidden.
    QZDroplex::DroplexInfo* info() const { return info_; }
    QZDroplex::BouncyView* versionContainer() const { return versionBox_; }
    QZDroplex::BouncyView* linksContainer() const { return linksBox_; }
    Links* links() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stateChanged(bool hidden);
    QWidget* makeRecents();
    void layoutPanes();

    Parts parts_;
    std::shared_ptr<CopiedState> copied_;
    QWidget* left_;
    QWidget* divider_;
    QWidget* right_;
    QZDroplex::Droplex* game_;
    QZDroplex::BouncyView* versionBox_ = nullptr;
    QZDroplex::BouncyView* linksBox_;
    QWidget* recents_ = nullptr;
    RecentProjectsList* list_ = nullptr;
    QLabel* title_ = nullptr;
    ControlButton* open_ = nullptr;
    ControlButton* newProject_ = nullptr;
    QZDroplex::DroplexInfo* info_ = nullptr;
    std::optional<bool> hidden_;
    Platform::AnyCancellable stateSub_;
};

}
