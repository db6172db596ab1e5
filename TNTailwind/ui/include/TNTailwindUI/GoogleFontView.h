#pragma once
// The web-font browser of a `google` font family: loading, failure with "Refresh", and the loaded browser of a
// searchable, category-filtered list beside the chosen font's style previews. Previews draw the sample text from
// the downloaded file's bytes with a raw font: nothing enters the application's font database.

#include <TNTailwind/editors/WebFontBrowserModel.h>

#include <Platform/Cancellable.h>

#include <QGroupBox>
#include <QRawFont>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace TNTailwind {
class FontFamily;
class GoogleFonts;
struct GoogleFont;
struct GoogleFontFile;
}

namespace TNTailwindUI {

/// The three sample lines drawn in a raw font (the second and third under the first).
class FontSampleView final : public QWidget {
public:
    static const char* const sampleText;
    explicit FontSampleView(QRawFont font, QWidget* parent = nullptr);
    const QRawFont& rawFont() const { return font_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRawFont font_;
};

/// One style file's preview: "trying to load" until its file has been downloaded and read as a font, then the
/// sample in it. The download starts when the box is first drawn, that is when it first comes into view.
class GoogleFontPreview final : public QGroupBox {
public:
    explicit GoogleFontPreview(std::shared_ptr<const TNTailwind::GoogleFontFile> file, QWidget* parent = nullptr);

    bool hasStartedLoading() const { return started_; }
    /// The sample view once the font is shown, else null.
    FontSampleView* sample() const { return sample_; }
    QLabel* placeholder() const { return placeholder_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startLoading();

    std::shared_ptr<const TNTailwind::GoogleFontFile> file_;
    QVBoxLayout* layout_;
    QLabel* placeholder_;
    FontSampleView* sample_ = nullptr;
    bool started_ = false;
};

class GoogleFontView final : public QWidget {
public:
    GoogleFontView(std::shared_ptr<TNTailwind::GoogleFonts> catalogue, std::shared_ptr<TNTailwind::FontFamily> family, QWidget* parent = nullptr);
    ~GoogleFontView() override;

    TNTailwind::WebFontBrowserModel& model() { return *model_; }
    /// Brings the widgets to the model now.
    void refresh();

    enum class State { loading, failed, loaded };
    State state() const;
    QLabel* failureLabel() const { return failureLabel_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* categoryPicker() const { return category_; }
    QListView* list() const { return list_; }
    /// The chosen font's title, or null without a chosen font.
    QLabel* detailTitle() const { return detailTitle_; }
    std::vector<GoogleFontPreview*> previews() const;
    QScrollArea* previewScroller() const { return previewScroller_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class ListModel;
    void scheduleRefresh();
    void rebuildDetails();

    std::shared_ptr<TNTailwind::WebFontBrowserModel> model_;
    QStackedWidget* pages_;
    QLabel* failureLabel_;
    QPushButton* refreshButton_;
    QWidget* loadingPage_;
    QWidget* failurePage_;
    QWidget* loadedPage_;
    QLineEdit* search_;
    QComboBox* category_;
    QListView* list_;
    ListModel* listModel_;
    QWidget* details_;
    QVBoxLayout* detailsLayout_;
    QLabel* detailTitle_ = nullptr;
    QScrollArea* previewScroller_ = nullptr;
    std::shared_ptr<const TNTailwind::GoogleFont> detailFont_;
    bool detailShown_ = false;
    bool loadStarted_ = false;
    bool refreshPending_ = false;
    Platform::AnyCancellable changed_;
};

}
