/*
 * Edits one font family: its name, its kind and, below them, a pane chosen by the kind. Typing and
 * choices go from the widgets' signals straight into the shared FontFamily, and the family's
 * notices bring its values back through refresh(). The detail view watches both the family and the
 * theme, gathers their notices into one queued refresh and swaps the pane when the kind changes.
 * The page class finds the selected family by id and builds the detail for it. Views that
 * subscribe cancel in their destructors, because the callbacks hold a bare pointer to the view.
 */
#include "TNTailwindUI/FontFamilyEditorView.h"

#include "TNTailwindUI/EditorKit.h"
#include "TNTailwindUI/FontFilesView.h"
#include "TNTailwindUI/GoogleFontView.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/editors/TailwindEditorUIModel.h>
#include <TNTailwind/theme/WebFontCatalogue.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace TNTailwindUI {

using TNTailwind::FontFamily;
using FontKind = TNTailwind::FontFamily::FontKind;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("FontFamilyEditor", text); }

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// Leaves a focused field alone, since setText() moves the cursor to the end and would disturb
// typing. Code that must replace the text of a focused field calls setText() directly, as the
// editingFinished handlers below do.
void showText(QLineEdit& field, const QString& text)
{
    if (field.hasFocus() || field.text() == text)
        return;
    field.setText(text);
}

// Runs `refresh` at the next turn of the event loop; many calls in one turn give one run.
void schedule(QObject& owner, bool& pending, std::function<void()> refresh)
{
    // Only the refresh clears the flag. If it did not, every later call would return here and the
    // view would stop updating.
    if (pending)
        return;
    pending = true;
    // Qt drops the queued call if the owner is destroyed first, so the captured reference is valid
    // as long as the flag is a member of the owner. If a direct refresh has cleared the flag in
    // the meantime, the queued call does nothing.
    QMetaObject::invokeMethod(&owner, [&pending, refresh = std::move(refresh)] {
        if (pending)
            refresh();
    }, Qt::QueuedConnection);
}

}

// MARK: - Name and kind

FontFamilyView::FontFamilyView(std::shared_ptr<FontFamily> family, QWidget* parent)
    : QWidget(parent)
    , family_(std::move(family))
    , name_(new QLineEdit(this))
    , kind_(new QComboBox(this))
{
    auto* column = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(localized("Name"), this));
    name_->setFixedWidth(150);
    name_->setAccessibleName(localized("Name"));
    nameRow->addWidget(name_);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(localized("Kind"), this));
    // Each entry carries its kind as an int in the item data. The handler and refresh() go by that
    // data, so they do not depend on the order of the entries.
    for (auto kind : FontFamily::allKinds)
        kind_->addItem(kindTitle(kind), int(kind));
    kind_->setFixedWidth(150);
    kind_->setAccessibleName(localized("Kind"));
    kindRow->addWidget(kind_);
    kindRow->addStretch(1);
    column->addLayout(kindRow);

    // textEdited fires for the user's typing but not for setText(), so showing a name never writes
    // it back into the family.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { family_->name = text.toStdString(); });
    // Pressing Enter ends editing while the field still has focus, and showText() would skip it
    // then. Setting the text directly makes the field show what the family really holds.
    connect(name_, &QLineEdit::editingFinished, this, [this] { name_->setText(fromStd(family_->name.value())); });
    // activated fires only when the user picks an entry, not when refresh() sets the index.
    connect(kind_, &QComboBox::activated, this, [this](int index) { family_->kind = FontKind(kind_->itemData(index).toInt()); });

    familyWillChange_ = family_->fontFamilyChanged.sink([this](const auto&) { refresh(); });
    refresh();
}

FontFamilyView::~FontFamilyView() { familyWillChange_.cancel(); }

// The google case leaves the switch by break, so the last return serves it and also any value
// outside the listed kinds.
QString FontFamilyView::kindTitle(FontKind kind)
{
    switch (kind) {
    case FontKind::names:
        return QStringLiteral("Font Names");
    case FontKind::resources:
        return QStringLiteral("Font Resources");
    case FontKind::google:
        break;
    }
    return QStringLiteral("Google Font");
}

void FontFamilyView::refresh()
{
    showText(*name_, fromStd(family_->name.value()));
    QSignalBlocker blocker(kind_);
    // findData() gives -1 for a kind that is not in the list, which leaves the box without a
    // current entry.
    kind_->setCurrentIndex(kind_->findData(int(family_->kind.value())));
}

// MARK: - Font names

FontNameList::FontNameList(std::shared_ptr<FontFamily> family, QWidget* parent)
    : QWidget(parent)
    , family_(std::move(family))
    , names_(new QLineEdit(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->addWidget(new QLabel(localized("Font Names"), this));
    names_->setAccessibleName(localized("Font Names"));
    row->addWidget(names_, 1);
    column->addLayout(row);
    column->addStretch(1);

    // Each keystroke hands over the whole text. The field shows what fontNames() makes of it only
    // when editing ends, so the text does not change under the user's cursor.
    connect(names_, &QLineEdit::textEdited, this, [this](const QString& text) { family_->setFontNames(text.toStdString()); });
    connect(names_, &QLineEdit::editingFinished, this, [this] { names_->setText(fromStd(family_->fontNames())); });
    familyChanged_ = family_->fontFamilyChanged.sink([this](const auto&) { refresh(); });
    refresh();
}

FontNameList::~FontNameList() { familyChanged_.cancel(); }

void FontNameList::refresh() { showText(*names_, fromStd(family_->fontNames())); }

// MARK: - Detail

FontFamilyDetailView::FontFamilyDetailView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<FontFamily> family,
    std::shared_ptr<TNTailwind::TailwindEditorUIModel> model, QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
    , family_(std::move(family))
    , model_(model)
    , layout_(new QVBoxLayout(this))
    , header_(new FontFamilyView(family_, this))
    , divider_(new Divider(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    header_->setContentsMargins(20, 20, 20, 20);
    layout_->addWidget(header_);
    layout_->addWidget(divider_);

    // These notices only queue a refresh. It runs after the code that raised them has returned, so
    // it reads settled values and does not delete the pane in the middle of that code.
    familyWillChange_ = family_->objectWillChange.sink([this] { scheduleRefresh(); });
    themeWillChange_ = theme_->objectWillChange.sink([this] { scheduleRefresh(); });
    // The first refresh runs directly, so the pane exists as soon as the constructor returns.
    refresh();
}

FontFamilyDetailView::~FontFamilyDetailView()
{
    familyWillChange_.cancel();
    themeWillChange_.cancel();
}

void FontFamilyDetailView::scheduleRefresh()
{
    schedule(*this, refreshPending_, [this] { refresh(); });
}

void FontFamilyDetailView::refresh()
{
    // Cleared first, so a change raised during this refresh can queue another one.
    refreshPending_ = false;
    const FontKind kind = family_->kind.value();
    // The pane is rebuilt only for a new kind. A change of name or of the theme keeps the existing
    // pane, with its focus and half-typed text.
    if (!pane_ || kind != shownKind_) {
        // On the first run the pointer is null and the delete does nothing. Later, the deleted
        // widget leaves the layout by itself, so the new pane takes its place below the divider.
        delete pane_;
        shownKind_ = kind;
        switch (kind) {
        case FontKind::names:
            pane_ = new FontNameList(family_, this);
            break;
        case FontKind::resources: {
            // The host may set its lookup later: each question reads the one set now.
            std::weak_ptr<TNTailwind::TailwindEditorUIModel> weak = model_;
            // The lookup holds the model weakly: the pane does not keep it alive, and once it is
            // gone each question is answered with nullopt.
            pane_ = new FontFilesView(family_, [weak](const std::string& id) -> std::optional<TNTailwind::FontResourceInfo> {
                auto model = weak.lock();
                return model ? model->fontInfo(id) : std::nullopt;
            }, this);
            break;
        }
        case FontKind::google:
            pane_ = new GoogleFontView(TNTailwind::sharedWebFontCatalogue(), family_, this);
            break;
        }
        layout_->addWidget(pane_, 1);
    }
    const auto families = theme_->fontFamilies.value();
    // A family counts as the theme's own if its id is in fontFamilies. With canEditBaseSettings
    // off, a family found only among the base ones turns the whole view grey, header and pane
    // included.
    const bool custom = std::any_of(families.begin(), families.end(), [&](const auto& each) { return each->id == family_->id; });
    setEnabled(theme_->canEditBaseSettings.value() || custom);
}

// MARK: - The page

FontFamilyEditorView::FontFamilyEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
    QWidget* parent)
    : ThemeItemPageView(std::move(theme), std::move(model), TNTailwind::ThemeItemPage::fontFamilies, parent)
{
    // Called from this constructor because, while the base constructor runs, virtual calls do not
    // yet reach this class's overrides.
    refresh();
}

std::string FontFamilyEditorView::selectedId() const
{
    auto family = model()->selectedFontFamily.value();
    return family ? family->id : std::string();
}

void FontFamilyEditorView::select(const std::string& id)
{
    // The theme's own families are searched before the base ones and the first match is kept, so
    // an own family hides a base one with the same id.
    std::shared_ptr<FontFamily> found;
    for (const auto& list : { theme()->fontFamilies.value(), theme()->baseFontFamilies.value() })
        for (const auto& family : list)
            if (!found && family->id == id)
                found = family;
    // An id without a match stores null, which clears the selection.
    model()->selectedFontFamily = found;
}

// The key is the object's address. Editing the family keeps the key, while another object with the
// same id gives a new one.
const void* FontFamilyEditorView::detailKey() const { return model()->selectedFontFamily.value().get(); }

QWidget* FontFamilyEditorView::makeDetail(QWidget*& content)
{
    auto family = model()->selectedFontFamily.value();
    if (!family)
        return nullptr;
    // This detail is its own content, so the same widget goes out through both the parameter and
    // the return value.
    detail_ = new FontFamilyDetailView(theme(), family, model(), this);
    content = detail_;
    return detail_;
}

}
