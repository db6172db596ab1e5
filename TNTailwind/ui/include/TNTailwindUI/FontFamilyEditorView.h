#pragma once
// The font family page: the custom and theme families, and the detail of the selected family (its name and
// kind, and under a divider the pane of its kind: the font names, its font resources, or the web-font browser).

#include "TNTailwindUI/ThemeItemPageView.h"

#include <TNTailwind/theme/FontFamily.h>

#include <Platform/Cancellable.h>

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace TNTailwindUI {

/// The family's "Name" field and "Kind" picker. The picker writes only on the user's choice.
class FontFamilyView final : public QWidget {
public:
    explicit FontFamilyView(std::shared_ptr<TNTailwind::FontFamily> family, QWidget* parent = nullptr);
    ~FontFamilyView() override;

    /// "Font Names", "Font Resources", "Google Font" (shown verbatim).
    static QString kindTitle(TNTailwind::FontFamily::FontKind kind);

    void refresh();
    QLineEdit* nameField() const { return name_; }
    QComboBox* kindPicker() const { return kind_; }

private:
    std::shared_ptr<TNTailwind::FontFamily> family_;
    QLineEdit* name_;
    QComboBox* kind_;
    Platform::AnyCancellable familyWillChange_;
};

/// The pane of kind `names`: "Font Names" and the field of the comma-separated names, at the top.
class FontNameList final : public QWidget {
public:
    explicit FontNameList(std::shared_ptr<TNTailwind::FontFamily> family, QWidget* parent = nullptr);
    ~FontNameList() override;

    void refresh();
    QLineEdit* namesField() const { return names_; }

private:
    std::shared_ptr<TNTailwind::FontFamily> family_;
    QLineEdit* names_;
    Platform::AnyCancellable familyChanged_;
};

/// The detail of one family: its FontFamilyView, a divider and the pane of its kind, which swaps when the kind
/// changes (the header and the divider stay). Disabled while the family is a theme family that may not be edited.
class FontFamilyDetailView final : public QWidget {
public:
    FontFamilyDetailView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::FontFamily> family,
        std::shared_ptr<TNTailwind::TailwindEditorUIModel> model, QWidget* parent = nullptr);
    ~FontFamilyDetailView() override;

    void refresh();
    FontFamilyView* header() const { return header_; }
    QWidget* divider() const { return divider_; }
    /// The pane of the kind shown: a FontNameList, a FontFilesView or a GoogleFontView.
    QWidget* pane() const { return pane_; }
    TNTailwind::FontFamily::FontKind shownKind() const { return shownKind_; }

private:
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    std::shared_ptr<TNTailwind::FontFamily> family_;
    std::weak_ptr<TNTailwind::TailwindEditorUIModel> model_;
    QVBoxLayout* layout_;
    FontFamilyView* header_;
    QWidget* divider_;
    QWidget* pane_ = nullptr;
    TNTailwind::FontFamily::FontKind shownKind_ = TNTailwind::FontFamily::FontKind::names;
    bool refreshPending_ = false;
    Platform::AnyCancellable familyWillChange_;
    Platform::AnyCancellable themeWillChange_;
};

class FontFamilyEditorView final : public ThemeItemPageView {
public:
    FontFamilyEditorView(std::shared_ptr<TNTailwind::ZelvoTheme> theme, std::shared_ptr<TNTailwind::TailwindEditorUIModel> model,
        QWidget* parent = nullptr);

    FontFamilyDetailView* familyDetail() const { return detail_; }

protected:
    std::string selectedId() const override;
    void select(const std::string& id) override;
    const void* detailKey() const override;
    QWidget* makeDetail(QWidget*& content) override;

private:
    QPointer<FontFamilyDetailView> detail_;
};

}
