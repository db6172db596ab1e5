/*
 * Reports a failed script twice, as a diagnostics line and in a message box that stays open after
 * the function has returned.
 */
#include "view/ScriptErrorAlert.h"

#include "Platform/Diagnostics.h"

#include <QMessageBox>

namespace TNCodeEditor {

void showScriptError(QWidget* parent, const std::string& message, const std::string& script)
{
    Platform::printLine("TNCodeEditor: error: " + message);
    auto* alert = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("Error"), QMessageBox::Ok, parent);
    alert->setInformativeText(QString::fromStdString("Something went wrong while evaluating " + message + ": " + script));
    // Nobody keeps the pointer, so closing the box has to free it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

}
