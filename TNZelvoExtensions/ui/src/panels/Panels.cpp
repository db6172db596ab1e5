/*
 * Provides a message box with chainable setters and file dialogs that answer through a completion
 * instead of blocking. openFile() turns MIME types into a name filter, opens the dialog and passes
 * on either a local file URL or an OpenPanelError. The completion runs once, whether the dialog is
 * accepted, dismissed or deleted.
 */
#include "TNZelvoExtensionsUI/Alert.h"
#include "TNZelvoExtensionsUI/OpenPanel.h"

#include <QFileDialog>
#include <QMimeDatabase>
#include <QPushButton>

namespace TNZelvoExtensionsUI {

Alert::Alert(QWidget* parent) : QMessageBox(parent) { }

Alert& Alert::setMessageText(const QString& text)
{
    setText(text);
    return *this;
}

Alert& Alert::setInformativeText(const QString& text)
{
    QMessageBox::setInformativeText(text);
    return *this;
}

Alert& Alert::addingButton(const QString& title)
{
    // One role for all keeps the buttons in the order they were added.
    QPushButton* button = addButton(title, QMessageBox::ActionRole);
    // The count includes the button just added, so the first one becomes the default.
    if (buttons().size() == 1)
        setDefaultButton(button);
    return *this;
}

QString fileDialogNameFilter(const std::vector<std::string>& mimeTypes)
{
    // An empty result tells openFile() to set no filter, which leaves all files selectable.
    if (mimeTypes.empty())
        return {};
    QMimeDatabase database;
    QStringList patterns;
    auto take = [&](const QMimeType& type) {
        // Types may share patterns, so repeats are left out.
        for (const auto& pattern : type.globPatterns())
            if (!patterns.contains(pattern))
                patterns.append(pattern);
    };
    for (const auto& name : mimeTypes) {
        QString mimeType = QString::fromStdString(name);
        if (mimeType.endsWith("/*")) {
            QString family = mimeType.chopped(1);
            for (const auto& type : database.allMimeTypes())
                if (type.name().startsWith(family))
                    take(type);
        } else {
            // An unknown name yields an invalid type without patterns and adds nothing.
            take(database.mimeTypeForName(mimeType));
        }
    }
    return QString("Files (%1)").arg(patterns.join(' '));
}

QFileDialog* openFile(QWidget* parent, const std::vector<std::string>& mimeTypes, OpenFileCompletion completion)
{
    auto* dialog = new QFileDialog(parent);
    // The dialog deletes itself on closing, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QString filter = fileDialogNameFilter(mimeTypes);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);

    // Both handlers below can run for one dialog, since finished is followed by destroyed. The
    // shared flag lets the first one answer and silences the second.
    auto done = std::make_shared<bool>(false);
    auto shared = std::make_shared<OpenFileCompletion>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, shared](int result) {
        if (*done)
            return;
        *done = true;
        QList<QUrl> urls = dialog->selectedUrls();
        if (result == QDialog::Accepted && !urls.isEmpty() && urls.first().isLocalFile())
            (*shared)(Platform::URL::fileURL(urls.first().toLocalFile().toStdString()));
        else
            (*shared)(OpenPanelError());
    });
    // A dialog deleted before it finished still answers, once.
    QObject::connect(dialog, &QObject::destroyed, [done, shared] {
        if (*done)
            return;
        *done = true;
        (*shared)(OpenPanelError());
    });
    // Returns at once; the result arrives through the handlers.
    dialog->open();
    return dialog;
}

QFileDialog* openImageVideo(QWidget* parent, OpenFileCompletion completion)
{
    return openFile(parent, { "image/*", "video/*", "video/mp4" }, std::move(completion));
}

}
