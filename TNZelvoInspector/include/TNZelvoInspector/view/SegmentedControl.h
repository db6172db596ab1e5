#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace TNZelvoInspector {

/// A row of equally wide segments, each showing a title or a picture; one is selected. Clicking a segment
/// selects it and reports its index.
class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString title;
        /// A template picture, drawn in the text colour; used when the title is empty.
        QImage image;
    };

    explicit SegmentedControl(QWidget* parent = nullptr);

    void setSegments(std::vector<Segment> segments);
    const std::vector<Segment>& segments() const { return segments_; }
    int segmentCount() const { return int(segments_.size()); }
    /// -1: none.
    int selectedSegment() const { return selected_; }
    void setSelectedSegment(int index);
    /// Width / N, N the segment count (at least 1), recomputed from the current width.
    QRectF segmentRect(int index) const;
    /// Called with the index after a click selected a segment.
    std::function<void(int index)> activated;

    QSize sizeHint() const override { return QSize(120, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int index);

    std::vector<Segment> segments_;
    int selected_ = -1;
};

}
