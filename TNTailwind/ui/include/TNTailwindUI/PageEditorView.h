#pragma once
// The page defaults editor: "Page Settings" with the background colours of the theme's own page and of the base
// page, each a light and a dark colour control with the theme's chooser. The base box is read-only while the
// theme's base settings are locked, followed live.

#include <TNTailwind/editors/PageBackgroundModel.h>

#include <Platform/Cancellable.h>

#include <QScrollArea>
#include <QWidget>

#include <memory>

class QGroupBox;
class QUndoStack;

namespace TNTailwind {
class TailwindEditorUIModel;
class ZelvoTheme;
}

namespace TNTailwindUI {

class InspectorColorViewWithChooser;

/// One page background model as a titled box of "Light" and "Dark" controls; nothing while the model is
/// detached.
class BackgroundColorView final : public QWidget {
public:
    BackgroundColorView(TNTailwind::PageBackgroundModel& colorModel, QString title, int linkTitleWidth, int linkColumnWidth,
        QUndoStack* undoStack = nullptr, QWidget* parent = nullptr);

    /// Null while detached.
    QGroupBox* box() const { return box_; }
    InspectorColorViewWithChooser* lightControl() const { return light_; }
    InspectorColorViewWithChooser* darkControl() const { return dark_; }

private:
    QGroupBox* box_ = nullptr;
    InspectorColorViewWithChooser* light_ = nullptr;
    InspectorColorViewWithChooser* dark_ = nullptr;
};

class PageEditorView final : public QScrollArea {
public:
    PageEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QUndoStack* undoStack = nullptr, QWidget* parent = nullptr);
    ~PageEditorView() override;

    TNTailwind::PageEditorModel& pageModel() { return *pageModel_; }
    const std::shared_ptr<TNTailwind::TailwindEditorUIModel>& model() const { return model_; }
    BackgroundColorView* customBox() const { return custom_; }
    BackgroundColorView* themeBox() const { return theme_; }

private:
    std::shared_ptr<TNTailwind::ZelvoTheme> themeDocument_;
    std::shared_ptr<TNTailwind::TailwindEditorUIModel> model_;
    std::unique_ptr<TNTailwind::PageEditorModel> pageModel_;
    BackgroundColorView* custom_;
    BackgroundColorView* theme_;
};

}
