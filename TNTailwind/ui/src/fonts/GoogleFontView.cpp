/*
 * Browses a catalogue of web fonts: a list with search and category filter, and beside it a
 * scrolling column with one preview per file of the chosen font. The input handlers only call the
 * browser model; its change signal queues a refresh, which reads the state back, picks the failed,
 * loading or loaded page and updates the widgets. A preview fetches its file on a pool thread when
 * first painted and builds its sample on the main thread. FontSampleView then draws the glyphs
 * straight from the raw font.
 */
#include "TNTailwindUI/GoogleFontView.h"

#include "TNTailwindUI/EditorKit.h"

#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/GoogleFonts.h>

#include <TNZelvoExtensions/FontRegistration.h>
#include <TNZelvoExtensionsUI/ColorRoles.h>

#include <Platform/MainExecutor.h>
#include <Platform/ThreadPool.h>
#include <Platform/URL.h>

#include <algorithm>
#include <cmath>

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace TNTailwindUI {

using TNTailwind::GoogleFont;
using TNTailwind::GoogleFontFile;
using TNTailwind::WebFontBrowserModel;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("GoogleFontView", text); }

QFont systemFont(const QFont& base, double points, bool bold)
{
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TNZelvoExtensionsUI::secondaryLabelColor(palette));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

constexpr int previewPoints = 32;

}

// MARK: - Sample and preview

const char* const FontSampleView::sampleText = "ABCDEFGHJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n1234567890";

FontSampleView::FontSampleView(QRawFont font, QWidget* parent)
    : QWidget(parent)
    , font_(std::move(font))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromUtf8(sampleText));
}

QSize FontSampleView::sizeHint() const
{
    // The factor 3 below is the number of lines in sampleText and must change with it. With ascent
    // 30, descent 8 and no leading, a line is 38 high and the hint is 114 + 2 = 116 pixels. The
    // vertical policy is Fixed, so layouts give the widget just this height.
    const double line = font_.ascent() + font_.descent() + font_.leading();
    return { 200, int(std::ceil(line * 3)) + 2 };
}

void FontSampleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    const double line = font_.ascent() + font_.descent() + font_.leading();
    // Glyph positions lie on the baseline, not at the top of the letters, so the first line starts
    // one ascent down; at 0 it would be cut off above the widget.
    double baseline = font_.ascent();
    for (const QString& text : QString::fromUtf8(sampleText).split('\n')) {
        QList<quint32> glyphs = font_.glyphIndexesForString(text);
        QList<QPointF> advances = font_.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        // Each glyph is placed where the advances before it end: with advances of 20 and 18, the
        // first three glyphs stand at x 0, 20 and 38.
        QPointF at(0, baseline);
        for (const QPointF& advance : advances) {
            positions.append(at);
            at += advance;
        }
        QGlyphRun run;
        run.setRawFont(font_);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        baseline += line;
    }
}

// The title can still read file->style here, because the base class is initialised before file_,
// whose initialiser moves the pointer away.
GoogleFontPreview::GoogleFontPreview(std::shared_ptr<const GoogleFontFile> file, QWidget* parent)
    : QGroupBox(QString::fromStdString(std::string(TNTailwind::friendlyName(file->style))), parent)
    , file_(std::move(file))
    , layout_(new QVBoxLayout(this))
    , placeholder_(new QLabel(localized("trying to load"), this))
{
    placeholder_->setFont(systemFont(font(), 20, false));
    placeholder_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout_->addWidget(placeholder_);
}

void GoogleFontPreview::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    // Painted means in view: the file is fetched the first time the box shows on screen, never again.
    if (!started_)
        startLoading();
}

void GoogleFontPreview::startLoading()
{
    // Set before the task starts, since the box may be painted many times while the download runs.
    // Nothing resets it, so a failed load is not tried again and the placeholder stays until the
    // previews are rebuilt.
    started_ = true;
    QPointer<GoogleFontPreview> self(this);
    // Read on the main thread, so that the task works on its own copy of the URL and need not
    // touch the preview.
    auto url = file_->url();
    Platform::ThreadPool::shared().execute([self, url] {
        auto face = TNZelvoExtensions::FontRegistration::registerFontNow(url, previewPoints);
        auto main = Platform::installedMainExecutor();
        if (!main)
            return;
        main->execute([self, face = std::move(face)] {
            // A preview closed during the download drops the answer.
            if (!self || !face)
                return;
            const auto& data = face->data();
            // Made on the main thread, as a QRawFont may be used only in the thread that created
            // it. Bytes that give no valid font leave the placeholder in place.
            QRawFont raw(QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())), previewPoints);
            if (!raw.isValid())
                return;
            self->sample_ = new FontSampleView(raw, self);
            self->layout_->replaceWidget(self->placeholder_, self->sample_);
            self->placeholder_->hide();
            self->sample_->show();
        });
    });
}

// MARK: - List

class GoogleFontView::ListModel final : public QAbstractListModel {
public:
    explicit ListModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(fonts_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(fonts_.size()))
            return {};
        const auto& font = *fonts_[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QString::fromStdString(font.family);
        if (role == Qt::UserRole)
            return QString::fromStdString(WebFontBrowserModel::styleCountText(font));
        return {};
    }
    void setFonts(TNTailwind::GoogleFontList fonts)
    {
        // A model reset makes the view drop its current row and selection, so a refresh that
        // brings the same list must not cause one.
        if (fonts == fonts_)
            return;
        beginResetModel();
        fonts_ = std::move(fonts);
        endResetModel();
    }
    const TNTailwind::GoogleFontList& fonts() const { return fonts_; }

private:
    TNTailwind::GoogleFontList fonts_;
};

namespace {

// A row: the family in bold over its style count, 14 points each, padded 6 above and below.
class FontRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QFontMetrics metrics(systemFont(option.font, 14, false));
        return { 200, 6 + metrics.height() * 2 + 6 };
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // With the text cleared, the style draws the row's background and selection but no text of
        // its own under the two lines drawn below.
        base.text.clear();
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = systemFont(option.font, 14, true);
        QFont plain = systemFont(option.font, 14, false);
        QRect area = option.rect.adjusted(8, 6, -8, -6);
        const int lineHeight = area.height() / 2;
        painter->setFont(bold);
        painter->drawText(QRect(area.left(), area.top(), area.width(), lineHeight), Qt::AlignLeading | Qt::AlignVCenter,
            index.data(Qt::DisplayRole).toString());
        painter->setFont(plain);
        painter->drawText(QRect(area.left(), area.top() + lineHeight, area.width(), lineHeight), Qt::AlignLeading | Qt::AlignVCenter,
            index.data(Qt::UserRole).toString());
        painter->restore();
    }
};

}

// MARK: - Browser

GoogleFontView::GoogleFontView(std::shared_ptr<TNTailwind::GoogleFonts> catalogue, std::shared_ptr<TNTailwind::FontFamily> family, QWidget* parent)
    : QWidget(parent)
    , model_(WebFontBrowserModel::make(std::move(catalogue), std::move(family)))
    , pages_(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    failurePage_ = new QWidget(pages_);
    auto* failure = new QVBoxLayout(failurePage_);
    failure->setSpacing(12);
    failure->addStretch(1);
    failureLabel_ = secondaryLabel(localized("Google Fonts failed to load"), failurePage_);
    failure->addWidget(failureLabel_);
    refreshButton_ = new QPushButton(localized("Refresh"), failurePage_);
    failure->addWidget(refreshButton_, 0, Qt::AlignHCenter);
    failure->addStretch(1);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { model_->load(); });

    loadingPage_ = new QWidget(pages_);
    auto* loading = new QVBoxLayout(loadingPage_);
    loading->addStretch(1);
    auto* spinner = new QProgressBar(loadingPage_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(60);
    loading->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = secondaryLabel(localized("Loading fonts…"), loadingPage_);
    loadingText->setFont(captionFont(font()));
    loading->addWidget(loadingText);
    loading->addStretch(1);

    loadedPage_ = new QWidget(pages_);
    auto* loaded = new QHBoxLayout(loadedPage_);
    loaded->setContentsMargins(0, 0, 0, 0);
    loaded->setSpacing(0);
    auto* column = new QWidget(loadedPage_);
    column->setFixedWidth(260);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit(column);
    search_->setPlaceholderText(localized("Search"));
    search_->setAccessibleName(localized("Search"));
    controls->addWidget(search_);
    auto* categoryRow = new QHBoxLayout;
    categoryRow->addWidget(new QLabel(localized("Category"), column));
    category_ = new QComboBox(column);
    category_->setAccessibleName(localized("Category"));
    categoryRow->addWidget(category_, 1);
    controls->addLayout(categoryRow);
    columnLayout->addLayout(controls);
    columnLayout->addWidget(new Divider(column));
    list_ = new QListView(column);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listModel_ = new ListModel(list_);
    list_->setModel(listModel_);
    list_->setItemDelegate(new FontRowDelegate(list_));
    columnLayout->addWidget(list_, 1);
    loaded->addWidget(column);
    details_ = new QWidget(loadedPage_);
    detailsLayout_ = new QVBoxLayout(details_);
    loaded->addWidget(details_, 1);

    pages_->addWidget(loadedPage_);
    pages_->addWidget(loadingPage_);
    pages_->addWidget(failurePage_);

    // textEdited and activated are emitted for the user's own input, not for setText or
    // setCurrentIndex, so the values that refresh() writes back do not come round to the model
    // again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setSearchText(text.toStdString()); });
    connect(category_, &QComboBox::activated, this, [this](int index) {
        model_->setSelectedCategory(category_->itemData(index).toString().toStdString());
    });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() >= int(listModel_->fonts().size()))
            return;
        auto font = listModel_->fonts()[std::size_t(index.row())];
        if (font != model_->selectedFont())
            model_->choose(font);
    });
    // Subscribed once the widgets exist, with the first refresh after it, because refresh() uses
    // the pages, controls, list and details built above.
    changed_ = model_->changed.sink([this] { scheduleRefresh(); });
    refresh();
}

// Ends the subscription before the members go, so that a late change cannot call into a
// half-destroyed view. A refresh already queued is dropped by Qt together with its receiver.
GoogleFontView::~GoogleFontView() { changed_.cancel(); }

void GoogleFontView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The load runs when the pane first comes on screen.
    if (!loadStarted_) {
        loadStarted_ = true;
        model_->load();
    }
}

GoogleFontView::State GoogleFontView::state() const
{
    // The error is tested first, so if the model reports an error and loading together, the
    // failure page is shown.
    if (model_->loadError())
        return State::failed;
    if (model_->isLoading())
        return State::loading;
    return State::loaded;
}

// Three changes before the event loop runs again give one refresh. The flag is cleared at the
// start of refresh(), so a change made during a refresh queues another one.
void GoogleFontView::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void GoogleFontView::refresh()
{
    refreshPending_ = false;
    switch (state()) {
    case State::failed:
        pages_->setCurrentWidget(failurePage_);
        return;
    case State::loading:
        pages_->setCurrentWidget(loadingPage_);
        return;
    case State::loaded:
        pages_->setCurrentWidget(loadedPage_);
        break;
    }

    // The picker: "All fonts", then the catalogue's categories titled; the value is the catalogue's text.
    const auto& categories = model_->categories();
    // The extra one is the "All fonts" entry. A new combo box has 0 entries, so it is filled even
    // without categories (0 != 1). With 5 categories it gets 6 entries, and later refreshes with
    // the same count leave them alone.
    if (category_->count() != int(categories.size()) + 1) {
        category_->clear();
        category_->addItem(localized("All fonts"), QString::fromUtf8(WebFontBrowserModel::allFonts.data(), qsizetype(WebFontBrowserModel::allFonts.size())));
        for (const auto& category : categories)
            category_->addItem(QString::fromStdString(WebFontBrowserModel::categoryTitle(category)), QString::fromStdString(category));
    }
    int current = category_->findData(QString::fromStdString(model_->selectedCategory()));
    if (current >= 0 && current != category_->currentIndex())
        category_->setCurrentIndex(current);
    // The field is left alone while it has the focus, as setText would move the cursor to the end
    // during typing.
    if (!search_->hasFocus() && search_->text().toStdString() != model_->searchText())
        search_->setText(QString::fromStdString(model_->searchText()));

    // The list must be current before the lookup, since a font's position in it is its row: offset
    // 3 means row 3. A selected font that the filter hides is not found; the list then shows no
    // selection, but the details of that font stay.
    listModel_->setFonts(model_->filteredItems());
    auto selected = model_->selectedFont();
    const auto& fonts = listModel_->fonts();
    auto found = std::find(fonts.begin(), fonts.end(), selected);
    {
        // Without the blocker, setting the row would emit currentChanged and run the handler meant
        // for the user's choices.
        const QSignalBlocker blocker(list_->selectionModel());
        if (selected && found != fonts.end()) {
            QModelIndex index = listModel_->index(int(found - fonts.begin()));
            list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        } else {
            list_->selectionModel()->clearSelection();
        }
    }
    // The blocker also kept the selection change from the view itself, so it is asked to repaint
    // here.
    list_->viewport()->update();
    // detailShown_ covers the first refresh: with nothing selected both fonts are null and compare
    // equal, yet the "No selection" text must still be built. After that only another font causes
    // a rebuild, so typing in the search field does not restart the downloads.
    if (!detailShown_ || selected != detailFont_)
        rebuildDetails();
}

void GoogleFontView::rebuildDetails()
{
    detailShown_ = true;
    detailFont_ = model_->selectedFont();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // A download still running for a deleted preview finds its QPointer null and drops the result.
    while (auto* item = detailsLayout_->takeAt(0)) {
        if (auto* widget = item->widget())
            delete widget;
        delete item;
    }
    // Both may still point to widgets just deleted. previews() returns an empty list while
    // previewScroller_ is null.
    detailTitle_ = nullptr;
    previewScroller_ = nullptr;
    if (!detailFont_) {
        auto* none = secondaryLabel(localized("No selection"), details_);
        detailsLayout_->addWidget(none, 1);
        return;
    }
    detailTitle_ = new QLabel(QString::fromStdString(detailFont_->family), details_);
    detailTitle_->setTextFormat(Qt::PlainText);
    detailTitle_->setFont(systemFont(font(), 25, true));
    detailTitle_->setAlignment(Qt::AlignCenter);
    detailsLayout_->addWidget(detailTitle_);
    // A new scroll area per font: new previews, each fetching its file when it first comes into view.
    previewScroller_ = new QScrollArea(details_);
    previewScroller_->setWidgetResizable(true);
    previewScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(previewScroller_);
    auto* stack = new QVBoxLayout(content);
    for (const auto& file : detailFont_->files)
        stack->addWidget(new GoogleFontPreview(file, content));
    stack->addStretch(1);
    // Called once the layout is in place, as QScrollArea expects. The scroll area takes ownership
    // of content, so deleting it in the next rebuild frees the previews too.
    previewScroller_->setWidget(content);
    detailsLayout_->addWidget(previewScroller_, 1);
}

// The previews stay owned by the scroll area, so the returned pointers are valid only until the
// next rebuildDetails().
std::vector<GoogleFontPreview*> GoogleFontView::previews() const
{
    std::vector<GoogleFontPreview*> result;
    if (!previewScroller_ || !previewScroller_->widget())
        return result;
    for (auto* preview : previewScroller_->widget()->findChildren<GoogleFontPreview*>(Qt::FindDirectChildrenOnly))
        result.push_back(preview);
    return result;
}

}
