#pragma once

#include <QWidget>

#include <functional>

namespace QZDroplex {

class BouncyView;

/// Counts the title's clicks into runs: a click within the double-click interval of the previous one continues
/// the run, any other starts a new one; the fifth click ends its run.
class TitleClicks {
public:
    explicit TitleClicks(int intervalMs) : intervalMs_(intervalMs) { }
    /// The click's place in its run, 1 to 5.
    int click(long long nowMs);

private:
    int intervalMs_;
    int count_ = 0;
    long long last_ = 0;
};

/// The title art: the application's icon (nothing when it has none) above the "zelvo" word mark, raised and
/// scaled with the bouncing container's animated hits. Takes clicks and hovering anywhere in its frame.
class AppTitle : public QWidget {
public:
    AppTitle(const BouncyView& container, QWidget* parent);

    std::function<void()> onClick;
    std::function<void()> onEnter;

    /// Where the icon and the word mark are drawn, in the unscaled frame.
    QRectF iconFrame() const;
    QRectF wordMarkFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    QSizeF baseSize() const;

    const BouncyView& container_;
};

}
