#pragma once

#include "TNZelvoInspector/Forward.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace TNZelvoExtensionsUI {
class ColorWell;
class Switch;
}

namespace TNZelvoInspector {

class Bindings;
class SubContextModel;
class ButtonContextModel;
class InputContextModel;
class NumberContextModel;
class ColorContextModel;

/// A child of a list row: one control for one sub-model, with an optional subtitle line under it. Children are
/// pooled by the row's owner and handed from row to row; binding a child to a model drops every tie to the
/// model it showed before. Showing a model's value never sends an edit.
class ListChildVC : public QWidget {
public:
    explicit ListChildVC(QWidget* parent = nullptr);
    ~ListChildVC() override;

    /// Drops every tie to the current model.
    void unbind();
    /// Whether the subtitle line takes its space.
    bool keepsSubtitle() const { return keepsSubtitle_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    /// The control the row's label lines up with.
    virtual QWidget* control() const = 0;
    virtual std::shared_ptr<SubContextModel> subModel() const = 0;

protected:
    /// Shows `text` under the control when `keep`, else frees the space.
    void setSubtitle(const QString& text, bool keep);
    /// Follows the model's enabled state.
    void bindEnabled(const std::shared_ptr<SubContextModel>& model);
    std::unique_ptr<Bindings> bindings_;

private:
    QLabel* subtitle_;
    bool keepsSubtitle_ = false;
};

/// A push button showing the sub-button's icon; toggleable ones keep their state.
class ButtonVC final : public ListChildVC {
public:
    explicit ButtonVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<ButtonContextModel> model);
    const std::shared_ptr<ButtonContextModel>& model() const { return model_; }
    /// Font, title, checkability and subtitle from the model.
    void updateButton();
    QPushButton* button() const { return button_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    QPushButton* button_;
    std::shared_ptr<ButtonContextModel> model_;
};

/// A checkbox titled with the subtitle, or the icon in the icon font.
class CheckboxVC final : public ListChildVC {
public:
    explicit CheckboxVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<ButtonContextModel> model);
    const std::shared_ptr<ButtonContextModel>& model() const { return model_; }
    /// The icon font when the model has an icon, else the checkbox's own font.
    void updateButtonFont();
    QCheckBox* button() const { return button_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    QCheckBox* button_;
    QFont buttonFont_;
    std::shared_ptr<ButtonContextModel> model_;
};

/// A switch with its title under it; the title's space is kept while the title is not empty.
class SwitchVC final : public ListChildVC {
public:
    explicit SwitchVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<ButtonContextModel> model);
    const std::shared_ptr<ButtonContextModel>& model() const { return model_; }
    TNZelvoExtensionsUI::Switch* button() const { return button_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    TNZelvoExtensionsUI::Switch* button_;
    std::shared_ptr<ButtonContextModel> model_;
};

/// A text field: each keystroke sends a changing edit, Return or leaving the field one committed edit.
class InputVC final : public ListChildVC {
public:
    explicit InputVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<InputContextModel> model);
    const std::shared_ptr<InputContextModel>& model() const { return model_; }
    QLineEdit* input() const { return input_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    QLineEdit* input_;
    bool edited_ = false;
    std::shared_ptr<InputContextModel> model_;
};

/// A number field: written once on Return or leaving the field; text that is no number is refused and the
/// stored value shown again.
class NumberVC final : public ListChildVC {
public:
    explicit NumberVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<NumberContextModel> model);
    const std::shared_ptr<NumberContextModel>& model() const { return model_; }
    QLineEdit* number() const { return number_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    void commit();
    QLineEdit* number_;
    bool edited_ = false;
    std::shared_ptr<NumberContextModel> model_;
};

/// A colour well: the shared panel's moves send changing edits, the end of the edit one committed edit.
class ColorVC final : public ListChildVC {
public:
    explicit ColorVC(QWidget* parent = nullptr);
    void setModel(std::shared_ptr<ColorContextModel> model);
    const std::shared_ptr<ColorContextModel>& model() const { return model_; }
    TNZelvoExtensionsUI::ColorWell* color() const { return color_; }
    QWidget* control() const override;
    std::shared_ptr<SubContextModel> subModel() const override;

private:
    void showValue();
    TNZelvoExtensionsUI::ColorWell* color_;
    std::shared_ptr<ColorContextModel> model_;
};

/// How a number shows in its field: the float's shortest text.
QString numberFieldText(float value);

}
