#pragma once

#include <Platform/Cancellable.h>

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QVariantAnimation;

namespace QZDroplex {

class DroplexModel;

/// The largest even board of whole cells that fits `width` x `height`; 18 x 12 for a cell size of 0 or less
/// or an empty or unbounded area.
struct BoardSize {
    int width = 18;
    int height = 12;
    friend bool operator==(const BoardSize&, const BoardSize&) = default;
};
BoardSize fittedBoard(double width, double height, double cellSize);

/// The board while a game is on: the side bars, then every block at its cell position, the board centred in
/// the layer. Coming on screen it writes the board size that fits into the model (its owner restores 18 x 12).
/// A block moved sideways slides there over 0.04 s.
class BoardLayer : public QWidget {
public:
    BoardLayer(std::shared_ptr<DroplexModel> model, QWidget* parent);
    ~BoardLayer() override;

    /// Where the block with `id` is drawn now, in layer coordinates (sliding included).
    QRectF blockFrame(const std::string& id) const;
    /// Blocks still sliding.
    std::size_t slidingBlocks() const { return slides_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// What one block shows: its frame in board coordinates, colour and highlight.
    struct DrawnBlock {
        QRectF frame;
        double red, green, blue, alpha;
        bool highlighted;
        friend bool operator==(const DrawnBlock&, const DrawnBlock&) = default;
    };
    /// Draws `blocks`, the ones unchanged since the last paint from the kept layer.
    void paintBlocks(QPainter& painter, const std::vector<DrawnBlock>& blocks);

    /// Draws `blocks[from, to)` on the cell grid into `layer` (clear where they fall), at `placed`; false, with
    /// nothing drawn, when a block lies off the grid or its picture is not plain inside.
    bool composeOnGrid(QImage& layer, const QTransform& placed, const std::vector<DrawnBlock>& blocks, std::size_t from, std::size_t to);

    void paintSideBars(QPainter& painter);
    void observePieces();
    void rectChanged(const std::string& id, double oldX, double newX);
    QPointF boardOffset() const;
    double shownX(const std::string& id, double x) const;

    std::shared_ptr<DroplexModel> model_;
    Platform::AnyCancellable piecesSub_;
    Platform::AnyCancellable cellSub_;
    std::vector<Platform::AnyCancellable> pieceSubs_;
    std::map<std::string, QVariantAnimation*> slides_;
    bool fitted_ = false;
    // The blocks of the last paint, where it drew them (device pixels), and the first `keptCount_` of them
    // drawn once into `keptLayer_`.
    std::vector<DrawnBlock> lastBlocks_;
    QSize lastSize_;
    QTransform lastTransform_;
    QImage keptLayer_;
    std::size_t keptCount_ = 0;
    QImage freshLayer_; // the blocks after the kept ones, when many are drawn anew
    QImage barImage_; // the side bars' shade, at the size of the last bar drawn
};

}
