/*
 * Lays out a theme page as a fixed-width item list, a thin divider and a detail column, and keeps
 * list and detail in step with the theme and the editor model. A change in either object schedules
 * a refresh, which updates the list, marks the selection and swaps the detail widget when
 * detailKey changes. Derived pages supply selectedId, select, detailKey and makeDetail, and make
 * the first refresh call themselves.
 */
#include "TNTailwindUI/ThemeItemPageView.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/ThemeItemListView.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace TNTailwindUI {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("ThemeItemPage", text); }

}

ThemeItemPageView::ThemeItemPageView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    TNTailwind::ThemeItemPage page, QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , model_(std::move(model))
    , page_(page)
    , list_(new ThemeItemListView(theme_, page, [this](const std::string& id) { select(id); }, this))
    , toolbarAction_(new QAction(this))
    , detailColumn_(new QVBoxLayout)
    , noSelection_(new QLabel(localized("No selection"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    list_->setFixedWidth(listWidth);
    layout->addWidget(list_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    detailColumn_->setSpacing(0);
    noSelection_->setAlignment(Qt::AlignCenter);
    noSelection_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    detailColumn_->addWidget(noSelection_);
    layout->addLayout(detailColumn_, 1);

    toolbarAction_->setText(localized(list_->sections().toolbarTitle().c_str()));
    connect(toolbarAction_, &QAction::triggered, this, [this] { list_->sections().toolbarAdd(); });
    // A page without a toolbar add (typographies) offers none to its window.
    if (!toolbarAction_->text().isEmpty())
        addAction(toolbarAction_);

    themeWillChange_ = theme_->objectWillChange.sink([this] { scheduleRefresh(); });
    modelWillChange_ = model_->objectWillChange.sink([this] { scheduleRefresh(); });
}

ThemeItemPageView::~ThemeItemPageView()
{
    themeWillChange_.cancel();
    modelWillChange_.cancel();
}

void ThemeItemPageView::scheduleRefresh() { TNTailwindUI::scheduleRefresh(this, refreshPending_, [this] { refresh(); }); }

void ThemeItemPageView::refresh()
{
    refreshPending_ = false;
    list_->refresh();
    const std::string id = selectedId();
    list_->showSelection(id);
    const void* key = detailKey();
    // The key is compared by address only, so a derived page that returns the same pointer again
    // keeps its widget. The second test tries makeDetail again when it gave nothing earlier for a
    // non-null key.
    if (key != shownKey_ || (!detail_ && key)) {
        shownKey_ = key;
        if (detail_) {
            detailColumn_->removeWidget(detail_);
            delete detail_;
            detail_ = nullptr;
            detailContent_ = nullptr;
        }
        QWidget* content = nullptr;
        detail_ = key ? makeDetail(content) : nullptr;
        if (detail_) {
            // makeDetail may name an inner widget as content; then only that part is disabled for
            // a read-only item and the rest of the detail stays usable.
            detailContent_ = content ? content : detail_;
            detailColumn_->addWidget(detail_, 1);
        }
        noSelection_->setVisible(!detail_);
    }
    // Runs on each refresh, outside the key test, since two items can share a key and still differ
    // in being read-only.
    if (detailContent_)
        detailContent_->setEnabled(!TNTailwind::ThemeItemSections::isReadOnly(*theme_, page_, id));
}

}
