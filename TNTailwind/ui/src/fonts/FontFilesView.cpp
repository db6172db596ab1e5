/*
 * Shows the fonts a family takes from project resources, one row each with a preview and a remove
 * button, and accepts more by drag and drop. FontFilesView follows the family's change signal,
 * gathers bursts of changes into one queued refresh, and rebuilds its rows when the ids differ
 * from those shown. A ResourceFontPreview looks its resource up on the main thread, registers the
 * font on a pool thread, then returns to the main thread to swap its placeholder text for a drawn
 * sample.
 */
#include "TNTailwindUI/FontFilesView.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/GoogleFontView.h"

#include <TNTailwind/theme/FontFamily.h>

#include <TNZelvoExtensions/FontRegistration.h>
#include <TNZelvoExtensions/PasteboardTypes.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <Platform/MainExecutor.h>
#include <Platform/ThreadPool.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QRawFont>
#include <QToolButton>
#include <QVBoxLayout>

namespace TNTailwindUI {

using TNTailwind::FontResourcePreviewState;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("FontFilesView", text); }

QString resourceMimeType()
{
    const auto type = TNZelvoExtensions::PasteboardType::tnSiteResource;
    return QString::fromUtf8(type.data(), qsizetype(type.size()));
}

// Takes the base QDropEvent, so that drag enter, drag move and drop all pass the same test. A
// source that permits moving but not copying is refused even when the format fits.
bool offersResource(const QDropEvent& event)
{
    return event.mimeData()->hasFormat(resourceMimeType()) && event.possibleActions().testFlag(Qt::CopyAction);
}

constexpr int previewPoints = 32;

}

ResourceFontPreview::ResourceFontPreview(std::string resourceId, const TNTailwind::FontResourceLookup& lookup, QWidget* parent)
    : QGroupBox(parent)
    , resourceId_(std::move(resourceId))
    , layout_(new QVBoxLayout(this))
    , placeholder_(new QLabel(this))
{
    placeholder_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout_->addWidget(placeholder_);
    // The host answers on the main thread; only the font is made elsewhere.
    std::optional<TNTailwind::FontResourceInfo> info = lookup ? lookup(resourceId_) : std::nullopt;
    if (info) {
        // Must be set before state() is called below, since the placeholder's text is derived from
        // it.
        isValidFont_ = info->isValidFont;
        setTitle(QString::fromStdString(info->name.value_or("")));
    }
    placeholder_->setText(localized(TNTailwind::fontResourcePreviewText(state())->c_str()));
    if (!info || !info->isValidFont || !info->data)
        return;
    QPointer<ResourceFontPreview> self(this);
    // The data is captured by value, since info is gone once the constructor returns. The box is
    // captured through a QPointer, since a rebuild of the rows may delete it while the task waits.
    Platform::ThreadPool::shared().execute([self, data = *info->data] {
        auto face = TNZelvoExtensions::FontRegistration::registerFontNow(data, previewPoints);
        auto main = Platform::installedMainExecutor();
        if (!main || !face)
            return;
        main->execute([self, face = std::move(face)] {
            if (!self)
                return;
            const auto& bytes = face->data();
            // A QRawFont belongs to the thread that makes it, so it is built here on the main
            // thread, where it is painted. The QByteArray constructor copies the bytes, so the
            // sample does not depend on face staying alive.
            QRawFont raw(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), previewPoints);
            if (!raw.isValid())
                return;
            self->sample_ = new FontSampleView(raw, self);
            self->layout_->replaceWidget(self->placeholder_, self->sample_);
            self->placeholder_->hide();
            self->sample_->show();
        });
    });
}

FontResourcePreviewState ResourceFontPreview::state() const { return TNTailwind::fontResourcePreviewState(isValidFont_, sample_ != nullptr); }

FontFilesView::FontFilesView(std::shared_ptr<TNTailwind::FontFamily> family, TNTailwind::FontResourceLookup lookup, QWidget* parent)
    : QWidget(parent)
    , family_(std::move(family))
    , lookup_(std::move(lookup))
    , rowsLayout_(new QVBoxLayout)
    , empty_(new QWidget(this))
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rowsLayout_);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setSpacing(20);
    for (const char* text : { "First, add fonts to your project resources", "Then drag and drop the resources here" }) {
        auto* label = new QLabel(localized(text), empty_);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(palette));
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    // The empty-state texts stand in the middle of the pane; rows start at its top.
    layout->addStretch(1);
    layout->addWidget(empty_);
    layout->addStretch(1);
    follow();
    refresh();
}

FontFilesView::~FontFilesView() { familyChanged_.cancel(); }

void FontFilesView::setFamily(std::shared_ptr<TNTailwind::FontFamily> family)
{
    family_ = std::move(family);
    // Forgetting the shown ids forces a rebuild even if the new family lists the same ones, since
    // the old remove buttons refer to the old family. If the new family is empty, the ids match
    // but the row count does not: with 2 rows, 2 != 0 still clears them.
    shownIds_.clear();
    follow();
    refresh();
}

void FontFilesView::follow()
{
    familyChanged_ = family_ ? family_->fontFamilyChanged.sink([this](const auto&) { scheduleRefresh(); }) : Platform::AnyCancellable {};
}

// Queued rather than direct: a click on a remove button changes the family while its clicked
// signal is still being delivered, and a direct rebuild could delete the button under it. Further
// changes before the queued call runs share it.
void FontFilesView::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void FontFilesView::refresh()
{
    refreshPending_ = false;
    auto ids = family_ ? family_->resources.value() : std::vector<std::string> {};
    empty_->setVisible(ids.empty());
    if (ids == shownIds_ && rows_.size() == ids.size())
        return;
    // Rebuilt whole: a box appears anew and asks the host again, as a redrawn row does.
    for (auto& row : rows_) {
        // The preview's parent is the row widget, which also owns the remove button, so deleting
        // it frees the whole row. The pointers kept in rows_ dangle until the clear below.
        auto* item = row.preview->parentWidget();
        rowsLayout_->removeWidget(item);
        delete item;
    }
    rows_.clear();
    shownIds_ = ids;
    for (const auto& id : ids) {
        auto* rowWidget = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* preview = new ResourceFontPreview(id, lookup_, rowWidget);
        rowLayout->addWidget(preview, 1);
        auto* remove = new QToolButton(rowWidget);
        remove->setIcon(symbolIcon("trash"));
        remove->setToolTip(localized("Remove font"));
        remove->setAccessibleName(QString::fromStdString(TNTailwind::removeFontResourceName(lookup_, id)));
        auto* removeColumn = new QVBoxLayout;
        removeColumn->addSpacing(12);
        removeColumn->addWidget(remove);
        rowLayout->addLayout(removeColumn);
        // Held weakly, so a row does not keep its family alive; once the family is gone, a click
        // does nothing.
        std::weak_ptr<TNTailwind::FontFamily> weak = family_;
        connect(remove, &QToolButton::clicked, this, [weak, id] {
            if (auto family = weak.lock())
                family->removeResource(id);
        });
        rowsLayout_->addWidget(rowWidget);
        rows_.push_back({ id, preview, remove });
    }
}

void FontFilesView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!offersResource(*event)) {
        event->ignore();
        return;
    }
    // accept() keeps the copy action just set, while acceptProposedAction() would put the source's
    // proposed action back.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FontFilesView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!offersResource(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FontFilesView::dropEvent(QDropEvent* event)
{
    if (!isEnabled() || !offersResource(*event) || !family_) {
        event->ignore();
        return;
    }
    QByteArray data = event->mimeData()->data(resourceMimeType());
    auto id = TNTailwind::droppedResourceIdentifier(std::string_view(data.constData(), std::size_t(data.size())));
    if (!id) {
        event->ignore();
        return;
    }
    family_->addResource(*id);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Shows the new row at once. A refresh queued by the family's change then finds equal ids and
    // leaves the rows alone.
    refresh();
}

}
