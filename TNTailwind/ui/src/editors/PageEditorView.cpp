/*
 * Builds a scrolling page with a header and two background colour boxes, each holding a light and
 * a dark colour chooser. The page view keeps the theme and creates one page model from it, and the
 * boxes take their colours from the two background models inside that page model. No edit is
 * handled here: each chooser gets a colour model, the theme and the undo stack to work with.
 */
#include "TNTailwindUI/PageEditorView.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/InspectorColorView.h"

#include <TNTailwind/ZelvoTheme.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace TNTailwindUI {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("PageEditor", text); }

}

BackgroundColorView::BackgroundColorView(TNTailwind::PageBackgroundModel& colorModel, QString title, int linkTitleWidth, int linkColumnWidth,
    QUndoStack* undoStack, QWidget* parent)
    : QWidget(parent)
{
    (void)linkTitleWidth; // the layout uses the column width only
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto theme = colorModel.theme();
    // Without a theme there is nothing to give the choosers, so the widget stays empty, with no
    // box.
    if (!theme)
        return;
    box_ = new QGroupBox(this);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    // The title as the box's first line: a group box's own title cannot take the title-3 style alone.
    auto* heading = new QLabel(title, box_);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(title3Font(font()));
    column->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const char* text : { "Light", "Dark" }) {
        auto* label = new QLabel(localized(text), box_);
        label->setFixedWidth(linkColumnWidth);
        grid->addWidget(label, 0, index++, Qt::AlignLeft);
    }
    light_ = new InspectorColorViewWithChooser(colorModel.colorModel, theme, undoStack, box_);
    dark_ = new InspectorColorViewWithChooser(colorModel.colorModelDark, theme, undoStack, box_);
    // Back to column 0 for the second grid row. The choosers must come in the same order as the
    // labels above, so that light_ sits under "Light" and dark_ under "Dark".
    index = 0;
    for (auto* control : { light_, dark_ }) {
        control->setFixedSize(linkColumnWidth, 28);
        grid->addWidget(control, 1, index++, Qt::AlignCenter);
    }
    // The empty column 2 takes the spare width and keeps the two colour columns together at the
    // leading side.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    outer->addWidget(box_);
}

// The page model is built from themeDocument_, as the parameter has been moved from by then;
// themeDocument_ must therefore stay declared before pageModel_.
PageEditorView::PageEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QUndoStack* undoStack, QWidget* parent)
    : QScrollArea(parent)
    , themeDocument_(std::move(theme))
    , model_(std::move(model))
    , pageModel_(std::make_unique<TNTailwind::PageEditorModel>(themeDocument_))
{
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto* header = new SectionHeaderView(localized("Page Settings"), localized("Set the default properties for all pages."), std::nullopt, {}, content);
    column->addWidget(header);
    column->addSpacing(20);
    column->addWidget(new Divider(content));

    custom_ = new BackgroundColorView(pageModel_->customPageBackgroundModel, "Custom Background Color", 150, 150, undoStack, content);
    theme_ = new BackgroundColorView(pageModel_->themePageBackgroundModel, "Theme Background Color", 150, 150, undoStack, content);
    for (auto* box : { custom_, theme_ }) {
        column->addSpacing(20);
        column->addWidget(box);
    }
    // Takes the spare height, so the boxes stay at the top of a tall window.
    column->addStretch(1);
    setWidget(content);
}

PageEditorView::~PageEditorView() = default;

}
