#pragma once

#include <QScrollArea>

namespace TNZelvoExtensionsUI {

/// A scroll area that shows a soft 20-point shadow along the top of its viewport while the content is scrolled
/// down (vertical offset above 0): of opacity 0.2 on a dark palette, 0.1 on a light one.
class TNShadowedScrollView : public QScrollArea {
public:
    explicit TNShadowedScrollView(QWidget* parent = nullptr);

    bool isShadowVisible() const;
    /// The shadow's opacity for the current palette.
    double shadowOpacity() const;

    static constexpr int shadowHeight = 20;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShadow();
    QWidget* shadow_;
};

}
