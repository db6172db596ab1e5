#pragma once
// The font resources of a `resources` font family: one preview box per resource identifier with a remove button,
// the two empty-state texts, and drops of site resources from the resource library, which add the first dropped
// identifier to the family shown. A disabled pane gets no drag events, which refuses them.

#include <TNTailwind/editors/FontResourceRules.h>

#include <Platform/Cancellable.h>

#include <QGroupBox>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace TNTailwind {
class FontFamily;
}

namespace TNTailwindUI {

class FontSampleView;

/// One resource's box: titled with the font's name once the host has given it, showing "trying to load",
/// "Invalid font resource" or the sample in the font made of the host's bytes (off the main thread).
class ResourceFontPreview final : public QGroupBox {
public:
    ResourceFontPreview(std::string resourceId, const TNTailwind::FontResourceLookup& lookup, QWidget* parent = nullptr);

    TNTailwind::FontResourcePreviewState state() const;
    QLabel* placeholder() const { return placeholder_; }
    FontSampleView* sample() const { return sample_; }

private:
    std::string resourceId_;
    std::optional<bool> isValidFont_;
    QVBoxLayout* layout_;
    QLabel* placeholder_;
    FontSampleView* sample_ = nullptr;
};

class FontFilesView final : public QWidget {
public:
    FontFilesView(std::shared_ptr<TNTailwind::FontFamily> family, TNTailwind::FontResourceLookup lookup, QWidget* parent = nullptr);
    ~FontFilesView() override;

    /// Shows another family; later drops go to it.
    void setFamily(std::shared_ptr<TNTailwind::FontFamily> family);
    const std::shared_ptr<TNTailwind::FontFamily>& family() const { return family_; }
    /// Brings the rows to the family now.
    void refresh();

    struct Row {
        std::string resourceId;
        ResourceFontPreview* preview;
        QToolButton* remove;
    };
    const std::vector<Row>& rows() const { return rows_; }
    QWidget* emptyState() const { return empty_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void follow();
    void scheduleRefresh();

    std::shared_ptr<TNTailwind::FontFamily> family_;
    TNTailwind::FontResourceLookup lookup_;
    QVBoxLayout* rowsLayout_;
    QWidget* empty_;
    std::vector<Row> rows_;
    std::vector<std::string> shownIds_;
    bool refreshPending_ = false;
    Platform::AnyCancellable familyChanged_;
};

}
